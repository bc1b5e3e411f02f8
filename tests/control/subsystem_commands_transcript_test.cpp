// The commands that drive other subsystems without needing their files, through the built
// engine: the book weights, the learning settings and the move generator's speed test.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/control/transcript_support.h"

namespace tolvex {
namespace {

std::string FromFirstPrompt(const std::string& input) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, input);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  const auto at = run.output.find("White(1): ");
  return at == std::string::npos ? run.output : run.output.substr(at);
}

constexpr const char* WEIGHTS =
    "frequency (freq)..............%s\n"
    "static evaluation (eval)......%s\n"
    "learning (learn)..............%s\n";

std::string Weights(const char* freq, const char* eval, const char* learn) {
  char text[256];
  std::snprintf(text, sizeof(text), WEIGHTS, freq, eval, learn);
  return text;
}

// A sub-word it does not know, or a value that is no number, changes nothing.
TEST(SubsystemCommands, BookWeightsAreSetAndShown) {
  EXPECT_EQ(FromFirstPrompt("bookw\nbookw freq 0.5\nbookw eval 0.25\nbookw learn 2\nbookw eval x\n"
                            "bookw other 3\nbookw freq\nbookw\nquit\n"),
            "White(1): " + Weights("1.00", "0.10", "1.00") +
                "White(1): White(1): White(1): White(1): White(1): White(1): White(1): " +
                Weights("0.50", "0.25", "2.00") + "White(1): ");
}

TEST(SubsystemCommands, LearningSwitchesAndThresholds) {
  EXPECT_EQ(FromFirstPrompt("learn 1\nlearn 3\nlearn 0\nlearn 2\nlearn 0.5 2\nlearn -1.25 x\nlearn\n"
                            "learn 1 2 3\nlearn clear\nquit\n"),
            "White(1): book learning enabled\nresult learning disabled\n"
            "White(1): book learning enabled\nresult learning enabled\n"
            "White(1): book learning disabled\nresult learning disabled\n"
            "White(1): book learning disabled\nresult learning enabled\n"
            "White(1): learning trigger =    0.50\nlearning cutoff =    2.00\n"
            "White(1): White(1): White(1): "
            "White(1): command not available yet\n"
            "White(1): ");
}

// Three king moves, four million times: the counts are exact, the times and rates vary, and
// the position is as it was.
TEST(SubsystemCommands, PerfTimesTheMoveGeneratorAndMakingMoves) {
  const std::string text = FromFirstPrompt("setboard k7/8/8/8/8/8/8/7K w\nperf\nsavepos\nquit\n");
  static const std::regex times("time=[0-9.]+ seconds");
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
