// The search's clock: centiseconds of a steady millisecond tick.
#pragma once

#include <chrono>
#include <cstdint>

namespace tolvex {

inline std::uint32_t ReadCentiseconds() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return static_cast<std::uint32_t>(ms / 10);
}

}  // namespace tolvex
