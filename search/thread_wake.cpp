// The wake words of the search threads.
#include "search/thread_wake.h"

namespace tolvex {

ThreadWakeWord thread_wake_words[CPUS];
IdleWaitCounts idle_wait_counts;

void WakeSearchThread(int tid) {
  if (tid < 0 || tid >= CPUS) return;
  ThreadWakeWord& wake = thread_wake_words[tid];
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (wake.sleeping.load(std::memory_order_relaxed) == 0) return;
  // A waiter that read the old value but has not yet slept must find the word changed, or it would
  // sleep through this wake until its timeout.
  wake.sequence.fetch_add(1, std::memory_order_release);
  WakeWordSleepers(wake.sequence);
}

void WakeAllSearchThreads() {
  for (int tid = 0; tid < CPUS; ++tid) WakeSearchThread(tid);
}

}  // namespace tolvex
