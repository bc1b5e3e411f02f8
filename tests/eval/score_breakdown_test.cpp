// The "score" breakdown: the parts as the term routines return them, all from white's view.
#include <gtest/gtest.h>

#include <string>

#include "eval/score_breakdown.h"
#include "search/search_output.h"
#include "tests/eval/eval_fixture.h"

namespace tolvex::testing {
namespace {

// Runs a position through the score breakdown and checks the printed text. Breakdown sets up the
// FEN, computes the parts for the side to move, prints them while stdout is captured and returns
// the text. The start position is compared as a whole, so an added, missing or reordered line
// fails. The other tests search for the lines they are about and print the full text on failure.
std::string Breakdown(const std::string& fen) {
  SmpBlock* block = EvalPosition(fen);
  control_block->display_mask = SHOW_DEFAULT;
  // Computed before the capture starts, so that only the output of ShowScoreBreakdown lands in the
  // text.
  const ScoreBreakdown parts = ComputeScoreBreakdown(block, game_wtm);
  ::testing::internal::CaptureStdout();
  ShowScoreBreakdown(parts, RenderScoreText);
  return ::testing::internal::GetCapturedStdout();
}

TEST(ScoreBreakdown, StartPosition) {
  EXPECT_EQ(Breakdown("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"),
            "note: scores are for the white side\n"
            "material evaluation.................   0.00\n"
            "development.........................   0.00\n"
            "pawn evaluation.....................   0.00\n"
            "passed pawn evaluation..............   0.00 (0.00)\n"
            "passed pawn race evaluation.........   0.00\n"
            "knight evaluation...................   0.00\n"
            "bishop evaluation...................   0.00\n"
            "rook evaluation.....................   0.00\n"
            "queen evaluation....................   0.00\n"
            "king evaluation.....................   0.00\n"
            "mobility evaluation.................   0.00\n"
            "combined evaluation.................   0.00\n"
            "total evaluation....................   0.05\n");
}

// The board is even, so what remains is black's bonus for having the move, negative from white's
// view.
TEST(ScoreBreakdown, BlackToMoveStillShowsWhitesView) {
  const std::string text = Breakdown("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
  EXPECT_NE(text.find("total evaluation....................  -0.05\n"), std::string::npos) << text;
}

// With all the pieces on the board their count is capped at 42, so 12 becomes 12 * (62 - 42) / 86
// = 2 in integer division; the brackets hold the unscaled 12.
TEST(ScoreBreakdown, PassedPawnLineShowsScaledAndUnscaledValues) {
  const std::string text = Breakdown("rnbqkbnr/pp3ppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_NE(text.find("passed pawn evaluation..............   0.02 (0.12)\n"), std::string::npos) << text;
}

// The adjacent literals join into one string, so the three lines must also follow each other
// directly.
TEST(ScoreBreakdown, PawnlessPositionShowsNoPawnParts) {
  const std::string text = Breakdown("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  EXPECT_NE(text.find("pawn evaluation.....................   0.00\n"
                      "passed pawn evaluation..............   0.00 (0.00)\n"
                      "passed pawn race evaluation.........   0.00\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace tolvex::testing
