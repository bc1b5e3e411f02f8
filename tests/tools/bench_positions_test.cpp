// The built-in benchmark through the engine.
#include "tools/bench_positions.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "common/control_block.h"
#include "common/game_state.h"
#include "tests/search/search_harness.h"

namespace tolvex {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// Runs the built-in benchmark once inside the search harness, then checks its printed report and
// what it leaves in the settings it works with.
class BenchPositionsTest : public testing::SearchRecordTest {};

TEST_F(BenchPositionsTest, SixDotsThreeTotalsAndTheSettingsComeBack) {
  control_block->fixed_move_time = 500;
  control_block->display_mask = SHOW_DEFAULT;
  depth_limit = 7;
  test_exit_count = 3;
  CaptureStdout();
  RunBenchPositions();
  const std::string output = GetCapturedStdout();
  // The match has to cover the whole output, so one extra line fails it. Speed and time are tied
  // only to their form, with six decimals.
  static const std::regex expected(
      "Running benchmark\\. \\. \\.\n"
      "\\.\\.\\.\\.\\.\\.\n"
      "Total nodes: ([0-9]+)\n"
      "Raw nodes per second: [0-9]+\\.[0-9]{6}\n"
      "Total elapsed time: [0-9]+\\.[0-9]{6}\n");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(output, match, expected)) << output;
  EXPECT_GT(std::stoull(match[1].str()), 100000u);
  EXPECT_EQ(control_block->fixed_move_time, 500);
  EXPECT_EQ(control_block->display_mask, SHOW_DEFAULT);
  EXPECT_EQ(depth_limit, 7);
  // The exit count does not come back as the 3 set above: a run leaves it at 99.
  EXPECT_EQ(test_exit_count, 99);
  EXPECT_EQ(command_source, stdin);
}

}  // namespace
}  // namespace tolvex
