// Draw claims, answers to draw offers, draw offers and resignation, inside the process.
#include "control/draw_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "board/move_text.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "control/game_loop.h"
#include "tests/control/engine_fixture.h"
#include "tests/control/test_directory.h"

namespace tolvex::command_tests {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

class DrawRules : public testing::Test {
 protected:
  void SetUp() override {
    root_ = StartEngineInProcess(directory_.path().string());
    control_block->draw_value[0] = control_block->draw_value[1] = 0;
    control_block->time_increment = 0;
    control_block->opponent_clock = 360000;
    resign_threshold = 9;
    resign_streak_needed = 5;
    resign_streak = draw_streak = 0;
    draw_offer_count = 5;
    draw_offers_enabled = 1;
    engine_offered_draw = opponent_offered_draw = 0;
    alarm_char = 0;
  }
  void TearDown() override {
    xboard_mode = 0;
    alarm_char = 7;
  }
  void Play(const char* text) {
    const MoveWord move = ParseMoveText(0, root_, text, game_wtm, 1, 0);
    ASSERT_NE(move, 0) << text;
    CommitGameMove(game_wtm, root_, move);
    game_wtm = !game_wtm;
  }
  TestDirectory directory_;
  SmpBlock* root_ = nullptr;
};

TEST_F(DrawRules, ExactlyThreeOccurrencesMakeARepetition) {
  const char* round[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
  for (const char* move : round) Play(move);
  EXPECT_EQ(DetectClaimableDraw(root_, 0), 0);  // twice
  for (const char* move : round) Play(move);
  EXPECT_EQ(DetectClaimableDraw(root_, 0), 1);  // three times
  for (int i = 0; i < 3; ++i) {
    Play(round[i]);
    EXPECT_EQ(DetectClaimableDraw(root_, 0), 1) << round[i];  // each a third time
  }
  Play("Ng8");
  EXPECT_EQ(DetectClaimableDraw(root_, 0), 0);  // a fourth time claims nothing
}

TEST_F(DrawRules, TheClaimLinesAtTheConsoleAndUnderXboard) {
  const char* moves[] = {"Nf3", "Nf6", "Ng1", "Ng8", "Nf3", "Nf6", "Ng1"};
  for (const char* move : moves) Play(move);
  int score = 55;
  // Black's Ng8 would repeat the start position a third time.
  const MoveWord back = ParseMoveText(0, root_, "Ng8", game_wtm, 1, 0);
  xboard_mode = 1;
  control_block->display_mask = 0xc40;
  CaptureStdout();
  ClaimDrawsAfterOwnMove(root_, back, &score);
  EXPECT_EQ(GetCapturedStdout(), "1/2-1/2 {Drawn by 3-fold repetition}\n");
  EXPECT_EQ(score, 0);
  Play("Ng8");
  xboard_mode = 0;
  control_block->display_mask = 0xcff;
  score = 55;
  CaptureStdout();
  ClaimDrawsAfterOpponentMove(root_, &score);
  EXPECT_EQ(GetCapturedStdout(), "I claim a draw by 3-fold repetition.\n");
  EXPECT_EQ(score, 0);
}

TEST_F(DrawRules, FiftyMovesWinOverARepetition) {
  root_->ply_status[0].fifty_move_count = 100;
  EXPECT_EQ(DetectClaimableDraw(root_, 0), 2);
  root_->ply_status[0].fifty_move_count = 99;
  EXPECT_EQ(DetectClaimableDraw(root_, 0), 0);
}

TEST_F(DrawRules, MaterialThatCannotWinOrIsLevel) {
  const struct {
    const char* fen;
    int score;
    int grade;
  } cases[] = {
      {"setboard 4k3/8/8/8/8/8/8/4KB1n w", 0, 2},   // bishop against knight (a dubious claim)
      {"setboard 4k3/8/8/8/8/8/8/2NNK3 w", 0, 2},   // two knights
      {"setboard 4k3/8/8/8/8/8/4P3/4KR2 w", 0, 0},  // rook and pawn
      {"setboard 4k2r/8/8/8/8/8/8/4KR2 w", 0, 0},   // a rook each
      {"setboard 3bkb2/8/8/8/8/8/8/2BBK3 w", 0, 1},  // two bishops each
      {"setboard 4k3/8/8/8/8/8/8/4KB1n w", 5, 0},   // not the draw score
  };
  for (const auto& c : cases) {
    RunLine(c.fen);
    EXPECT_EQ(GradeDrawishMaterial(root_, c.score), c.grade) << c.fen;
  }
}

TEST_F(DrawRules, DrawOffersAreAnsweredByScoreMoveNumberAndClock) {
  control_block->display_mask = 0xcff;
  const struct {
    int move_number;
    int score;
    int increment;
    int opponent_clock;
    bool xboard;
    const char* answer;
  } cases[] = {
      {39, -250, 0, 360000, false, "Draw declined.\n"},
      {40, 0, 0, 360000, false, "Draw accepted.\n1/2-1/2 {Draw agreed}\n"},
      {40, 0, 0, 900, false, "Draw declined.\n"},
      {40, 0, 100, 900, true, "tellics draw\n1/2-1/2 {Draw agreed}\n"},
      {39, -250, 0, 360000, true, "tellics decline\n"},
  };
  drawscore = 1;
  draw_accept_enabled = 1;
  for (const auto& c : cases) {
    control_block->game_move_number = c.move_number;
    control_block->time_increment = c.increment;
    control_block->opponent_clock = c.opponent_clock;
    xboard_mode = c.xboard;
    control_block->display_mask = c.xboard ? 0xc40 : 0xcff;
    opponent_offered_draw = 1;
    CaptureStdout();
    AnswerDrawOffer(c.score);
    EXPECT_EQ(GetCapturedStdout(), c.answer) << c.move_number << " " << c.score;
    EXPECT_EQ(opponent_offered_draw, 0);
  }
  control_block->game_move_number = 1;
}

TEST_F(DrawRules, ResignationCountsLostScoresInARow) {
  control_block->time_increment = 300;
  control_block->engine_plays_white = 1;
  xboard_mode = 1;
  control_block->display_mask = 0xc40;
  const int scores[] = {-1000, -1000, -32700, -1000, -1000, -32760, -1000, -1000};
  CaptureStdout();
  int resigned_at = -1;
  for (int i = 0; i < 8; ++i) {
    if (ConsiderResignOrDraw(root_, scores[i]) && resigned_at < 0) resigned_at = i;
  }
  EXPECT_EQ(resigned_at, 7);
  EXPECT_EQ(GetCapturedStdout(), "tellics resign\n0-1 {White resigns}\n");
  EXPECT_STREQ(tag_result, "0-1");
  // Without increment and with the opponent short of time the counts stand still.
  resign_streak = 0;
  control_block->time_increment = 0;
  control_block->opponent_clock = 2000;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ConsiderResignOrDraw(root_, -1000), 0);
  EXPECT_EQ(resign_streak, 0);
}

TEST_F(DrawRules, DrawOffersAfterAStreakOfDrawScoresOrForLevelMaterial) {
  control_block->time_increment = 300;
  control_block->moves_since_book = 10;
  xboard_mode = 1;
  control_block->display_mask = 0xc40;
  CaptureStdout();
  for (int i = 0; i < 4; ++i) ConsiderResignOrDraw(root_, 1);
  EXPECT_EQ(engine_offered_draw, 0);
  ConsiderResignOrDraw(root_, 1);
  EXPECT_EQ(engine_offered_draw, 1);
  EXPECT_EQ(draw_streak, 0);
  ConsiderResignOrDraw(root_, 50);
  EXPECT_EQ(engine_offered_draw, 0);
  // Level pawnless material at the draw score is offered whatever the clocks say.
  control_block->time_increment = 0;
  control_block->opponent_clock = 100;
  RunLine("setboard 3bkb2/8/8/8/8/8/8/2BBK3 w");
  ConsiderResignOrDraw(root_, 0);
  EXPECT_EQ(GetCapturedStdout(), "offer draw\noffer draw\n");
}

}  // namespace
}  // namespace tolvex::command_tests
