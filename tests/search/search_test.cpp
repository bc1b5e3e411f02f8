// Whole searches of small positions: mates, roots without moves, the single-move rule,
// determinism and the fixed time per move.
#include "search/iterative_deepening.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "board/move_text.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "tests/search/search_harness.h"

namespace tolvex {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// Runs complete searches on the root block and collects what they print and find. With the move
// time set to an hour, a search ends by its depth limit, a mate or a rule on the root moves, so
// results don't depend on the speed of the machine.
class SearchTest : public testing::SearchRecordTest {
 protected:
  void SetUp() override {
    SearchRecordTest::SetUp();
    control_block->fixed_move_time = 360000;  // depth decides, never the clock
  }

  // The score is from the side to move, and best stays empty when the search leaves no line, as at
  // a mated root.
  struct Outcome {
    int score;
    std::string output;
    std::uint64_t nodes;
    std::string best;
  };

  // Loads the position and searches it once; a depth of 0 means no depth limit. The hash tables,
  // previous score and node count carry over from an earlier call, so a test that needs a fresh
  // search must call ResetSearchSettings first. own_move_search is set just for the duration of
  // the run.
  Outcome Search(const std::string& fen, int depth) {
    testing::LoadTestPosition(fen);
    depth_limit = depth;
    control_block->own_move_search = 1;
    CaptureStdout();
    const int score = DriveIterativeDeepening(game_wtm, SEARCH_FOR_MOVE, 0);
    Outcome outcome{score, GetCapturedStdout(), RootBlock()->node_count, ""};
    control_block->own_move_search = 0;
    const PvLine& line = RootBlock()->pv_lines[0];
    // The move is rendered from the root position, which the search must have restored; index 1 is
    // valid only when the line holds a move.
    if (line.pathl >= 1) outcome.best = RenderMoveText(RootBlock(), line.path_moves[1], 1, game_wtm);
    return outcome;
  }
};

// One expected mate. The score is from the side to move, but the printed line takes white's view:
// black's mate in one is 32766 here and "-Mate" in the text.
struct MateCase {
  const char* fen;
  int score;
  int last_iteration;
  const char* best;
  const char* line;  // the last iteration's variation line, time masked
};

// A mate in n scores 32768 - 2n: 32766, 32764 and 32762 for one, two and three moves. The depth
// limit of 20 is far above the iterations expected, so it is the mate that ends each search.
TEST_F(SearchTest, MatesAreFoundScoredAndEndTheSearch) {
  const MateCase cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -", 32766, 4, "Rd8#",
       "                4-> TTTTTT   Mate   1. Rd8#\n"},
      {"3r2k1/8/8/8/8/8/5PPP/6K1 b - -", 32766, 4, "Rd1#",
       "                4-> TTTTTT  -Mate   1. ... Rd1#\n"},
      {"7k/8/8/8/8/8/1R6/R5K1 w - -", 32764, 4, "Rb7",
       "                4-> TTTTTT  Mat02   1. Rb7 Kg8 2. Ra8#\n"},
      {"8/7k/8/8/8/8/1R6/R5K1 w - -", 32762, 5, "Rg2",
       "                5-> TTTTTT  Mat03   1. Rg2 Kh6 2. Ra5 Kh7 3. Rh5#\n"},
  };
  for (const MateCase& c : cases) {
    testing::ResetSearchSettings();
    // Set again because the reset just above has put the start-up settings back in place of those
    // from SetUp.
    control_block->fixed_move_time = 360000;
    const Outcome outcome = Search(c.fen, 20);
    EXPECT_EQ(outcome.score, c.score) << c.fen;
    EXPECT_EQ(control_block->search_iteration, c.last_iteration) << c.fen;
    EXPECT_EQ(outcome.best, c.best) << c.fen;
    const std::string masked = testing::MaskSearchTimes(outcome.output);
    EXPECT_NE(masked.find(c.line), std::string::npos) << masked;
    // Looks for the arrow of the following iteration, " 5->" after a mate found in iteration 4, to
    // prove that none was completed.
    char next[16];
    std::snprintf(next, sizeof(next), " %d->", c.last_iteration + 1);
    EXPECT_EQ(masked.find(next), std::string::npos) << masked;
  }
}

// Mate and stalemate print the same two lines, so the score alone tells them apart: -32767 for the
// mated side, the draw value for stalemate.
TEST_F(SearchTest, RootWithoutMovesPrintsTheHeaderAndNoMoves) {
  const char* expected =
      "              depth   time  score   variation\n"
      "                                    (no moves)\n";
  Outcome mated = Search("R5k1/5ppp/8/8/8/8/5PPP/6K1 b - -", 8);
  EXPECT_EQ(mated.output, expected);
  EXPECT_EQ(mated.score, -32767);
  EXPECT_EQ(RootBlock()->pv_lines[0].pathl, 0);

  Outcome stalemate = Search("7k/5Q2/8/8/8/8/8/6K1 b - -", 8);
  EXPECT_EQ(stalemate.output, expected);
  // Black is to move, hence index 0; with the settings just reset this equals drawscore, which is
  // 1.
  EXPECT_EQ(stalemate.score, control_block->draw_value[0]);
  EXPECT_EQ(stalemate.score, drawscore);
}

TEST_F(SearchTest, SingleLegalMoveStopsAfterTheFourthIteration) {
  // The king must take the rook; no depth limit.
  const Outcome outcome = Search("k7/8/8/8/8/8/1r6/K7 w - -", 0);
  // The iteration counter already stands at 5 when the single-move rule takes effect, so 5 here
  // means that four iterations were finished.
  EXPECT_EQ(control_block->root_move_count, 1);
  EXPECT_EQ(control_block->search_iteration, 5);
  EXPECT_EQ(outcome.best, "Kxb2");
}

TEST_F(SearchTest, DepthLimitEndsOnThatIteration) {
  // A threshold of 0 lets the lines of a search with few nodes through; they would otherwise be
  // held back as noise.
  control_block->noise_threshold = 0;
  control_block->display_mask &= ~SHOW_MOVES;
  const Outcome outcome = Search("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -", 5);
  const std::string masked = testing::MaskSearchTimes(outcome.output);
  EXPECT_NE(masked.find("\n                5-> TTTTTT"), std::string::npos) << masked;
  EXPECT_EQ(masked.find(" 6->"), std::string::npos);
  EXPECT_EQ(control_block->search_iteration, 5);
  // The statistics close the search.
  EXPECT_NE(masked.find("              time=T  mat=0  n=" + std::to_string(outcome.nodes) + "  fh="), std::string::npos) << masked;
  EXPECT_NE(masked.find("              SMP->  splits=0  aborts=0  data=0/4096  elap=T\n"), std::string::npos) << masked;
}

TEST_F(SearchTest, OneThreadIsDeterministic) {
  const char* positions[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w - -",
      "r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - -",
  };
  for (const char* fen : positions) {
    testing::ResetSearchSettings();
    control_block->fixed_move_time = 360000;
    const Outcome first = Search(fen, 8);
    // The second run must not see the table entries, killer moves or previous score of the first,
    // or its node count could differ without any fault in the search.
    testing::ResetSearchSettings();
    control_block->fixed_move_time = 360000;
    const Outcome second = Search(fen, 8);
    EXPECT_EQ(first.nodes, second.nodes) << fen;
    EXPECT_EQ(first.best, second.best) << fen;
    EXPECT_EQ(first.score, second.score) << fen;
    EXPECT_FALSE(first.best.empty()) << fen;
  }
}

// Depth is unlimited after the reset, so time is what ends this search. It calls the driver
// directly to keep loading the position out of the measured span. The lower bound of 0.9 seconds
// leaves some slack for clock granularity.
TEST_F(SearchTest, FixedTimePerMoveIsKept) {
  control_block->fixed_move_time = 100;  // st 1
  testing::LoadTestPosition("r1bq1rk1/pp2nppp/2n1p3/3pP3/1b1P4/2NB1N2/PP3PPP/R1BQ1RK1 w - -");
  control_block->own_move_search = 1;
  CaptureStdout();
  const auto start = std::chrono::steady_clock::now();
  DriveIterativeDeepening(game_wtm, SEARCH_FOR_MOVE, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Ends the capture; the text itself is not needed.
  GetCapturedStdout();
  control_block->own_move_search = 0;
  EXPECT_GE(seconds, 0.9);
  EXPECT_LT(seconds, 3.0);  // generous: the machine is shared
  EXPECT_GT(RootBlock()->pv_lines[0].pathl, 0);
}

}  // namespace
}  // namespace tolvex

namespace tolvex {
namespace {

// Starts the search from a chosen wrong score, so that the first window misses the true one and
// has to be widened.
class WindowTest : public SearchTest {
 protected:
  // The board holds king and pawn against king, white to move. previous is the score the first
  // window is built around, and depth 4 makes the starting iteration the last one too.
  std::string SearchFrom(int previous, int depth) {
    testing::LoadTestPosition("4k3/8/8/8/8/8/4P3/4K3 w - -");
    previous_score = previous;
    previous_pv = {};
    previous_pv.path_depth = 3;  // the search starts at iteration 4 around previous_score
    control_block->noise_threshold = 0;
    control_block->display_mask &= ~(SHOW_MOVES | SHOW_MOVENUM);
    depth_limit = depth;
    control_block->own_move_search = 1;
    CaptureStdout();
    DriveIterativeDeepening(game_wtm, SEARCH_FOR_MOVE, 0);
    control_block->own_move_search = 0;
    return testing::MaskSearchTimes(GetCapturedStdout());
  }
};

// A start at -500 is far below the true score, so the upper bound rises by 100, then by 200 more,
// then to 32769. The marks +1, +3 and +M name these steps: one pawn in all, three pawns in all, no
// limit.
TEST_F(WindowTest, FailHighsWidenTheWindowStepByStep) {
  const std::string output = SearchFrom(-500, 4);
  for (const char* mark : {"+1", "+3", "+M"}) {
    const std::string line = std::string("                4   TTTTTT     ") + mark + "   ";
    const std::size_t at = output.find(line);
    ASSERT_NE(at, std::string::npos) << mark << "\n" << output;
    // A fail high is marked by "!!" after the move, at the end of the same output line.
    const std::size_t end = output.find('\n', at);
    EXPECT_EQ(output.substr(end - 2, 2), "!!") << output;
  }
  EXPECT_NE(output.find("\n                4-> TTTTTT"), std::string::npos) << output;
}

TEST_F(WindowTest, FailLowsWidenTheWindowDownwards) {
  // Far above the true score (K+P against K, the pawn can run), so that the window must
  // widen all the way down.
  const std::string output = SearchFrom(5000, 4);
  for (const char* mark : {"-1", "-3", "-M"}) {
    const std::string line = std::string("                4   TTTTTT     ") + mark + "   ";
    EXPECT_NE(output.find(line), std::string::npos) << mark << "\n" << output;
  }
}

// The flags gather one bit per fail: 0x08, 0x18, 0x38 upwards and 0x01, 0x03, 0x07 downwards. The
// bound moves by 100, then 200, then to 32769 or its negative. Flags of the opposite direction
// leave it unchanged, as 40 and -40 show.
TEST(ExtendWindow, BoundsAfterEachFail) {
  EXPECT_EQ(ExtendWindowUp(0x08, 40), 140);
  EXPECT_EQ(ExtendWindowUp(0x18, 140), 340);
  EXPECT_EQ(ExtendWindowUp(0x38, 340), 32769);
  EXPECT_EQ(ExtendWindowUp(0x01, 40), 40);
  EXPECT_EQ(ExtendWindowDown(0x01, -40), -140);
  EXPECT_EQ(ExtendWindowDown(0x03, -140), -340);
  EXPECT_EQ(ExtendWindowDown(0x07, -340), -32769);
  EXPECT_EQ(ExtendWindowDown(0x08, -40), -40);
}

}  // namespace
}  // namespace tolvex

namespace tolvex {
namespace {

// settc 0 5 5 and then go: the budget and the search run without dividing by zero.
TEST_F(SearchTest, NoMovesToControlStillSearchesAndStops) {
  // Takes back the hour given in SetUp, so that the budget is worked out from the clocks and the
  // zero move count.
  control_block->fixed_move_time = 0;
  control_block->moves_to_control = 0;
  control_block->own_clock = control_block->opponent_clock = 30000;
  const Outcome outcome = Search("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -", 4);
  EXPECT_EQ(control_block->search_iteration, 4);
  EXPECT_GT(control_block->target_time, 0);
  EXPECT_FALSE(outcome.best.empty());
}

// A negative filter excludes the move and a positive one allows nothing else. The position makes
// both visible: Rxd5 wins a free rook, so an unfiltered search would want it, and Kf1 gives up the
// defence of the rook on d2.
TEST_F(SearchTest, RootMoveFilterSearchesOnlyThatMoveOrAllButIt) {
  const char* fen = "4k3/8/8/3r4/8/8/3R4/4K3 w - -";
  testing::LoadTestPosition(fen);
  const MoveWord capture = ParseMoveText(RootBlock(), 1, "Rxd5", 1, SILENT_ILLEGAL, GENERATED_MOVES);
  ASSERT_NE(capture, 0u);
  // Cast before negating, so that the minus sign works on a signed value.
  root_move_filter = -static_cast<std::int32_t>(capture);
  Outcome without = Search(fen, 4);
  EXPECT_NE(without.best, "Rxd5");
  EXPECT_EQ(root_move_filter, 0);  // the filter lasts one search
  const MoveWord quiet = ParseMoveText(RootBlock(), 1, "Kf1", 1, SILENT_ILLEGAL, GENERATED_MOVES);
  root_move_filter = static_cast<std::int32_t>(quiet);
  Outcome only = Search(fen, 4);
  EXPECT_EQ(only.best, "Kf1");
}

}  // namespace
}  // namespace tolvex
