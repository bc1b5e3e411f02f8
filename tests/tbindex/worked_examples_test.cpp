// The indexes, offsets and block sizes of the worked examples of every index family.
#include <gtest/gtest.h>

#include "index_test_support.h"
#include "tbindex/index_plan.h"

namespace tolvex::testing {
namespace {

struct IndexCase {
  const char* table;
  int side;
  const char* first;
  const char* second;
  const char* enpassant;  // "" for none
  int flip;
  std::uint64_t expected;
};

TEST(TablebaseIndex, WorkedExamples) {
  const IndexCase cases[] = {
      // Pawnless: kXk both sides, diagonal reflection, like men, group and rest.
      {"kqk", 1, "Ke1 Qd1", "Ke8", "", 0, 12582},
      {"kqk", 0, "Ke1 Qd1", "Ke8", "", 0, 11181},
      {"kqk", 0, "Kb2 Qc1", "Ka8", "", 0, 11704},
      {"kbbk", 0, "Kc3 Bf1 Bc1", "Kh7", "", 0, 640341},
      {"kqkr", 0, "Kd4 Qa1", "Kg7 Rc8", "", 0, 1553420},
      {"kqrrk", 1, "Kc2 Qh1 Ra7 Rb8", "Kf5", "", 0, 46986726},
      {"kqqrkb", 0, "Kb1 Qd1 Qh4 Ra6", "Kg8 Bb3", "", 0, 462408857},
      {"kqrkqb", 1, "Kb1 Qd1 Ra6", "Kg8 Qh4 Bb3", "", 0, 1031732845},
      {"kqkq", 1, "Kd4 Qa1", "Kg7 Qc8", "", 0, 767196},
      {"kqkq", 0, "Kg7 Qc8", "Kd4 Qa1", "", 0, 767196},
      {"kqk", 1, "Kh8 Qg8", "Kd4", "", 0, 28643},
      // Pawns: both frames, a rest pawn placed first, two against two, the flip.
      {"kpk", 0, "Ke1 Pe2", "Ke8", "", 0, 10487},
      {"kpk", 1, "Ke1 Pe2", "Ke8", "", 0, 10854},
      {"kqrpkq", 1, "Kg1 Qd1 Ra1 Pb2", "Kg8 Qd8", "", 0, 15409034022ull},
      {"kbnkbp", 0, "Kc1 Bd3 Nf3", "Ke8 Bc8 Pe7", "", 0, 1627445434},
      {"kpk", 0, "Ke8 Pe7", "Ke1", "", 1, 10487},
      // En passant: one capturer, two capturers, the second-named side capturing.
      {"kpkp", 0, "Ka1 Pe5", "Kh8 Pd5", "d6", 0, 3839037},
      {"kppkp", 0, "Ka1 Pc5 Pe5", "Kh8 Pd5", "d6", 0, 83143583},
      {"kppkp", 1, "Ka1 Pa2 Pe4", "Kh8 Pd4", "e3", 0, 89251535},
      // The start square and the en-passant square count for every later pawn.
      {"kppkp", 0, "Ka1 Pc5 Pe7", "Kh8 Pd5", "d6", 0, 83106866 + (59 * 44 + 40) * 14 + 9},
      // Symmetric wrapper.
      {"krpkrp", 1, "Kg1 Ra1 Pg2", "Kg8 Ra8 Pg7", "", 0, 824218435},
      {"krpkrp", 0, "Kg8 Ra8 Pg7", "Kg1 Ra1 Pg2", "", 1, 824218435},
  };
  for (const IndexCase& c : cases) {
    const int ep = c.enpassant[0] ? ParseSquare(c.enpassant) : NO_ENPASSANT_SQUARE;
    EXPECT_EQ(IndexOf(c.table, c.side, c.first, c.second, ep, c.flip), c.expected)
        << c.table << " side " << c.side << ": " << c.first << " / " << c.second;
  }
}

TEST(TablebaseIndex, QuotedGroupOffsets) {
  BuildTablebaseIndexTables();
  EXPECT_EQ(single_group_offsets[PAWNLESS_ORDER][MAN_QUEEN][202], 11178);
  EXPECT_EQ(single_group_offsets[PAWNLESS_ORDER][MAN_QUEEN][459], 25465);
  EXPECT_EQ(single_group_offsets[PAWNLESS_ORDER][MAN_QUEEN][211], 11693);
  EXPECT_EQ(pair_group_offsets[PAWNLESS_ORDER][MAN_BISHOP][MAN_BISHOP][375], 640329);
  EXPECT_EQ(triple_group_offsets[PAWNLESS_ORDER][MAN_QUEEN][MAN_QUEEN][MAN_ROOK][89], 7811616);
  EXPECT_EQ(pair_group_offsets[PAWNLESS_ORDER][MAN_QUEEN][MAN_BISHOP][89], 289544);
  EXPECT_EQ(single_group_offsets[PAWN_ORDER][MAN_MOVER_PAWN][229], 10484);
  EXPECT_EQ(single_group_offsets[PAWN_ORDER][MAN_OTHER_PAWN][229], 10811);
  EXPECT_EQ(single_group_offsets[PAWN_ORDER][MAN_QUEEN][1633], 90631);
  EXPECT_EQ(pair_group_offsets[PAWN_ORDER][MAN_BISHOP][MAN_KNIGHT][172], 573598);
}

std::uint64_t NormalSize(const char* table, int side) { return NormalBlockSize(MakeMemberPlan(table, side)); }

int Configuration(const char* table, int side, const char* first, const char* second, const char* ep) {
  const std::uint64_t index = IndexOf(table, side, first, second, ParseSquare(ep));
  return static_cast<int>((index - NormalSize(table, side)) % 14);
}

TEST(TablebaseIndex, EnPassantConfigurations) {
  BuildTablebaseIndexTables();
  // Edge files: only one direction exists.
  EXPECT_EQ(Configuration("kpkp", 0, "Kd1 Pb5", "Kh8 Pa5", "a6"), 0);
  EXPECT_EQ(Configuration("kpkp", 0, "Kd1 Pg5", "Kh8 Ph5", "h6"), 13);
  EXPECT_EQ(Configuration("kpkp", 1, "Kh1 Pa4", "Kd8 Pb4", "a3"), 0);
  // The frame mirrors files when the mover's king stands on files e-h.
  EXPECT_EQ(Configuration("kpkp", 1, "Kd1 Pa4", "Kh8 Pb4", "a3"), 13);
  // Two capturers: the lower frame square captures; mirroring the frame by moving the
  // mover's king across the d/e border makes the other real pawn the capturer.
  EXPECT_EQ(Configuration("kppkp", 0, "Ka1 Pc5 Pe5", "Kh8 Pd5", "d6"), 9);
  EXPECT_EQ(Configuration("kppkp", 0, "Kh1 Pc5 Pe5", "Ka8 Pd5", "d6"), 10);
  // The same placement without the en-passant square lies in the normal block.
  EXPECT_LT(IndexOf("kpkp", 0, "Ka1 Pe5", "Kh8 Pd5"), NormalSize("kpkp", 0));
  EXPECT_GE(IndexOf("kpkp", 0, "Ka1 Pe5", "Kh8 Pd5", ParseSquare("d6")), NormalSize("kpkp", 0));
  // Side 1 of a symmetric table with an en-passant square: side 0 of the exchanged colours.
  EXPECT_EQ(IndexOf("krpkrp", 1, "Kg1 Ra1 Pe4", "Kg8 Ra8 Pd4", ParseSquare("e3")),
            IndexOf("krpkrp", 0, "Kg1 Ra1 Pd5", "Kg8 Ra8 Pe5", ParseSquare("e6")));
}

// A rest pawn steps over placed pawns only, and its digit is the least significant but in
// the two-against-two tables, where it is the most significant.
TEST(TablebaseIndex, RestPawnDigits) {
  BuildTablebaseIndexTables();
  // kqkp side 0: the black pawn is the rest; a2 is number 0 whatever stands around it.
  const std::uint64_t a2 = IndexOf("kqkp", 0, "Kc1 Qh1", "Kg8 Pa2");
  EXPECT_EQ(a2 % 48, 0u);
  EXPECT_EQ(IndexOf("kqkp", 0, "Kc1 Qh1", "Kg8 Pb2"), a2 + 1);
  // Three against one, pieces below the pawn, the pawn one square on: + 1.
  const std::uint64_t low = IndexOf("kqrpkn", 1, "Ka3 Qh1 Rg1 Pd4", "Kc8 Na1");
  EXPECT_EQ(IndexOf("kqrpkn", 1, "Ka3 Qh1 Rg1 Pe4", "Kc8 Na1"), low + 1);
  // Two against two: + the radix of the rook, the rest piece below the pawn.
  const MemberPlan plan = MakeMemberPlan("krpknn", 1);
  ASSERT_EQ(plan.rest[1].type, MAN_ROOK);
  const std::uint64_t before = IndexOf("krpknn", 1, "Kc1 Rh1 Pd4", "Kc8 Na1 Nh8");
  EXPECT_EQ(IndexOf("krpknn", 1, "Kc1 Rh1 Pe4", "Kc8 Na1 Nh8"), before + plan.rest[1].radix);
  EXPECT_EQ(plan.rest[0].type, MAN_OTHER_PAWN);
}

TEST(TablebaseIndex, RestOrdersOfPawnlessTables) {
  BuildTablebaseIndexTables();
  // kqqrk side 1: the rook is placed first (radix 62), the queens after it (C(61, 2)),
  // the queens' digit the more significant.
  const MemberPlan plan = MakeMemberPlan("kqqrk", 1);
  ASSERT_EQ(plan.rest_size, 2);
  EXPECT_EQ(plan.rest[0].type, MAN_ROOK);
  EXPECT_EQ(plan.rest[0].radix, 62u);
  EXPECT_EQ(plan.rest[1].radix, 1830u);
  EXPECT_EQ(plan.rest_digit_order[0], 1);
  // kqrrk side 1: the queen's digit stays the more significant.
  const MemberPlan rooks = MakeMemberPlan("kqrrk", 1);
  EXPECT_EQ(rooks.rest[rooks.rest_digit_order[0]].type, MAN_QUEEN);
}

}  // namespace
}  // namespace tolvex::testing
