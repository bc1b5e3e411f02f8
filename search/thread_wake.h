// Waiting idle search threads: a short spin, then sleep until woken.
#pragma once

#include <atomic>
#include <cstdint>

#include "common/spin_lock.h"
#include "common/types.h"
#include "platform/wait_word.h"

namespace tolvex {

// One per thread, each on a cache line of its own: a wake touches only its thread's line.
struct alignas(64) ThreadWakeWord {
  std::atomic<std::uint32_t> sequence{0};
  std::atomic<std::uint32_t> sleeping{0};
};

extern ThreadWakeWord thread_wake_words[CPUS];

// Work usually arrives within microseconds, so spin first (about 30 us), then sleep, so idle
// threads leave the processors to those that search. No yielding in between: on a busy
// machine each yield can hand a whole time slice to another process, and a thread that burns
// its share spinning is scheduled late once it has work.
constexpr int IDLE_SPIN_ROUNDS = 1024;
// A slot set without a wake (the thread-count command) is still seen this soon.
constexpr int IDLE_SLEEP_MICROSECONDS = 1000;

// Counts of how idle threads waited; read by the search benchmark.
struct alignas(64) IdleWaitCounts {
  std::atomic<std::uint64_t> waits{0};
  std::atomic<std::uint64_t> yields{0};
  std::atomic<std::uint64_t> sleeps{0};
};
extern IdleWaitCounts idle_wait_counts;

// Thread tid waits until ready() holds. Whoever makes it hold calls WakeSearchThread(tid).
template <typename Ready>
void AwaitThreadWork(int tid, Ready ready) {
  for (int round = 0; round < IDLE_SPIN_ROUNDS; ++round) {
    if (ready()) return;
    PauseCpu();
  }
  idle_wait_counts.waits.fetch_add(1, std::memory_order_relaxed);
  ThreadWakeWord& wake = thread_wake_words[tid];
  for (;;) {
    const std::uint32_t seen = wake.sequence.load(std::memory_order_acquire);
    wake.sleeping.store(1, std::memory_order_relaxed);
    // Pairs with the fence in WakeSearchThread: either the waker sees sleeping or this
    // thread sees what the waker stored before waking it.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (ready()) break;
    idle_wait_counts.sleeps.fetch_add(1, std::memory_order_relaxed);
    SleepWhileWordIs(wake.sequence, seen, IDLE_SLEEP_MICROSECONDS);
  }
  wake.sleeping.store(0, std::memory_order_relaxed);
}

// Wakes thread tid if it sleeps; call after storing what it waits for.
void WakeSearchThread(int tid);
// Wakes every thread that sleeps (program end).
void WakeAllSearchThreads();

}  // namespace tolvex
