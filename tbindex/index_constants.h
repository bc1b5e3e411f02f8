// Constant tables of tablebase indexing: the board symmetries that bring a position into its
// normal form, and the numbering of the king pairs that survive normalisation.
#pragma once

#include <array>
#include <cstdint>

namespace tolvex {

// Men types of the index tables, in the order of "pPNBRQ": a pawn of the side not to move, a
// pawn of the side to move (moving toward rank 8 in its frame), knight, bishop, rook, queen.
constexpr int MAN_OTHER_PAWN = 0;
constexpr int MAN_MOVER_PAWN = 1;
constexpr int MAN_KNIGHT = 2;
constexpr int MAN_BISHOP = 3;
constexpr int MAN_ROOK = 4;
constexpr int MAN_QUEEN = 5;
constexpr int MAN_TYPES = 6;

// Slots of a side's square list: three per men type, the king last.
constexpr int LIST_PAWNS = 0;
constexpr int LIST_KNIGHTS = 3;
constexpr int LIST_BISHOPS = 6;
constexpr int LIST_ROOKS = 9;
constexpr int LIST_QUEENS = 12;
constexpr int LIST_KING = 15;
constexpr int LIST_SLOTS = 16;

constexpr int NO_ENPASSANT_SQUARE = 127;
constexpr std::int16_t NO_KING_PAIR = 4000;
constexpr int PAWNLESS_KING_PAIRS = 462;
constexpr int PAWN_KING_PAIRS = 1806;

namespace index_detail {

constexpr bool KingsTouch(int a, int b) {
  const int df = (a & 7) - (b & 7);
  const int dr = (a >> 3) - (b >> 3);
  return df >= -1 && df <= 1 && dr >= -1 && dr <= 1;
}

template <typename Element, typename Rule>
constexpr std::array<Element, 64> SquareTable(Rule rule) {
  std::array<Element, 64> table{};
  for (int s = 0; s < 64; ++s) table[s] = static_cast<Element>(rule(s & 7, s >> 3));
  return table;
}

using KingPairTable = std::array<std::array<std::int16_t, 64>, 64>;

// Numbers the pairs (a, b) that `admits` accepts, in ascending order of a, then b.
template <typename Admits>
constexpr KingPairTable NumberKingPairs(Admits admits) {
  KingPairTable table{};
  int next = 0;
  for (int a = 0; a < 64; ++a) {
    for (int b = 0; b < 64; ++b) {
      const bool numbered = a != b && !KingsTouch(a, b) && admits(a, b);
      table[a][b] = numbered ? static_cast<std::int16_t>(next++) : NO_KING_PAIR;
    }
  }
  return table;
}

}  // namespace index_detail

inline constexpr auto QUADRANT_MIRROR_MASK = index_detail::SquareTable<std::int32_t>(
    [](int file, int rank) { return (file >= 4 ? 7 : 0) + (rank >= 4 ? 56 : 0); });
inline constexpr auto LOWER_TRIANGLE = index_detail::SquareTable<std::uint8_t>(
    [](int file, int rank) { return file <= 3 && rank <= file; });
inline constexpr auto OFF_DIAGONAL =
    index_detail::SquareTable<std::uint8_t>([](int file, int rank) { return file != rank; });
inline constexpr auto ON_OR_BELOW_DIAGONAL =
    index_detail::SquareTable<std::uint8_t>([](int file, int rank) { return file >= rank; });
inline constexpr auto DIAGONAL_REFLECTION =
    index_detail::SquareTable<std::int32_t>([](int file, int rank) { return file * 8 + rank; });
inline constexpr auto FILE_MIRROR_MASK =
    index_detail::SquareTable<std::int32_t>([](int file, int) { return file >= 4 ? 7 : 0; });
inline constexpr std::array<std::int32_t, 2> COLOUR_FLIP_MASK = {0, 56};

// [first king][second king], the first king being the side to move's.
inline constexpr index_detail::KingPairTable KING_PAIR_INDEX_PAWNLESS =
    index_detail::NumberKingPairs([](int a, int b) {
      return LOWER_TRIANGLE[a] == 1 && (OFF_DIAGONAL[a] == 1 || ON_OR_BELOW_DIAGONAL[b] == 1);
    });
inline constexpr index_detail::KingPairTable KING_PAIR_INDEX_PAWNS =
    index_detail::NumberKingPairs([](int a, int) { return (a & 7) <= 3; });

// Binomial coefficient C(n, k) for the small k of index digits; 0 when k > n.
constexpr std::uint64_t Binomial(std::uint64_t n, int k) {
  std::uint64_t result = 1;
  for (int i = 0; i < k; ++i) {
    if (n < static_cast<std::uint64_t>(i) + 1) return 0;
    result = result * (n - static_cast<std::uint64_t>(i)) / static_cast<std::uint64_t>(i + 1);
  }
  return result;
}

}  // namespace tolvex
