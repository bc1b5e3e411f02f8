// The checksum of compressed tablebase files: a reflected CRC-32 with a shifted table.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvex {

// The table is built at compile time.
// Initial value 0, no final exclusive-or; "abc" gives 0xCADBBEC2.
std::uint32_t ComputeBlockChecksum(const std::uint8_t* bytes, std::size_t length);

}  // namespace tolvex
