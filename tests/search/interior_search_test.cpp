// Draws found inside the tree: repetitions near and far from the root, the fifty-move rule.
#include "search/interior_search.h"

#include <gtest/gtest.h>

#include "common/control_block.h"
#include "tests/search/search_harness.h"

namespace tolvex {
namespace {

class InteriorDrawTest : public testing::SearchRecordTest {
 protected:
  void SetUp() override {
    SearchRecordTest::SetUp();
    testing::LoadTestPosition("4k3/8/3q4/8/8/3Q4/8/4K3 w - -");
    SmpBlock* root = RootBlock();
    control_block->draw_value[1] = 7;
    control_block->draw_value[0] = -7;
    control_block->search_iteration = 3;
    control_block->time_check_countdown = 1000000;  // no clock check inside these searches
    root->ply_list_start[1] = root->move_store;
    root->repetition_count = 10;
    for (auto& key : root->repetition_keys) key = 0x5a5a;
  }

  int SearchAt(int ply, int fifty) {
    SmpBlock* root = RootBlock();
    for (int p = 1; p <= ply; ++p) root->ply_status[p] = root->ply_status[0];
    // The path to the node: real moves at every ply, except where a test puts a null move.
    for (int p = 1; p < ply; ++p) {
      if (p != null_move_ply_) root->current_move[p] = ComposeMove(E1, E2, PIECE_KING);
    }
    if (null_move_ply_ > 0) root->current_move[null_move_ply_] = 0;
    root->ply_status[ply].fifty_move_count = static_cast<std::uint8_t>(fifty);
    root->ply_list_start[ply] = root->move_store;
    root->ply_in_check[ply] = 0;
    return SearchInteriorNode(root, -300, 300, 1, 4, ply, 1);
  }

  void Occurred(int ply, int plies_back) {
    SmpBlock* root = RootBlock();
    root->repetition_keys[root->repetition_count + ply - 1 - plies_back] = root->board_state.hash_key;
  }

  int null_move_ply_ = 0;
};

TEST_F(InteriorDrawTest, FiftyMovesScoreTheDrawBeforeAnyProbe) {
  EXPECT_EQ(SearchAt(4, 100), 7);
  EXPECT_EQ(RootBlock()->node_count, 1u);
  EXPECT_NE(SearchAt(4, 99), 7);
}

TEST_F(InteriorDrawTest, OneEarlierOccurrenceDrawsFromPlyFour) {
  Occurred(4, 4);
  EXPECT_EQ(SearchAt(4, 10), 7);
  EXPECT_NE(SearchAt(4, 3), 7);  // outside the fifty-move span
}

TEST_F(InteriorDrawTest, NearTheRootTwoEarlierOccurrencesAreNeeded) {
  Occurred(2, 2);
  EXPECT_NE(SearchAt(2, 10), 7);
  Occurred(2, 6);
  EXPECT_EQ(SearchAt(2, 10), 7);
}

// The side that passed at ply 2 has not really repeated the position of ply 1 at ply 5; a
// repetition after the pass still counts.
TEST_F(InteriorDrawTest, NoRepetitionReachesBackOverANullMove) {
  null_move_ply_ = 2;
  Occurred(5, 4);
  EXPECT_NE(SearchAt(5, 10), 7);
  Occurred(5, 2);
  EXPECT_EQ(SearchAt(5, 10), 7);
}

}  // namespace
}  // namespace tolvex
