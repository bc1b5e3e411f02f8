// The spin locks of the shared record: taken by an atomic exchange, released by a store.
#pragma once

#include <atomic>
#include <cstdint>

namespace tolvex {

class SpinLockGuard {
 public:
  explicit SpinLockGuard(std::atomic<std::int32_t>& lock) : lock_(lock) {
    while (lock_.exchange(1, std::memory_order_acquire) != 0) {
      while (lock_.load(std::memory_order_relaxed) != 0) {
      }
    }
  }
  ~SpinLockGuard() { lock_.store(0, std::memory_order_release); }
  SpinLockGuard(const SpinLockGuard&) = delete;
  SpinLockGuard& operator=(const SpinLockGuard&) = delete;

 private:
  std::atomic<std::int32_t>& lock_;
};

}  // namespace tolvex
