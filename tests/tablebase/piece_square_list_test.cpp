// Square lists built from a position, and their use with the index functions.
#include <gtest/gtest.h>

#include "../board/board_fixture.h"
#include "tablebase/piece_square_list.h"
#include "tablebase/tablebase_descriptor.h"
#include "tbindex/index_tables.h"

namespace tolvex::testing {
namespace {

TEST(PieceSquareList, TypesFromTheHighestSquareDown) {
  SmpBlock* root = SetUpFen("8/1k6/8/3n4/8/2N5/1P4PP/4K2R w - - 0 1");
  PieceSquareList white;
  PieceSquareList black;
  MaterialCounts counts;
  BuildPieceSquareLists(root->board_state, &white, &black, &counts);
  EXPECT_EQ(white[LIST_PAWNS], H2);
  EXPECT_EQ(white[LIST_PAWNS + 1], G2);
  EXPECT_EQ(white[LIST_PAWNS + 2], B2);
  EXPECT_EQ(white[LIST_KNIGHTS], C3);
  EXPECT_EQ(white[LIST_ROOKS], H1);
  EXPECT_EQ(white[LIST_KING], E1);
  EXPECT_EQ(black[LIST_KNIGHTS], D5);
  EXPECT_EQ(black[LIST_KING], B7);
  const MaterialCounts expected = {3, 1, 0, 1, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(counts, expected);
}

// More men of a type than its slots: counted in full, the other slots untouched.
TEST(PieceSquareList, SurplusMenAreCountedNotListed) {
  SmpBlock* root = SetUpFen("4k3/8/8/8/8/8/PPPP4/4K3 w - - 0 1");
  PieceSquareList white;
  PieceSquareList black;
  MaterialCounts counts;
  BuildPieceSquareLists(root->board_state, &white, &black, &counts);
  EXPECT_EQ(counts[0], 4);
  EXPECT_EQ(white[LIST_PAWNS], D2);
  EXPECT_EQ(white[LIST_PAWNS + 2], B2);
  EXPECT_EQ(white[LIST_KNIGHTS], 0);
  EXPECT_EQ(white[LIST_KING], E1);
}

// A white rook against a black queen reads kqkr with the colours reversed: Black's list first,
// flip 1; the index is the one of the colour-exchanged position.
TEST(PieceSquareList, ReversedColoursReachTheSameIndex) {
  BuildTablebaseIndexTables();
  PieceSquareList white, black, white2, black2;
  MaterialCounts counts;
  SmpBlock* root = SetUpFen("8/6k1/8/8/3K4/8/8/q1R5 w - - 0 1");
  BuildPieceSquareLists(root->board_state, &white, &black, &counts);
  const TablebaseDescriptor& kqkr = tablebase_descriptors[19];
  // White (the rook's side, second-named) to move: side 1.
  const std::uint64_t reversed = kqkr.index_function[1](black.data(), white.data(), 127, 1);
  root = SetUpFen("Q1r5/8/8/3k4/8/8/6K1/8 b - - 0 1");
  BuildPieceSquareLists(root->board_state, &white2, &black2, &counts);
  EXPECT_EQ(kqkr.index_function[1](white2.data(), black2.data(), 127, 0), reversed);
}

}  // namespace
}  // namespace tolvex::testing
