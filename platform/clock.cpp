/*
 * Reads the system's monotonic, process and wall clocks and hands the results out as whole
 * milliseconds or as a calendar date.
 */
#include "platform/clock.h"

#include <time.h>

namespace tolvex {

std::uint32_t ReadTickMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                           static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  // Only the low 32 bits are kept, so 4294967296 ms reads as 0.
  return static_cast<std::uint32_t>(ms);
}

std::uint64_t ReadProcessMilliseconds() {
  timespec used{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return static_cast<std::uint64_t>(used.tv_sec) * 1000u +
         static_cast<std::uint64_t>(used.tv_nsec) / 1000000u;
}

CalendarDate ReadLocalDate() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace tolvex
