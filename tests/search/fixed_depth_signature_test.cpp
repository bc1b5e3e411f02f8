// One thread's fixed-depth searches of the bench positions give the pinned move, score and
// node count: a speed-up of the board or the search must leave the tree exactly as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "board/move_text.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "search/iterative_deepening.h"
#include "tests/search/search_harness.h"

namespace tolvex {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

struct PinnedSearch {
  const char* fen;
  int depth;
  const char* best;
  int score;
  std::uint64_t nodes;
};

// The bench positions, a few plies short of the bench depths.
const PinnedSearch kPinnedSearches[] = {
    {"3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - -", 9, "Kf3", 68, 194085},
    {"rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq -", 9, "e6", 75, 510175},
    {"4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w - -", 12, "f5", 32, 575842},
    {"r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - -", 9, "Bf5", -26, 316638},
    {"2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1 b - -", 10, "Bxe4", 27, 816473},
    {"r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq -", 9, "Bf5", 34, 196220},
};

class FixedDepthSignatureTest : public testing::SearchRecordTest {};

TEST_F(FixedDepthSignatureTest, BenchPositionsKeepTheirMoveScoreAndNodes) {
  for (const PinnedSearch& pinned : kPinnedSearches) {
    testing::ResetSearchSettings();
    control_block->fixed_move_time = 360000;  // depth decides, never the clock
    testing::LoadTestPosition(pinned.fen);
    depth_limit = pinned.depth;
    control_block->own_move_search = 1;
    CaptureStdout();
    const int score = DriveIterativeDeepening(game_wtm, SEARCH_FOR_MOVE, 0);
    GetCapturedStdout();
    control_block->own_move_search = 0;
    const PvLine& line = RootBlock()->pv_lines[0];
    ASSERT_GE(line.pathl, 1) << pinned.fen;
    const std::string best = RenderMoveText(RootBlock(), line.path_moves[1], 1, game_wtm);
    EXPECT_EQ(best, pinned.best) << pinned.fen;
    EXPECT_EQ(score, pinned.score) << pinned.fen;
    EXPECT_EQ(RootBlock()->node_count, pinned.nodes) << pinned.fen;
  }
}

}  // namespace
}  // namespace tolvex
