#include <gtest/gtest.h>

#include <random>
#include <string>

#include "transcript_support.h"

namespace tolvex {
namespace {

std::string FromFirstPrompt(const EngineRun& run) {
  const std::string text = MaskTimes(run.output);
  const auto at = text.find("White(1): ");
  return at == std::string::npos ? text : text.substr(at);
}

constexpr const char* TIME_USED = "              time used: <t>\n";

TEST(GameLoopTranscript, MovesAreRecordedInTheGameHistoryFile) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, "e4 e5\ne5\nNf3\nNc6\nBb5\na6\nBxc6\ndxc6\nO-O\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  std::string expected;
  const char* prompts[] = {"White(1): ", "Black(1): ", "White(2): ", "Black(2): ", "White(3): ",
                           "Black(3): ", "White(4): ", "Black(4): ", "White(5): ", "Black(5): "};
  for (int i = 0; i < 9; ++i) expected += std::string(prompts[i]) + TIME_USED;
  expected += prompts[9];
  EXPECT_EQ(FromFirstPrompt(run), expected);
  // Only the first word of a line is read as the move; one 10-byte record per half-move.
  EXPECT_EQ(ReadWholeFile(directory.File("game.001")),
            "       e4\n"
            "       e5\n"
            "      Nf3\n"
            "      Nc6\n"
            "      Bb5\n"
            "       a6\n"
            "     Bxc6\n"
            "     dxc6\n"
            "      O-O\n");
}

TEST(GameLoopTranscript, TheLogHoldsEveryLineReadAndTheSlowGameMessages) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, "e4\nKe7\n\nmn 3\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(FromFirstPrompt(run), std::string("White(1): ") + TIME_USED +
                                      "Black(1): Illegal move: Ke7\n"
                                      "Black(1): Black(1): move number set to 3\n"
                                      "Black(3): ");
  EXPECT_EQ(MaskTimes(ReadWholeFile(directory.File("log.001"))), std::string(BANNER) +
                                                                      "White(1): e4\n" + TIME_USED +
                                                                      "Black(1): Ke7\n"
                                                                      "Illegal move: Ke7\n"
                                                                      "Black(1): \n"
                                                                      "Black(1): mn 3\n"
                                                                      "move number set to 3\n"
                                                                      "Black(3): \n");
}

TEST(GameLoopTranscript, IllegalMovesChangeNothing) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, "e5\nKe2\nd4\nd5\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(FromFirstPrompt(run), std::string("White(1): Illegal move: e5\n"
                                              "White(1): Illegal move: Ke2\n"
                                              "White(1): ") +
                                      TIME_USED + "Black(1): " + TIME_USED + "White(2): ");
  EXPECT_EQ(ReadWholeFile(directory.File("game.001")), "       d4\n       d5\n");
}

// Lines of any length or content are read, cut and passed over; the engine still answers.
TEST(GameLoopTranscript, LongAndBinaryLinesAreHarmless) {
  TestDirectory directory;
  std::mt19937 random(12345);
  std::string input;
  for (int line = 0; line < 40; ++line) {
    const int length = line % 4 == 0 ? 20000 + line * 977 : static_cast<int>(random() % 300);
    for (int i = 0; i < length; ++i) {
      char c = static_cast<char>(random() % 256);
      if (c == '\n') c = 'x';
      input.push_back(c);
    }
    input.push_back('\n');
  }
  input += "e4\nhistory\nquit\n";
  const EngineRun run = RunEngine(directory, input);
  EXPECT_EQ(run.exit_code, 0);
  const std::string tail = "    white       black\n  1  e4          ...\nBlack(1): ";
  ASSERT_GE(run.output.size(), tail.size());
  EXPECT_EQ(run.output.substr(run.output.size() - tail.size()), tail);
  EXPECT_EQ(ReadWholeFile(directory.File("game.001")), "       e4\n");
}

TEST(GameLoopTranscript, EveryGameWithMovesGetsTheNextPairOfFiles) {
  TestDirectory directory;
  WriteWholeFile(directory.File("log.002"), "kept\n");
  // "new" before any move keeps the first pair; after moves the next free number is taken.
  const EngineRun run = RunEngine(directory, "new\ne4\nnew\nd4\nnew\nnew\nc4\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(ReadWholeFile(directory.File("game.001")), "       e4\n");
  EXPECT_EQ(ReadWholeFile(directory.File("log.002")), "kept\n");
  EXPECT_EQ(ReadWholeFile(directory.File("game.003")), "       d4\n");
  EXPECT_EQ(ReadWholeFile(directory.File("game.004")), "       c4\n");
  EXPECT_FALSE(std::filesystem::exists(directory.File("game.005")));
}

}  // namespace
}  // namespace tolvex

namespace tolvex {
namespace {

// Lines typed at the console reach the shell; rc lines and command-line words never do.
TEST(GameLoopTranscript, OnlyConsoleLinesReachTheShell) {
  TestDirectory directory;
  WriteWholeFile(directory.File("tolvex.rc"), "!echo from the rc file\n");
  const EngineRun run = RunEngine(directory, "!echo from the console\nquit\n", {"!echo from an argument"},
                                  {{"TOLVEX_RC_PATH", directory.path().string()}});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(FromFirstPrompt(run), "White(1): from the console\nWhite(1): ");
}

}  // namespace
}  // namespace tolvex
