// Files that are not what they seem, through the built engine: saves to a full device keep
// the old file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "transcript_support.h"

namespace tolvex {
namespace {

// The engine in the directory with the input, its output through a pipe. prelude runs in
// the same shell first (to set a limit); the run is ended after a minute, so that a command
// waiting on a FIFO fails the test instead of hanging it.
std::string RunBounded(const TestDirectory& directory, const std::string& input, const std::string& prelude = "",
                       const std::string& environment = "") {
  WriteWholeFile(directory.File(".input"), input);
  const std::string engine = prelude + "exec timeout 60 env -u TOLVEX_XBOARD -u TOLVEX_BOOK_PATH -u TOLVEX_TB_PATH " +
                             "-u TOLVEX_RC_PATH TOLVEX_LOG_PATH=. " + environment + " " + ShellQuote(TOLVEX_BINARY) +
                             " < .input";
  const std::string command =
      "cd " + ShellQuote(directory.path().string()) + " && sh -c " + ShellQuote(engine) + " 2>&1 | cat > .output";
  EXPECT_EQ(std::system(command.c_str()), 0);
  return ReadWholeFile(directory.File(".output"));
}

// No regular file can grow: every write fails as on a full disk (the limit's signal ignored).
constexpr const char* NO_FILE_SPACE = "trap '' XFSZ; ulimit -f 0; ";

bool HasTemporaryBeside(const TestDirectory& directory) {
  for (const auto& entry : std::filesystem::directory_iterator(directory.path()))
    if (entry.path().filename().string().find(".partial") != std::string::npos) return true;
  return false;
}

TEST(SavesToAFullDevice, ReportTheFailureAndKeepTheOldFile) {
  const struct {
    const char* command;
    const char* file;    // the old file kept, or null for a device
    const char* shown;   // the name in the message
    const char* prelude;
  } cases[] = {
      {"savegame /dev/full", nullptr, "/dev/full", ""},
      {"savepos /dev/full", nullptr, "/dev/full", ""},
      {"savegame old.pgn", "old.pgn", "old.pgn", NO_FILE_SPACE},
      {"savepos old.fen", "old.fen", "old.fen", NO_FILE_SPACE},
      {"personality save old", "old.prs", "./old.prs", NO_FILE_SPACE},
  };
  for (const auto& c : cases) {
    TestDirectory directory;
    const std::string old_text = "the old file\n";
    if (c.file != nullptr) WriteWholeFile(directory.File(c.file), old_text);
    const std::string output = RunBounded(directory, std::string(c.command) + "\nquit\n", c.prelude);
    EXPECT_NE(output.find("ERROR!  unable to write " + std::string(c.shown) + ".\n"), std::string::npos)
        << c.command << "\n" << output;
    EXPECT_EQ(output.find("save complete"), std::string::npos) << c.command;
    if (c.file != nullptr) {
      EXPECT_EQ(ReadWholeFile(directory.File(c.file)), old_text) << c.command;
    }
    EXPECT_FALSE(HasTemporaryBeside(directory)) << c.command;
  }
}

// A complete save replaces the old file whole.
TEST(SavesToAFullDevice, ASaveThatSucceedsReplacesTheOldFile) {
  TestDirectory directory;
  WriteWholeFile(directory.File("old.fen"), "the old file, longer than the new one\n");
  RunBounded(directory, "savepos old.fen\nquit\n");
  EXPECT_EQ(ReadWholeFile(directory.File("old.fen")),
            "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq\nexit\n");
  EXPECT_FALSE(HasTemporaryBeside(directory));
}

}  // namespace
}  // namespace tolvex
