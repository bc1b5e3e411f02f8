// Pondering inside the process: which move is pondered, what it leaves behind, and when
// nothing is pondered.
#include "search/pondering.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/move_text.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "tests/platform/silent_standard_input.h"
#include "tests/search/search_harness.h"

namespace tolvex {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

class PonderingTest : public testing::SearchRecordTest {
 protected:
  void SetUp() override {
    SearchRecordTest::SetUp();
    ponder_enabled = 1;
    force_mode = 0;
    game_finished = 0;
    ponder_input_code = 0;
    ponder_move = 0;
    previous_pv.pathl = previous_pv.path_depth = 0;
    depth_limit = 3;  // a ponder search never stops for time: the depth ends it
    long_notation = 0;
  }
  void TearDown() override { depth_limit = 0; }

  // Pondering polls standard input whatever it is: here nothing is waiting on it.
  SilentStandardInput silent_input;

  MoveWord Move(const char* text) {
    SmpBlock* root = control_block->block_table[0];
    return ParseMoveText(root, 0, text, game_wtm, SILENT_ILLEGAL, GENERATED_MOVES);
  }
};

TEST_F(PonderingTest, NothingIsPonderedWhenNotAllowed) {
  testing::LoadTestPosition("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
  game_wtm = 0;
  ponder_move = Move("e5");
  ponder_enabled = 0;
  EXPECT_EQ(ThinkOnOpponentTime(), 0);
  ponder_enabled = 1;
  force_mode = 1;
  EXPECT_EQ(ThinkOnOpponentTime(), 0);
  force_mode = 0;
  game_finished = 1;
  EXPECT_EQ(ThinkOnOpponentTime(), 0);
  game_finished = 0;
}

TEST_F(PonderingTest, APonderSearchLeavesTheGameAsItWas) {
  testing::LoadTestPosition("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
  game_wtm = 0;
  control_block->game_move_number = 1;
  SmpBlock* root = control_block->block_table[0];
  const std::uint64_t key = root->board_state.hash_key;
  const int repetitions = root->repetition_count;
  ponder_move = Move("e5");
  ASSERT_NE(ponder_move, 0);
  CaptureStdout();
  EXPECT_EQ(ThinkOnOpponentTime(), 2);
  const std::string output = GetCapturedStdout();
  EXPECT_NE(output.find("Black(1): e5 [pondering]\n"), std::string::npos) << output;
  EXPECT_STREQ(hint_text, "e5");
  EXPECT_EQ(control_block->game_move_number, 1);
  EXPECT_EQ(root->board_state.hash_key, key);
  EXPECT_EQ(root->repetition_count, repetitions);
  EXPECT_EQ(control_block->ponder_search.load(), 0);
  // The opponent's replies were prepared in the real position: twenty of them.
  int legal = 0;
  for (int i = 0; i < legal_reply_count; ++i) legal += legal_reply_moves[i] != 0;
  EXPECT_EQ(legal, 20);
}

// A ponder search that ends without the opponent's move (a command that stops it and
// changes nothing) is followed by another on the same prediction, a castling included.
TEST_F(PonderingTest, ThePredictionStaysPlayableForTheNextPonderSearch) {
  testing::LoadTestPosition("r3k3/8/8/8/8/8/8/4K3 b q -");
  game_wtm = 0;
  control_block->game_move_number = 1;
  ponder_move = Move("O-O-O");
  ASSERT_NE(ponder_move, 0);
  for (int search = 0; search < 2; ++search) {
    CaptureStdout();
    EXPECT_EQ(ThinkOnOpponentTime(), 2);
    const std::string output = GetCapturedStdout();
    EXPECT_NE(output.find("Black(1): O-O-O [pondering]\n"), std::string::npos) << search << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << search << output;
  }
}

TEST_F(PonderingTest, AnIllegalPredictionIsDroppedForTheTableMoveOrAShortSearch) {
  testing::LoadTestPosition("4k3/8/8/8/8/8/4P3/3K4 b - -");
  game_wtm = 0;
  ponder_move = 0x3f;  // from a1 to a1 with no piece: not playable
  control_block->target_time = 0;
  control_block->fixed_move_time = 1000;
  CaptureStdout();
  const int result = ThinkOnOpponentTime();
  const std::string output = GetCapturedStdout();
  EXPECT_NE(output.find("ERROR.  ponder_move is illegal (1).\n"), std::string::npos) << output;
  EXPECT_TRUE(result == 0 || result == 2) << result;
  control_block->fixed_move_time = 0;
}

}  // namespace
}  // namespace tolvex
