/*
 * Strict parsers that turn a whole word into a number or refuse it. Each one writes value only
 * after the entire word has been read and the range holds, so a refused word leaves the caller's
 * variable as it was. Null and empty words are refused.
 */
#include "control/number_words.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace tolvex {

namespace {

// The cast keeps a negative char away from isdigit, which accepts only unsigned char values and
// EOF.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool ReadIntegerWord(const char* word, std::int64_t low, std::int64_t high, std::int64_t& value) {
  if (word == nullptr) return false;
  const char* p = word;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (!IsDigit(*p)) return false;
  std::int64_t magnitude = 0;
  for (; IsDigit(*p); ++p) {
    magnitude = magnitude * 10 + (*p - '0');
    // Tested after each digit, so the next multiplication by ten cannot overflow; a magnitude
    // above 2^40 is refused whatever high allows.
    if (magnitude > (std::int64_t{1} << 40)) return false;
  }
  if (*p != 0) return false;
  const std::int64_t result = negative ? -magnitude : magnitude;
  if (result < low || result > high) return false;
  value = result;
  return true;
}

bool ReadDecimalWord(const char* word, double low, double high, double& value) {
  if (word == nullptr) return false;
  const char* p = word;
  if (*p == '-' || *p == '+') ++p;
  // strtod alone would also accept leading spaces, "inf" and "nan"; this test turns them away
  // first.
  if (!IsDigit(*p) && !(*p == '.' && IsDigit(p[1]))) return false;
  char* end = nullptr;
  const double result = std::strtod(word, &end);
  if (end == word || *end != 0 || !std::isfinite(result)) return false;
  if (result < low || result > high) return false;
  value = result;
  return true;
}

bool ReadClockWord(const char* word, std::int64_t high, std::int64_t& value) {
  if (word == nullptr || !IsDigit(word[0])) return false;
  std::int64_t total = 0;
  std::int64_t group = 0;
  for (const char* p = word; *p; ++p) {
    if (IsDigit(*p)) {
      group = group * 10 + (*p - '0');
    } else if (*p == ':' && IsDigit(p[1])) {
      // With "1:30:05" total becomes 60, then (60 + 30) * 60 = 5400, and the last group makes it
      // 5405.
      total = (total + group) * 60;
      group = 0;
    } else {
      return false;
    }
    if (total + group > high) return false;
  }
  value = total + group;
  return true;
}

}  // namespace tolvex
