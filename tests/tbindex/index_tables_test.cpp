// The constant normalisation and king-pair tables and the run-time index tables.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/types.h"
#include "index_test_support.h"
#include "tbindex/index_constants.h"
#include "tbindex/index_tables.h"

namespace tolvex::testing {
namespace {

// The reflection swaps file and rank, so doing it twice gives the square back and the squares with
// equal file and rank stay put. The masks are used with XOR: e5 (36) ^ 63 = 27, which is d4.
TEST(IndexConstants, SymmetryTables) {
  for (int s = 0; s < 64; ++s) {
    EXPECT_EQ(DIAGONAL_REFLECTION[DIAGONAL_REFLECTION[s]], s);
    if ((s & 7) == (s >> 3)) {
      EXPECT_EQ(DIAGONAL_REFLECTION[s], s);
    }
  }
  EXPECT_EQ(DIAGONAL_REFLECTION[B1], A2);
  EXPECT_EQ(DIAGONAL_REFLECTION[H1], A8);
  EXPECT_EQ(QUADRANT_MIRROR_MASK[E5], 63);
  EXPECT_EQ(QUADRANT_MIRROR_MASK[E4], 7);
  EXPECT_EQ(QUADRANT_MIRROR_MASK[D5], 56);
  EXPECT_EQ(QUADRANT_MIRROR_MASK[D4], 0);
  // The triangle a1-d1-d4 has 4 + 3 + 2 + 1 squares. The sum finds extra entries that the list of
  // ten squares below would miss.
  int triangle = 0;
  for (int s = 0; s < 64; ++s) triangle += LOWER_TRIANGLE[s];
  EXPECT_EQ(triangle, 10);
  for (int s : {A1, B1, C1, D1, B2, C2, D2, C3, D3, D4}) EXPECT_EQ(LOWER_TRIANGLE[s], 1);
  EXPECT_EQ(FILE_MIRROR_MASK[E1], 7);
  EXPECT_EQ(FILE_MIRROR_MASK[D8], 0);
  EXPECT_EQ(COLOUR_FLIP_MASK[1], 56);
}

// The first square is the mover's king, the second the other king, and 4000 marks a pair without a
// number: kings that touch, a first king outside its normal region, or, when the first king is on
// the diagonal in the pawnless table, a second king above it.
TEST(IndexConstants, KingPairNumbers) {
  const struct {
    const index_detail::KingPairTable* table;
    int a, b, expected;
  } cases[] = {
      {&KING_PAIR_INDEX_PAWNLESS, D1, D8, 202},  {&KING_PAIR_INDEX_PAWNLESS, B2, H1, 211},
      {&KING_PAIR_INDEX_PAWNLESS, C3, H7, 375},  {&KING_PAIR_INDEX_PAWNLESS, D4, G7, 459},
      {&KING_PAIR_INDEX_PAWNLESS, D4, H7, 460},  {&KING_PAIR_INDEX_PAWNLESS, D4, H8, 461},
      {&KING_PAIR_INDEX_PAWNLESS, A1, C1, 0},    {&KING_PAIR_INDEX_PAWNLESS, A1, H1, 5},
      {&KING_PAIR_INDEX_PAWNLESS, A1, C2, 6},    {&KING_PAIR_INDEX_PAWNLESS, A1, A5, 4000},
      {&KING_PAIR_INDEX_PAWNLESS, B2, A4, 4000}, {&KING_PAIR_INDEX_PAWNLESS, A1, B2, 4000},
      {&KING_PAIR_INDEX_PAWNLESS, E1, E8, 4000}, {&KING_PAIR_INDEX_PAWNS, A1, C1, 0},
      {&KING_PAIR_INDEX_PAWNS, D4, H8, 902},     {&KING_PAIR_INDEX_PAWNS, D8, H8, 1805},
      {&KING_PAIR_INDEX_PAWNS, E1, E8, 4000},    {&KING_PAIR_INDEX_PAWNS, A1, C2, 6},
  };
  for (const auto& c : cases) EXPECT_EQ((*c.table)[c.a][c.b], c.expected) << c.a << " " << c.b;
  // First numbers of the rows of the pawnless first kings and the pawn rows a1 .. d8.
  const struct {
    int king, first, count;
  } rows[] = {{A1, 0, 33},   {B1, 33, 58},  {C1, 91, 58},  {D1, 149, 58}, {B2, 207, 30},
              {C2, 237, 55}, {D2, 292, 55}, {C3, 347, 30}, {D3, 377, 55}, {D4, 432, 30}};
  // A row's count is the number of squares left to the second king. For a1 these are the 36 on or
  // below the diagonal less a1, b1 and b2, so 33; for b1 they are 64 less the king's square and
  // its 5 neighbours, so 58. Each row starts where the one before it ends.
  for (const auto& row : rows) {
    int lowest = 4000, count = 0;
    for (int b = 0; b < 64; ++b) {
      const int n = KING_PAIR_INDEX_PAWNLESS[row.king][b];
      if (n == 4000) continue;
      lowest = std::min(lowest, n);
      ++count;
    }
    EXPECT_EQ(lowest, row.first);
    EXPECT_EQ(count, row.count);
  }
  // With pawns the first king runs through files a-d of each rank, and the second king may stand
  // above the diagonal too. Row a1 therefore has 64 - 4 = 60 numbers, and b1 starts at 60.
  const int pawn_rows[][2] = {{A1, 0}, {B1, 60}, {C1, 118}, {D1, 176}, {A2, 234}, {D8, 1748}};
  for (const auto& row : pawn_rows) {
    int lowest = 4000;
    for (int b = 0; b < 64; ++b) lowest = std::min<int>(lowest, KING_PAIR_INDEX_PAWNS[row[0]][b]);
    EXPECT_EQ(lowest, row[1]);
  }
  // Counting the whole table shows that no pair outside the tested rows has a number. For the pawn
  // table, file a gives 2 * 60 + 6 * 58 = 468 and files b, c and d give 2 * 58 + 6 * 55 = 446
  // each, 1806 together.
  int pawnless = 0, pawns = 0;
  for (int a = 0; a < 64; ++a) {
    for (int b = 0; b < 64; ++b) {
      pawnless += KING_PAIR_INDEX_PAWNLESS[a][b] < 4000;
      pawns += KING_PAIR_INDEX_PAWNS[a][b] < 4000;
    }
  }
  EXPECT_EQ(pawnless, 462);
  EXPECT_EQ(pawns, 1806);
}

// In these tables d is the square of the king that must not be attacked and s the square of the
// man; 255 means that the man may not stand there. The mover's pawn captures towards higher ranks,
// so it is barred from d - 7 and d - 9, with the file test stopping a wrap round the board edge.
TEST(IndexTables, AllowedSquares) {
  BuildTablebaseIndexTables();
  for (int d = 0; d < 64; ++d) {
    for (int s = 0; s < 64; ++s) {
      const bool attacks = (d == s + 7 && (s & 7) != 0) || (d == s + 9 && (s & 7) != 7);
      if (s < 8 || s > 55 || attacks) {
        EXPECT_EQ(allowed_square_index[MAN_MOVER_PAWN][d][s], 255);
      }
    }
    EXPECT_EQ(allowed_square_index[MAN_OTHER_PAWN][d][d], 255);
  }
  // Corner rows: N, B, R, Q.
  const int corner[] = {61, 62, 61, 60};
  for (int t = MAN_KNIGHT; t <= MAN_QUEEN; ++t) EXPECT_EQ(allowed_square_count[t][A1], corner[t - MAN_KNIGHT]);
  // A pawn has 48 squares. A king on c1 takes none of them, on c2 only its own, on c5 its own and
  // two from which a pawn would attack it, and on c8 just those two. On the a or h file there is
  // one attacking square instead of two.
  EXPECT_EQ(allowed_square_count[MAN_MOVER_PAWN][C1], 48);
  EXPECT_EQ(allowed_square_count[MAN_MOVER_PAWN][C2], 47);
  EXPECT_EQ(allowed_square_count[MAN_MOVER_PAWN][C5], 45);
  EXPECT_EQ(allowed_square_count[MAN_MOVER_PAWN][A5], 46);
  EXPECT_EQ(allowed_square_count[MAN_MOVER_PAWN][H3], 46);
  EXPECT_EQ(allowed_square_count[MAN_MOVER_PAWN][C8], 46);
  EXPECT_EQ(allowed_square_count[MAN_MOVER_PAWN][A8], 47);
  EXPECT_EQ(allowed_square_count[MAN_MOVER_PAWN][H8], 47);
  EXPECT_EQ(allowed_square_count[MAN_QUEEN][H8], 60);
  EXPECT_EQ(allowed_square_count[MAN_QUEEN][E1], 58);
  EXPECT_EQ(allowed_square_count[MAN_QUEEN][E4], 55);
  EXPECT_EQ(allowed_square_count[MAN_KNIGHT][H1], 61);
  EXPECT_EQ(allowed_square_count[MAN_KNIGHT][D4], 55);
}

// A total is the number of placements of a group of men summed over the king pairs of its order.
// The letters stand for the types, with P the mover's pawn and p the other side's.
TEST(IndexTables, QuotedTotals) {
  BuildTablebaseIndexTables();
  const auto& g = group_placement_counts;
  const int P = MAN_MOVER_PAWN, p = MAN_OTHER_PAWN, N = MAN_KNIGHT, B = MAN_BISHOP, R = MAN_ROOK, Q = MAN_QUEEN;
  const struct {
    std::int32_t actual, expected;
  } totals[] = {
      {g.single[PAWN_ORDER][p], 84012},        {g.single[PAWN_ORDER][P], 81664},
      {g.single[PAWN_ORDER][N], 102748},       {g.single[PAWN_ORDER][B], 106500},
      {g.single[PAWN_ORDER][R], 105684},       {g.single[PAWN_ORDER][Q], 100212},
      {g.pair[PAWN_ORDER][p][p], 1912372},     {g.pair[PAWN_ORDER][P][P], 1806671},
      {g.pair[PAWN_ORDER][N][P], 4648581},     {g.pair[PAWN_ORDER][B][N], 6062284},
      {g.pair[PAWN_ORDER][Q][Q], 2732826},     {g.triple[PAWN_ORDER][p][p][p], 28388716},
      {g.triple[PAWN_ORDER][P][P][P], 26061704}, {g.triple[PAWN_ORDER][R][B][N], 354930000},
      {g.single[PAWNLESS_ORDER][N], 26282},    {g.single[PAWNLESS_ORDER][B], 27243},
      {g.single[PAWNLESS_ORDER][R], 27036},    {g.single[PAWNLESS_ORDER][Q], 25635},
      {g.pair[PAWNLESS_ORDER][N][N], 735304},  {g.pair[PAWNLESS_ORDER][B][N], 1550621},
      {g.pair[PAWNLESS_ORDER][Q][Q], 699072},  {g.triple[PAWNLESS_ORDER][N][N][N], 13486227},
      {g.triple[PAWNLESS_ORDER][R][B][N], 90787360}, {g.triple[PAWNLESS_ORDER][Q][Q][Q], 12489057},
  };
  for (const auto& t : totals) EXPECT_EQ(t.actual, t.expected);
  // RBN is the largest of all.
  for (int slot = 0; slot < PAWN_ORDER_COMPOSITIONS; ++slot) EXPECT_LE(pawn_order_group_totals[slot], 354930000);
  // One more pawn on the other side has 48 - 1 squares left, so 81664 * 47 is the size of the kpkp
  // block without en passant for side 0.
  EXPECT_EQ(static_cast<std::uint64_t>(g.single[PAWN_ORDER][P]) * 47, 3838208u);
}

// Every composition table starts at 0, never falls, and its last offset plus the last pair's
// placements is its total.
TEST(IndexTables, OffsetTablesAreConsistent) {
  BuildTablebaseIndexTables();
  int tables = 0;
  for (int order = 0; order < 2; ++order) {
    const int pairs = order == PAWN_ORDER ? PAWN_KING_PAIRS : PAWNLESS_KING_PAIRS;
    const int count = order == PAWN_ORDER ? PAWN_ORDER_COMPOSITIONS : PAWNLESS_ORDER_COMPOSITIONS;
    for (int slot = 0; slot < count; ++slot) {
      const std::int32_t* t = order == PAWN_ORDER ? pawn_order_group_offsets[slot] : pawnless_order_group_offsets[slot];
      const std::int32_t total = order == PAWN_ORDER ? pawn_order_group_totals[slot] : pawnless_order_group_totals[slot];
      EXPECT_EQ(t[0], 0);
      // Equal neighbours are allowed, since a pair without placements adds nothing to the offset.
      for (int i = 1; i < pairs; ++i) EXPECT_LE(t[i - 1], t[i]);
      // Strictly below the total, so the last pair has at least one placement.
      EXPECT_LT(t[pairs - 1], total);
      ++tables;
    }
  }
  // The pawnless order has 34 groups of one to three men from N, B, R and Q. The pawn order has 55
  // groups from P, N, B, R and Q, and also p, pp and ppp for a mover with a bare king.
  EXPECT_EQ(tables, 58 + 34);
  // Every reference points into the storage; the reachable ones are exactly the built ones.
  int references = 0;
  for (int order = 0; order < 2; ++order) {
    for (int i = 0; i < MAN_TYPES; ++i) {
      references += single_group_offsets[order][i] != nullptr;
      for (int j = 0; j < MAN_TYPES; ++j) {
        references += pair_group_offsets[order][i][j] != nullptr;
        for (int k = 0; k < MAN_TYPES; ++k) references += triple_group_offsets[order][i][j][k] != nullptr;
      }
    }
  }
  EXPECT_EQ(references, 92);
  // This is 58 * 1806 * 4 bytes of pawn-order offsets, 34 * 462 * 4 of pawnless ones and 6 * 64 *
  // 64 for the allowed squares.
  EXPECT_EQ(TABLEBASE_INDEX_TABLE_BYTES, 506400u);
  // The single-P table's last pair: offset plus its placements is the total.
  const int last_first = D8, last_second = H8;
  // The first king takes a square from the man only if the man could have stood there. A pawn
  // can't stand on d8, so nothing is subtracted and the 47 squares against h8 remain.
  const int available = allowed_square_count[MAN_MOVER_PAWN][last_second] -
                        (allowed_square_index[MAN_MOVER_PAWN][last_second][last_first] != 255);
  EXPECT_EQ(single_group_offsets[PAWN_ORDER][MAN_MOVER_PAWN][1805] + available,
            group_placement_counts.single[PAWN_ORDER][MAN_MOVER_PAWN]);
}

// Takes copies after the first build and compares them after the second. The pointer is compared
// as well, since the references must go on naming the same storage.
TEST(IndexTables, SecondBuildChangesNothing) {
  BuildTablebaseIndexTables();
  std::vector<std::uint8_t> allowed(sizeof allowed_square_index);
  std::memcpy(allowed.data(), allowed_square_index, allowed.size());
  // Copies the 58 rows of 1806 offsets as one run, which works because the rows of the array lie
  // one after another.
  std::vector<std::int32_t> offsets(&pawn_order_group_offsets[0][0], &pawn_order_group_offsets[0][0] + 58 * 1806);
  const GroupOffsetTable reference = pair_group_offsets[PAWNLESS_ORDER][MAN_QUEEN][MAN_QUEEN];
  BuildTablebaseIndexTables();
  EXPECT_EQ(std::memcmp(allowed.data(), allowed_square_index, allowed.size()), 0);
  EXPECT_TRUE(std::equal(offsets.begin(), offsets.end(), &pawn_order_group_offsets[0][0]));
  EXPECT_EQ(reference, pair_group_offsets[PAWNLESS_ORDER][MAN_QUEEN][MAN_QUEEN]);
  EXPECT_EQ(index_tables_built, 1);
}

}  // namespace
}  // namespace tolvex::testing
