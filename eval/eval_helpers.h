// Small square arithmetic shared by the evaluation terms.
#pragma once

#include <array>
#include <cstdint>

#include "board/bitboards.h"
#include "common/types.h"

namespace tolvex::eval {

// Chebyshev distance: the larger of the file and rank differences.
constexpr int SquareDistance(int a, int b) {
  const int files = FileOf(a) > FileOf(b) ? FileOf(a) - FileOf(b) : FileOf(b) - FileOf(a);
  const int ranks = RankOf(a) > RankOf(b) ? RankOf(a) - RankOf(b) : RankOf(b) - RankOf(a);
  return files > ranks ? files : ranks;
}

using DistanceTable = std::array<std::array<std::uint8_t, 64>, 64>;

constexpr DistanceTable BuildDistanceTable() {
  DistanceTable table{};
  for (int a = 0; a < 64; ++a)
    for (int b = 0; b < 64; ++b) table[a][b] = static_cast<std::uint8_t>(SquareDistance(a, b));
  return table;
}

// The evaluation asks for distances to the kings many times a position: one load each.
inline constexpr DistanceTable kDistanceTable = BuildDistanceTable();

// Both squares on the board.
inline int Distance(int a, int b) { return kDistanceTable[a][b]; }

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
