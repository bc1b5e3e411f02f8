// Time: the monotonic tick count, the process clock and the calendar date.
#pragma once

#include <cstdint>

namespace tolvex {

// Milliseconds of a monotonic clock; wraps after about 49 days like any 32-bit tick count.
std::uint32_t ReadTickMilliseconds();
// The tick count in hundredths of a second, the unit of every clock in the program.
inline std::uint32_t ReadCentiseconds() { return ReadTickMilliseconds() / 10; }
// Processor time used by the whole process, in milliseconds.
std::uint64_t ReadProcessMilliseconds();

struct CalendarDate {
  int year;
  int month;  // 1..12
  int day;    // 1..31
};
CalendarDate ReadLocalDate();

}  // namespace tolvex
