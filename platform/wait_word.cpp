// Word sleeping on Linux futexes; the word is private to the process.
#include "platform/wait_word.h"

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>

namespace tolvex {

namespace {

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
                  std::atomic<std::uint32_t>::is_always_lock_free,
              "a futex needs the atomic word's plain address");

constexpr long kMicrosecondsPerSecond = 1000000;
constexpr long kNanosecondsPerMicrosecond = 1000;

// The system call takes a plain pointer, so const is dropped; a wait only reads the word.
void* WordAddress(const std::atomic<std::uint32_t>& word) {
  return const_cast<std::atomic<std::uint32_t>*>(&word);
}

}  // namespace

// The kernel compares the word with expected as it queues the thread, so a change and wake made
// just before the call cannot be missed.
void SleepWhileWordIs(const std::atomic<std::uint32_t>& word, std::uint32_t expected, int timeout_microseconds) {
  timespec timeout{};
  timeout.tv_sec = timeout_microseconds / kMicrosecondsPerSecond;
  // 1500000 microseconds become 1 second and 500000000 nanoseconds; the timeout is relative to
  // now.
  timeout.tv_nsec = (timeout_microseconds % kMicrosecondsPerSecond) * kNanosecondsPerMicrosecond;
  syscall(SYS_futex, WordAddress(word), FUTEX_WAIT_PRIVATE, expected, &timeout, nullptr, 0);
}

void WakeWordSleepers(std::atomic<std::uint32_t>& word) {
  // The count is the largest the call takes, so no sleeper is left behind.
  syscall(SYS_futex, WordAddress(word), FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
}

void YieldProcessor() { sched_yield(); }

}  // namespace tolvex
