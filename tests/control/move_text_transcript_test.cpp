// Move text typed at the console: disambiguation, check and mate marks, illegal and
// ambiguous moves, as the game loop reports them and the history shows them.
#include <gtest/gtest.h>

#include <string>

#include "transcript_support.h"

namespace tolvex {
namespace {

std::string FromFirstPrompt(const EngineRun& run) {
  const std::string text = MaskTimes(run.output);
  const auto at = text.find("White(1): ");
  return at == std::string::npos ? text : text.substr(at);
}

TEST(MoveTextTranscript, DisambiguationAndRefusals) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory,
                                  "setboard 4k3/8/8/8/8/8/8/N1N1K3 w - -\n"
                                  "Nb3\n"
                                  "Zz9\n"
                                  "Ncb3\n"
                                  "Ke2\n"
                                  "Kd8\n"
                                  "Na1-b3\n"
                                  "history\n"
                                  "quit\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(FromFirstPrompt(run),
            "White(1): White(1): Illegal move (ambiguous): Nb3\n"
            "White(1): Illegal move: Zz9\n"
            "White(1):               time used: <t>\n"
            "Black(1): Illegal move: Ke2\n"
            "Black(1):               time used: <t>\n"
            "White(2): Illegal move: Na1-b3\n"
            "White(2):     white       black\n"
            "  1  Ncb3        Kd8       \n"
            "White(2): ");
}

TEST(MoveTextTranscript, CheckAndMateMarksInTheHistory) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, "f3\ne5\ng4\nQh4\nhistory\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  const std::string text = FromFirstPrompt(run);
  EXPECT_NE(text.find("  1  f3          e5        \n  2  g4          Qh4#      \n"), std::string::npos) << text;
  const EngineRun back_rank =
      RunEngine(directory, "setboard 6k1/5ppp/8/8/8/8/8/R3K3 w Q -\nRa8\nhistory\nquit\n");
  EXPECT_NE(FromFirstPrompt(back_rank).find("  1  Ra8#        ...\n"), std::string::npos) << back_rank.output;
}

}  // namespace
}  // namespace tolvex
