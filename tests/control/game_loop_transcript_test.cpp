// The game loop through the built engine: recorded moves, the log, illegal and odd lines, new games.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "transcript_support.h"

namespace tolvex {
namespace {

TEST(GameLoopTranscript, MovesAreRecordedInTheGameHistoryFile) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, std::string(QUICK_REPLIES) + "e4 e5\nNf3\nd4\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(GameFromFirstPrompt(run), std::string("White(1): ") + TIME_USED + Reply("Black(1): Nc6") +
                                          "White(2): " + TIME_USED + Reply("Black(2): Nf6") + "White(3): " +
                                          TIME_USED + Reply("Black(3): Nxe4") + "White(4): ");
  // Only the first word of a line is read as the move; one 10-byte record per half-move,
  // the engine's own moves included.
  EXPECT_EQ(ReadWholeFile(directory.File("game.001")),
            "       e4\n"
            "      Nc6\n"
            "      Nf3\n"
            "      Nf6\n"
            "       d4\n"
            "     Nxe4\n");
}

TEST(GameLoopTranscript, TheLogHoldsEveryLineReadAndTheSlowGameMessages) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, std::string(QUICK_REPLIES) + "e4\nKe7\n\nmn 3\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(GameFromFirstPrompt(run), std::string("White(1): ") + TIME_USED + Reply("Black(1): Nc6") +
                                          "White(2): Illegal move: Ke7\n"
                                          "White(2): White(2): move number set to 3\n"
                                          "White(3): ");
  // With thirty seconds a move everything shown is logged, the engine's thinking and a
  // board diagram after its move too.
  const std::string log = MaskTimes(ReadWholeFile(directory.File("log.001")));
  const std::string head = std::string(BANNER) + "White(1): sd 1\nsearch depth set to 1.\nWhite(1): e4\n" + TIME_USED;
  EXPECT_EQ(log.substr(0, head.size()), head);
  EXPECT_NE(log.find("              depth   time  score   variation (1)\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\nBlack(1): Nc6\n" + std::string(TIME_USED)), std::string::npos) << log;
  EXPECT_NE(log.find("    6  |   | . |<N>| . |   | . |   | . |\n"), std::string::npos) << log;
  const std::string tail =
      "White(2): Ke7\n"
      "Illegal move: Ke7\n"
      "White(2): \n"
      "White(2): mn 3\n"
      "move number set to 3\n"
      "White(3): \n";
  ASSERT_GE(log.size(), tail.size());
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
}

TEST(GameLoopTranscript, IllegalMovesChangeNothing) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, std::string(QUICK_REPLIES) + "e5\nKe2\nd4\nd5\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(GameFromFirstPrompt(run), std::string("White(1): Illegal move: e5\n"
                                                  "White(1): Illegal move: Ke2\n"
                                                  "White(1): ") +
                                          TIME_USED + Reply("Black(1): Nc6") + "White(2): " + TIME_USED +
                                          Reply("Black(2): Ne5") + "White(3): ");
  EXPECT_EQ(ReadWholeFile(directory.File("game.001")), "       d4\n      Nc6\n       d5\n      Ne5\n");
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
  input += "new\ne4\nhistory\nquit\n";
  const EngineRun run = RunEngine(directory, QUICK_REPLIES + input);
  EXPECT_EQ(run.exit_code, 0);
  const std::string tail = "    white       black\n  1  e4          Nc6       \nWhite(2): ";
  ASSERT_GE(run.output.size(), tail.size());
  EXPECT_EQ(run.output.substr(run.output.size() - tail.size()), tail);
}

TEST(GameLoopTranscript, EveryGameWithMovesGetsTheNextPairOfFiles) {
  TestDirectory directory;
  WriteWholeFile(directory.File("log.002"), "kept\n");
  // "new" before any move keeps the first pair; after moves the next free number is taken.
  const EngineRun run = RunEngine(directory, std::string(QUICK_REPLIES) + "new\ne4\nnew\nd4\nnew\nnew\nc4\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(ReadWholeFile(directory.File("game.001")), "       e4\n      Nc6\n");
  EXPECT_EQ(ReadWholeFile(directory.File("log.002")), "kept\n");
  EXPECT_EQ(ReadWholeFile(directory.File("game.003")), "       d4\n      Nc6\n");
  EXPECT_EQ(ReadWholeFile(directory.File("game.004")), "       c4\n      Nc6\n");
  EXPECT_FALSE(std::filesystem::exists(directory.File("game.005")));
}

// The engine resigns instead of moving: no move line, nothing recorded, still on move.
TEST(GameLoopTranscript, AResignationEndsTheGameWithoutAMove) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, std::string(QUICK_REPLIES) +
                                                 "resign 5 1\nsetboard qq5k/8/8/8/3K4/8/8/8 w\ngo\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(GameFromFirstPrompt(run),
            "White(1): resign after 1 consecutive moves with score < -5.\n"
            "White(1): White(1): "
            "0-1 {White resigns}\n"
            "White(1): ");
  EXPECT_EQ(ReadWholeFile(directory.File("game.001")), "");
}

// An offer made before the engine's move is answered after its search, before the move.
TEST(GameLoopTranscript, ADrawOfferIsDeclinedBeforeTheReply) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, std::string(QUICK_REPLIES) + "draw\ne4\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(GameFromFirstPrompt(run), std::string("White(1): White(1): ") + TIME_USED + "Draw declined.\n" +
                                          Reply("Black(1): Nc6") + "White(2): ");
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
  EXPECT_EQ(FromFirstPrompt(run.output), "White(1): from the console\nWhite(1): ");
}

}  // namespace
}  // namespace tolvex
