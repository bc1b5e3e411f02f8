// "perf", the speed test of the move generator and of making moves, through the built engine.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/control/transcript_support.h"

namespace tolvex {
namespace {

// Three king moves, four million times: the counts are exact, the times and rates vary, and
// the position is as it was.
TEST(PerfCommand, TimesTheMoveGeneratorAndMakingMoves) {
  const std::string text = Transcript("setboard k7/8/8/8/8/8/8/7K w\nperf\nsavepos\nquit\n");
  static const std::regex times("time=(<t>|[0-9.]+) seconds");
  static const std::regex rates("(generated|generated/made/unmade) [0-9]+ moves per second");
  std::string masked = std::regex_replace(text, times, "time=T seconds");
  masked = std::regex_replace(masked, rates, "$1 R moves per second");
  EXPECT_EQ(masked,
            "White(1): White(1): generated 12000000 moves, time=T seconds\n"
            "generated R moves per second\n"
            "generated/made/unmade 12000000 moves, time=T seconds\n"
            "generated/made/unmade R moves per second\n"
            "White(1): setboard k7/8/8/8/8/8/8/7K w -\n"
            "FEN save complete.\n"
            "White(1): ");
}

}  // namespace
}  // namespace tolvex
