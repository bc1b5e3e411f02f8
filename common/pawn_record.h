// The pawn hash table entry: the pawn-structure facts the evaluation reuses.
#pragma once

#include <cstdint>

namespace tolvex {

// 48 bytes: the key and the evaluation's pawn-structure data.
struct PawnHashRecord {
  std::uint64_t pawn_key;
  std::uint8_t data[40];
};

}  // namespace tolvex
