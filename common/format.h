// Short texts for counts, times, sizes and scores. Each helper owns one buffer per thread,
// overwritten by its next call.
#pragma once

#include <cstdint>

namespace tolvex {

const char* FormatNodeCount(std::uint64_t count);
const char* FormatSearchTime(std::uint32_t centiseconds);
const char* FormatCompactTime(std::uint32_t centiseconds);
const char* FormatMemorySize(std::uint64_t bytes, int binary);
// The score as seen by side wtm, in pawns or as a mate count.
const char* FormatSignedScore(int score, int wtm);

}  // namespace tolvex
