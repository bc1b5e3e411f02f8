// Builds the allowed-square numbering of every men type and the group offset tables.
#include "tbindex/index_tables.h"

#include <cstdlib>

namespace tolvex {

std::uint8_t allowed_square_index[MAN_TYPES][64][64];
std::uint8_t allowed_square_count[MAN_TYPES][64];
std::int32_t pawn_order_group_offsets[PAWN_ORDER_COMPOSITIONS][PAWN_KING_PAIRS];
std::int32_t pawnless_order_group_offsets[PAWNLESS_ORDER_COMPOSITIONS][PAWNLESS_KING_PAIRS];
std::int32_t pawn_order_group_totals[PAWN_ORDER_COMPOSITIONS];
std::int32_t pawnless_order_group_totals[PAWNLESS_ORDER_COMPOSITIONS];
GroupOffsetTable single_group_offsets[2][MAN_TYPES];
GroupOffsetTable pair_group_offsets[2][MAN_TYPES][MAN_TYPES];
GroupOffsetTable triple_group_offsets[2][MAN_TYPES][MAN_TYPES][MAN_TYPES];
GroupPlacementCounts group_placement_counts;
std::uint8_t index_tables_built = 0;

namespace {

// A man of this type on s would attack a king on d by contact, a knight's move or a pawn
// capture toward rank 8.
bool ExcludedAgainstKing(int type, int d, int s) {
  const int df = std::abs((s & 7) - (d & 7));
  const int dr = std::abs((s >> 3) - (d >> 3));
  switch (type) {
    case MAN_MOVER_PAWN:
      return (d == s + 7 && (s & 7) != 0) || (d == s + 9 && (s & 7) != 7);
    case MAN_KNIGHT:
      return (df == 1 && dr == 2) || (df == 2 && dr == 1);
    case MAN_BISHOP:
      return df == 1 && dr == 1;
    case MAN_ROOK:
      return df + dr == 1;
    case MAN_QUEEN:
      return df <= 1 && dr <= 1;
    default:
      return false;
  }
}

// Squares left to type t against a king on ok when the mover's king stands on mk.
std::int64_t AvailableSquares(int type, int mk, int ok) {
  return allowed_square_count[type][ok] - (allowed_square_index[type][ok][mk] != 255 ? 1 : 0);
}

struct Composition {
  int size;
  int types[3];  // descending
};

// Placements of the composition for one king pair: C(a_t, n_t) over its distinct types.
std::int64_t PlacementsForPair(const Composition& group, int mk, int ok) {
  std::int64_t product = 1;
  int i = 0;
  while (i < group.size) {
    int n = 1;
    while (i + n < group.size && group.types[i + n] == group.types[i]) ++n;
    product *= static_cast<std::int64_t>(Binomial(AvailableSquares(group.types[i], mk, ok), n));
    i += n;
  }
  return product;
}

// Fills one offset table in the order of the king-pair numbers; returns the total.
std::int32_t BuildGroupOffsets(int order, const Composition& group, std::int32_t* table) {
  const auto& pairs = order == PAWN_ORDER ? KING_PAIR_INDEX_PAWNS : KING_PAIR_INDEX_PAWNLESS;
  std::int64_t sum = 0;
  for (int mk = 0; mk < 64; ++mk) {
    for (int ok = 0; ok < 64; ++ok) {
      const int pair = pairs[mk][ok];
      if (pair == NO_KING_PAIR) continue;
      table[pair] = static_cast<std::int32_t>(sum);
      sum += PlacementsForPair(group, mk, ok);
    }
  }
  return static_cast<std::int32_t>(sum);
}

std::int32_t* StorageFor(int order, int slot) {
  return order == PAWN_ORDER ? pawn_order_group_offsets[slot] : pawnless_order_group_offsets[slot];
}

std::int32_t& TotalFor(int order, int slot) {
  return order == PAWN_ORDER ? pawn_order_group_totals[slot] : pawnless_order_group_totals[slot];
}

std::int32_t BuildComposition(int order, const Composition& group) {
  const int slot = GroupCompositionSlot(order, group.size, group.types[0], group.types[1], group.types[2]);
  std::int32_t* table = StorageFor(order, slot);
  TotalFor(order, slot) = BuildGroupOffsets(order, group, table);
  GroupOffsetTable& reference =
      group.size == 1   ? single_group_offsets[order][group.types[0]]
      : group.size == 2 ? pair_group_offsets[order][group.types[0]][group.types[1]]
                        : triple_group_offsets[order][group.types[0]][group.types[1]][group.types[2]];
  reference = table;
  return TotalFor(order, slot);
}

// Builds the composition in the pawn order and, when it holds no pawn, in the pawnless one.
template <typename Store>
void BuildBothOrders(const Composition& group, Store store) {
  store(PAWN_ORDER, BuildComposition(PAWN_ORDER, group));
  if (group.types[group.size - 1] >= MAN_KNIGHT) store(PAWNLESS_ORDER, BuildComposition(PAWNLESS_ORDER, group));
}

}  // namespace

void BuildAllowedSquareTable(int type) {
  const bool pawn = type == MAN_OTHER_PAWN || type == MAN_MOVER_PAWN;
  for (int d = 0; d < 64; ++d) {
    int n = 0;
    for (int s = 0; s < 64; ++s) {
      allowed_square_index[type][d][s] = 255;
      if (pawn && (s < 8 || s > 55)) continue;
      if (s == d || ExcludedAgainstKing(type, d, s)) continue;
      allowed_square_index[type][d][s] = static_cast<std::uint8_t>(n++);
    }
    allowed_square_count[type][d] = static_cast<std::uint8_t>(n);
  }
}

void BuildTablebaseIndexTables() {
  if (index_tables_built) return;
  index_tables_built = 1;
  for (int t = 0; t < MAN_TYPES; ++t) BuildAllowedSquareTable(t);
  for (int i = 0; i < MAN_TYPES; ++i) {
    BuildBothOrders({1, {i, 0, 0}}, [&](int order, std::int32_t total) { group_placement_counts.single[order][i] = total; });
    const int first_j = i == 0 ? 0 : 1;
    for (int j = first_j; j <= i; ++j) {
      BuildBothOrders({2, {i, j, 0}}, [&](int order, std::int32_t total) { group_placement_counts.pair[order][i][j] = total; });
      const int first_k = j == 0 ? 0 : 1;
      for (int k = first_k; k <= j; ++k) {
        BuildBothOrders({3, {i, j, k}},
                        [&](int order, std::int32_t total) { group_placement_counts.triple[order][i][j][k] = total; });
      }
    }
  }
}

}  // namespace tolvex
