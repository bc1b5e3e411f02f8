// Small square arithmetic shared by the evaluation terms.
#pragma once

#include <cstdlib>

#include "board/bitboards.h"
#include "common/types.h"

namespace tolvex::eval {

// Chebyshev distance: the larger of the file and rank differences.
inline int Distance(int a, int b) {
  const int files = std::abs(FileOf(a) - FileOf(b));
  const int ranks = std::abs(RankOf(a) - RankOf(b));
  return files > ranks ? files : ranks;
}

inline bool Has(Bitboard set, int square) { return (set >> square) & 1; }

// The set bits of a file mask as squares of a rank.
inline int Square(int file, int rank) { return rank * 8 + file; }

// Iterates the squares of a set, lowest first.
template <typename Visit>
inline void ForEachSquare(Bitboard set, Visit visit) {
  while (set) {
    visit(__builtin_ctzll(set));
    set &= set - 1;
  }
}

}  // namespace tolvex::eval
