// The stored value of one position of a table side.
#pragma once

#include <cstdint>

namespace tolvex {

// A one-byte entry as a value: 0 draw, 1..126 wins, -1..-126 losses, 127 unknown (0x7FFF).
std::int32_t ConvertTableByte(std::int32_t entry);
// A 16-bit entry from its two bytes, or 0x7FFF when either is unknown.
std::int32_t ConvertTableWord(std::int32_t low, std::int32_t high);

// The value stored for the index, or 0x7FFF.
std::int32_t ReadTablebaseValue(int id, int side, std::uint64_t index);

}  // namespace tolvex
