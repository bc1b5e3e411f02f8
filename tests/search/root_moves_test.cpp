// The root move list: legal moves only, sorted by their quiescence scores, the previous best
// move first, under-promotions behind, the easy-move mark, and the listing of "display ply1".
#include "search/root_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "board/move_text.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "tests/search/search_harness.h"

namespace tolvex {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

class RootMovesTest : public testing::SearchRecordTest {
 protected:
  std::vector<std::string> Assemble(const char* fen, const char* previous_best = nullptr,
                                    MoveWord prior = 0) {
    testing::LoadTestPosition(fen);
    prior_opponent_move = prior;
    previous_pv = {};
    if (previous_best != nullptr) {
      previous_pv.path_moves[1] =
          ParseMoveText(RootBlock(), 1, previous_best, game_wtm, SILENT_ILLEGAL, GENERATED_MOVES);
      previous_pv.pathl = 1;
    }
    CaptureStdout();
    AssembleRootMoves(game_wtm);
    listing = GetCapturedStdout();
    std::vector<std::string> moves;
    for (int i = 0; i < control_block->root_move_count; ++i) {
      moves.push_back(RenderMoveText(RootBlock(), control_block->root_move_list[i].entry_move, 1, game_wtm));
    }
    return moves;
  }
  std::string listing;
};

TEST_F(RootMovesTest, LegalMovesBestFirst) {
  // In check from the queen; the knight is pinned and may not take it.
  const std::vector<std::string> moves = Assemble("4k3/4r3/8/8/4N3/8/3q4/4K3 w - -");
  EXPECT_EQ(moves, (std::vector<std::string>{"Kxd2", "Kf1"}));
}

TEST_F(RootMovesTest, PreviousBestFirstAndUnderPromotionsBehind) {
  const std::vector<std::string> moves = Assemble("8/4P3/8/8/8/k7/8/4K3 w - -", "Kd2");
  ASSERT_GE(moves.size(), 5u);
  EXPECT_EQ(moves[0], "Kd2");
  EXPECT_EQ(moves[1], "e8=Q");
  const auto rook = std::find(moves.begin(), moves.end(), "e8=R");
  const auto knight = std::find(moves.begin(), moves.end(), "e8=N");
  ASSERT_NE(rook, moves.end());
  ASSERT_NE(knight, moves.end());
  EXPECT_LT(std::find(moves.begin(), moves.end(), "e8=Q"), rook);
}

TEST_F(RootMovesTest, RecaptureIsAnEasyMove) {
  Assemble("4k3/8/8/3r4/8/8/3R4/4K3 w - -", nullptr, ComposeMove(D7, D5, PIECE_ROOK));
  EXPECT_EQ(control_block->easy_move_flag, 1);
  Assemble("4k3/8/8/3r4/8/8/3R4/4K3 w - -");
  EXPECT_EQ(control_block->easy_move_flag, 0);  // the best score is 500 and no recapture
}

TEST_F(RootMovesTest, DisplayPly1ListsTheMovesWithScores) {
  control_block->display_mask |= SHOW_PLY1;
  const std::vector<std::string> moves = Assemble("4k3/8/8/8/8/8/4P3/4K3 w - -");
  const std::string head = std::to_string(moves.size()) + " moves at root\n        move   score\n";
  ASSERT_EQ(listing.substr(0, head.size()), head);
  // Quiet moves: each score is the evaluation of the position after it, best first.
  const std::vector<std::pair<std::string, int>> scored = {{"e4", 204}, {"e3", 181}, {"Kf2", 173},
                                                           {"Kd2", 173}, {"Kf1", 153}, {"Kd1", 153}};
  ASSERT_EQ(moves.size(), scored.size());
  std::string expected = head;
  char line[64];
  for (std::size_t i = 0; i < moves.size(); ++i) {
    EXPECT_EQ(moves[i], scored[i].first);
    std::snprintf(line, sizeof(line), "%12s%8d\n", moves[i].c_str(), scored[i].second);
    expected += line;
  }
  EXPECT_EQ(listing, expected);
}

}  // namespace
}  // namespace tolvex
