#include "common/format.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "common/types.h"

namespace tolvex {

namespace {

const char* FormatTime(char* buffer, std::size_t size, std::uint32_t centiseconds, bool padded) {
  if (centiseconds < 6000) {
    std::snprintf(buffer, size, padded ? "%6.2f" : "%.2f", centiseconds * 0.01);
  } else {
    std::snprintf(buffer, size, padded ? "%3u:%02u" : "%u:%02u", centiseconds / 6000,
                  (centiseconds / 100) % 60);
  }
  return buffer;
}

}  // namespace

const char* FormatNodeCount(std::uint64_t count) {
  static thread_local char buffer[32];
  if (count < 1000) {
    std::snprintf(buffer, sizeof(buffer), "%" PRIu64, count);
  } else if (count < 1000000) {
    std::snprintf(buffer, sizeof(buffer), "%" PRIu64 "K", count / 1000);
  } else {
    std::snprintf(buffer, sizeof(buffer), "%.1fM", static_cast<double>(count) * 0.000001);
  }
  return buffer;
}

const char* FormatSearchTime(std::uint32_t centiseconds) {
  static thread_local char buffer[32];
  return FormatTime(buffer, sizeof(buffer), centiseconds, true);
}

const char* FormatCompactTime(std::uint32_t centiseconds) {
  static thread_local char buffer[32];
  return FormatTime(buffer, sizeof(buffer), centiseconds, false);
}

const char* FormatMemorySize(std::uint64_t bytes, int binary) {
  static thread_local char buffer[32];
  const std::uint64_t mega = binary ? 1048576 : 1000000;
  const std::uint64_t kilo = binary ? 1024 : 1000;
  if (bytes >= mega && bytes % mega == 0) {
    std::snprintf(buffer, sizeof(buffer), "%4" PRIu64 "M", bytes / mega);
  } else if (bytes < kilo) {
    std::snprintf(buffer, sizeof(buffer), "%5" PRIu64, bytes);
  } else {
    std::snprintf(buffer, sizeof(buffer), "%4" PRIu64 "K", bytes / kilo);
  }
  return buffer;
}

const char* FormatSignedScore(int score, int wtm) {
  static thread_local char buffer[32];
  const int seen = wtm ? score : -score;
  const int magnitude = std::abs(score);
  if (magnitude < MATE_THRESHOLD) {
    std::snprintf(buffer, sizeof(buffer), "%+.2f", seen * 0.01);
  } else if (magnitude > MATE_VALUE) {
    std::snprintf(buffer, sizeof(buffer), "%s", seen >= 0 ? "+infnty" : "-infnty");
  } else if (score == MATE_VALUE - 2) {
    std::snprintf(buffer, sizeof(buffer), "%s", wtm ? "Mate" : "-Mate");
  } else if (score == 1 - MATE_VALUE) {
    std::snprintf(buffer, sizeof(buffer), "%s", wtm ? "-Mate" : "Mate");
  } else {
    const int moves = (MATE_VALUE - magnitude) / 2;
    const bool white_mates = (score > 0) == (wtm != 0);
    std::snprintf(buffer, sizeof(buffer), white_mates ? "Mat%.2d" : "-Mat%.2d", moves);
  }
  return buffer;
}

}  // namespace tolvex
