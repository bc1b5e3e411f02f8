// Run-time tables of tablebase indexing, built once by the first tablebase set-up: the squares
// allowed to each men type against the defending king, and the group offset tables that count
// the placements of a group over all earlier king pairs.
#pragma once

#include <cstdint>

#include "tbindex/index_constants.h"

namespace tolvex {

// The two king-pair orders a group offset table can follow.
constexpr int PAWN_ORDER = 0;
constexpr int PAWNLESS_ORDER = 1;

// Group compositions that have a table: pawn order 6 single, 16 pair, 36 triple; pawnless
// order 4 single, 10 pair, 20 triple (no pawns).
constexpr int PAWN_ORDER_COMPOSITIONS = 58;
constexpr int PAWNLESS_ORDER_COMPOSITIONS = 34;

// Memory the tables take, for the set-up's account of tablebase memory.
constexpr std::uint64_t TABLEBASE_INDEX_TABLE_BYTES =
    MAN_TYPES * 64 * 64 + PAWN_ORDER_COMPOSITIONS * PAWN_KING_PAIRS * 4 +
    PAWNLESS_ORDER_COMPOSITIONS * PAWNLESS_KING_PAIRS * 4;

extern std::uint8_t allowed_square_index[MAN_TYPES][64][64];
extern std::uint8_t allowed_square_count[MAN_TYPES][64];

// Group offset tables, one entry per king pair: the group placements of all king pairs
// numbered below it. Every composition's table, numbered by `GroupCompositionSlot`:
extern std::int32_t pawn_order_group_offsets[PAWN_ORDER_COMPOSITIONS][PAWN_KING_PAIRS];
extern std::int32_t pawnless_order_group_offsets[PAWNLESS_ORDER_COMPOSITIONS][PAWNLESS_KING_PAIRS];

// A reference to one composition's table.
using GroupOffsetTable = const std::int32_t*;
extern std::int32_t pawn_order_group_totals[PAWN_ORDER_COMPOSITIONS];
extern std::int32_t pawnless_order_group_totals[PAWNLESS_ORDER_COMPOSITIONS];

// The same tables reached by types in descending order ([i][j] with i >= j, [i][j][k] with
// i >= j >= k), [order] first; null for a composition without a table.
extern GroupOffsetTable single_group_offsets[2][MAN_TYPES];
extern GroupOffsetTable pair_group_offsets[2][MAN_TYPES][MAN_TYPES];
extern GroupOffsetTable triple_group_offsets[2][MAN_TYPES][MAN_TYPES][MAN_TYPES];

struct GroupPlacementCounts {
  std::int32_t single[2][MAN_TYPES];
  std::int32_t pair[2][MAN_TYPES][MAN_TYPES];
  std::int32_t triple[2][MAN_TYPES][MAN_TYPES][MAN_TYPES];
};
extern GroupPlacementCounts group_placement_counts;

extern std::uint8_t index_tables_built;

// Dense slot of a composition of `size` men with types high >= mid >= low (unused types 0),
// or -1 when the order has no table for it. Pawn order: singles 0..5, pairs 6..21, triples
// 22..57; pawnless order: singles 0..3, pairs 4..13, triples 14..33.
constexpr int GroupCompositionSlot(int order, int size, int high, int mid, int low) {
  const int lowest = order == PAWNLESS_ORDER ? MAN_KNIGHT : MAN_MOVER_PAWN;
  int slot = 0;
  for (int i = 0; i < MAN_TYPES; ++i) {
    const bool single_ok = order == PAWN_ORDER || i >= MAN_KNIGHT;
    if (size == 1 && single_ok && i == high) return slot;
    if (single_ok) ++slot;
  }
  auto admitted = [&](int i, int j, int k, int n) {
    if (order == PAWN_ORDER && i == 0) return j == 0 && (n < 3 || k == 0);
    const bool in_range = j >= lowest && (n < 3 || k >= lowest);
    return in_range && i >= j && (n < 3 || j >= k);
  };
  for (int i = 0; i < MAN_TYPES; ++i) {
    for (int j = 0; j <= i; ++j) {
      if (!admitted(i, j, 0, 2)) continue;
      if (size == 2 && i == high && j == mid) return slot;
      ++slot;
    }
  }
  for (int i = 0; i < MAN_TYPES; ++i) {
    for (int j = 0; j <= i; ++j) {
      for (int k = 0; k <= j; ++k) {
        if (!admitted(i, j, k, 3)) continue;
        if (size == 3 && i == high && j == mid && k == low) return slot;
        ++slot;
      }
    }
  }
  return -1;
}

// Builds every table the first time; later calls change nothing.
void BuildTablebaseIndexTables();

// Allowed squares of one type against every defending-king square.
void BuildAllowedSquareTable(int type);

}  // namespace tolvex
