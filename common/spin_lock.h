// The spin locks of the shared record: taken by an atomic exchange, released by a store.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/wait_word.h"

namespace tolvex {

// Tells the processor that this is a busy wait, so a spinning thread does not starve its
// sibling hyper-thread or flood the memory bus.
inline void PauseCpu() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Locks are held for microseconds; a wait much longer than that means the holder lost its
// processor, so the waiter yields rather than spin through the holder's time slice.
constexpr int LOCK_SPINS_BEFORE_YIELD = 1024;

inline void AcquireSpinLock(std::atomic<std::int32_t>& lock) {
  while (lock.exchange(1, std::memory_order_acquire) != 0) {
    int spins = 0;
    while (lock.load(std::memory_order_relaxed) != 0) {
      if (++spins < LOCK_SPINS_BEFORE_YIELD) {
        PauseCpu();
      } else {
        YieldProcessor();
        spins = 0;
      }
    }
  }
}

inline void ReleaseSpinLock(std::atomic<std::int32_t>& lock) { lock.store(0, std::memory_order_release); }

class SpinLockGuard {
 public:
  explicit SpinLockGuard(std::atomic<std::int32_t>& lock) : lock_(lock) { AcquireSpinLock(lock_); }
  ~SpinLockGuard() { ReleaseSpinLock(lock_); }
  SpinLockGuard(const SpinLockGuard&) = delete;
  SpinLockGuard& operator=(const SpinLockGuard&) = delete;

 private:
  std::atomic<std::int32_t>& lock_;
};

}  // namespace tolvex
