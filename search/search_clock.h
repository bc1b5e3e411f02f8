// The search's clock: hundredths of a second of the monotonic millisecond tick, read the
// way the frame's clock reads it so that times taken by either compare.
#pragma once

#include <chrono>
#include <cstdint>

namespace tolvex {

inline std::uint32_t ReadSearchCentiseconds() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return static_cast<std::uint32_t>(ms) / 10;
}

}  // namespace tolvex
