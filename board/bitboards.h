// The three bit primitives.
#pragma once

#include "common/types.h"

namespace tolvex {

// Index of the lowest set bit; 64 for an empty set.
inline int FindLowestSquare(Bitboard set) {
  return set ? __builtin_ctzll(set) : 64;
}

// Index of the highest set bit; 16 for an empty set (the 16-bit table's empty entry).
inline int FindHighestSquare(Bitboard set) {
  return set ? 63 - __builtin_clzll(set) : 16;
}

inline int CountSetSquares(Bitboard set) { return __builtin_popcountll(set); }

}  // namespace tolvex
