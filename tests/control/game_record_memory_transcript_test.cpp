// The game record survives files that stop taking writes: under a file size limit the log
// and the game history file fill up, and the game goes on from memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tests/control/transcript_support.h"

namespace tolvex {
namespace {

// Far more half-moves than the game history file's records can hold under the limit.
constexpr int SHUFFLE_ROUNDS = 30;
// The file size limit, in the shell's blocks of 512 or 1024 bytes.
constexpr int FILE_SIZE_BLOCKS = 1;

std::string KnightShuffleGame() {
  std::string text;
  for (int round = 0, number = 1; round < SHUFFLE_ROUNDS; ++round, number += 2)
    text += std::to_string(number) + ". Nf3 Nf6 " + std::to_string(number + 1) + ". Ng1 Ng8 ";
  return text + "*\n";
}

// The engine under `ulimit -f`; its output goes through a pipe, which the limit leaves alone.
EngineRun RunUnderFileSizeLimit(const TestDirectory& directory, const std::string& input) {
  WriteWholeFile(directory.File(".input"), input);
  const std::string command = "cd " + ShellQuote(directory.path().string()) +
                              " && ( (ulimit -f " + std::to_string(FILE_SIZE_BLOCKS) +
                              "; exec env -u TOLVEX_XBOARD -u TOLVEX_BOOK_PATH -u TOLVEX_TB_PATH -u TOLVEX_RC_PATH "
                              "TOLVEX_LOG_PATH=. " + ShellQuote(TOLVEX_BINARY) +
                              ") < .input 2>&1; echo $? > .exit ) | cat > .output";
  if (std::system(command.c_str()) != 0) return {};
  return {ReadWholeFile(directory.File(".output")), std::atoi(ReadWholeFile(directory.File(".exit")).c_str())};
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(GameRecordMemoryTranscript, AGameBeyondTheFileSizeLimitIsListedAndSavedWhole) {
  TestDirectory directory;
  WriteWholeFile(directory.File("long.pgn"), KnightShuffleGame());
  const EngineRun run = RunUnderFileSizeLimit(directory, "sd 1\nread long.pgn\nhistory\nsavegame\nNf3\nremove\nquit\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(Occurrences(run.output, "ERROR!  the game file ./game.001 cannot be written; moves are kept in memory.\n"),
            1u)
      << run.output;
  EXPECT_NE(run.output.find(" 60  Ng1         Ng8       \n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\n1. Nf3 Nf6 2. Ng1 Ng8 "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(" 60. Ng1 Ng8 *\nPGN save complete.\n"), std::string::npos) << run.output;
  // A take-back replays the records kept in memory: the engine's reply and "Nf3" go back.
  EXPECT_EQ(run.output.find("ERROR!  move"), std::string::npos) << run.output;
  const std::string ending = "White(62): NOTICE: 30 moves to next time control\nWhite(61): ";
  EXPECT_EQ(run.output.substr(run.output.size() - std::min(run.output.size(), ending.size())), ending);
}

}  // namespace
}  // namespace tolvex
