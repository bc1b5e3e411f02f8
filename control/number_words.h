// Reading the numbers of clock and setting commands strictly: a word that is not a plain
// number, or lies outside the range the setting can hold, is refused.
#pragma once

#include <cstdint>

namespace tolvex {

// A decimal integer (optional sign, digits only) within [low, high].
bool ReadIntegerWord(const char* word, std::int64_t low, std::int64_t high, std::int64_t& value);
// A decimal number with an optional fraction within [low, high].
bool ReadDecimalWord(const char* word, double low, double high, double& value);
// A clock text of digit groups separated by ':' (each ':' multiplies by 60), the last group
// in the caller's unit; at most high.
bool ReadClockWord(const char* word, std::int64_t high, std::int64_t& value);

}  // namespace tolvex
