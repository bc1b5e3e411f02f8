// Sleeping on a 32-bit word until another thread changes it: the idle helpers' wait.
#pragma once

#include <atomic>
#include <cstdint>

namespace tolvex {

// Sleeps while word still holds expected, at most timeout_microseconds. May return early
// (a wake, a signal, a changed word); the caller checks its own condition again.
void SleepWhileWordIs(const std::atomic<std::uint32_t>& word, std::uint32_t expected, int timeout_microseconds);
// Wakes every thread sleeping on word.
void WakeWordSleepers(std::atomic<std::uint32_t>& word);
// Gives the processor to another runnable thread, if there is one.
void YieldProcessor();

}  // namespace tolvex
