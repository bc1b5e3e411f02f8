// Files that are not what they seem, through the built engine: saves to a full device keep
// the old file, and commands that read files refuse FIFOs, directories, files already being
// read and files that cannot be opened, each with its reason.
#include <gtest/gtest.h>

#include <sys/stat.h>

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
      {"evaluation save old", "old.prs", "old.prs", NO_FILE_SPACE},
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

// A save to a FIFO that nobody reads is refused at once instead of waiting for a reader.
TEST(SavesToAFullDevice, AFifoWithoutAReaderIsRefusedAtOnce) {
  const struct {
    const char* command;
    const char* fifo;
    const char* said;
  } cases[] = {
      {"savegame fifo", "fifo", "White(1): unable to open fifo for write.\n"},
      {"savepos fifo", "fifo", "White(1): unable to open fifo for write.\n"},
      {"personality save fifo", "fifo.prs", "White(1): ERROR.  Unable to open personality file fifo for writing\n"},
      {"log +3 fifo", "fifo", "White(1): "},
  };
  for (const auto& c : cases) {
    TestDirectory directory;
    ASSERT_EQ(mkfifo(directory.File(c.fifo).c_str(), 0600), 0);
    EXPECT_EQ(FromFirstPrompt(RunBounded(directory, std::string(c.command) + "\nquit\n")),
              std::string(c.said) + "White(1): ")
        << c.command;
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

// Each command that reads a file, given a FIFO without a writer, a directory or a name that
// cannot be opened: refused at once with the reason, never waiting.
TEST(CommandsThatReadFiles, OpenOnlyRegularFilesAndSayWhy) {
  TestDirectory directory;
  ASSERT_EQ(mkfifo(directory.File("fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(directory.File("dir"));
  std::filesystem::create_symlink("loop", directory.File("loop"));
  const std::string not_regular = "ERROR!  fifo is not a regular file.\n";
  const std::string unopenable = "ERROR!  unable to open loop: Too many levels of symbolic links.\n";
  const struct {
    std::string command, said;
  } cases[] = {
      {"read fifo", not_regular},
      {"reada dir", "ERROR!  dir is not a regular file.\n"},
      {"load fifo title", not_regular},
      {"input fifo", not_regular},
      {"input dir", "ERROR!  dir is not a regular file.\n"},
      {"test fifo", not_regular},
      {"evtest fifo", not_regular},
      {"book create fifo 30", not_regular},
      {"annotate fifo w 1-999 1 1", not_regular},
      {"personality load fifo", "Loading personality file ./fifo\nERROR!  ./fifo is not a regular file.\n"},
      {"read loop", unopenable},
      {"input loop", unopenable},
      {"book create loop 30", unopenable},
  };
  for (const auto& c : cases) {
    const std::string output = FromFirstPrompt(RunBounded(directory, c.command + "\nquit\n"));
    EXPECT_EQ(output, "White(1): " + c.said + "White(1): ") << c.command;
  }
}

// The files that the engine finds by their own names (the help file, the books, the
// tablebases) are passed over when they are FIFOs, as when they are missing.
TEST(CommandsThatReadFiles, FilesFoundByTheirOwnNamesAreNeverWaitedFor) {
  const struct {
    const char* fifo;
    const char* command;
    const char* said;
  } cases[] = {
      {"tolvex.hlp", "help", "White(1): ERROR!  tolvex.hlp is not a regular file.\nWhite(1): "},
      {"book.bin", "mn 3", "White(1): move number set to 3\n"},
      {"books.bin", "mn 3", "White(1): move number set to 3\n"},
      {"bookc.bin", "mn 3", "White(1): move number set to 3\n"},
      {"TB/kqk.nbw", "egtb", "using tbpath=./TB\n0 piece tablebase files found\n"},
  };
  for (const auto& c : cases) {
    TestDirectory directory;
    std::filesystem::create_directory(directory.File("TB"));
    ASSERT_EQ(mkfifo(directory.File(c.fifo).c_str(), 0600), 0);
    const std::string output = RunBounded(directory, std::string(c.command) + "\nbook off\nbook on\nquit\n");
    EXPECT_NE(output.find(c.said), std::string::npos) << c.fifo << "\n" << output;
  }
}

TEST(CommandsThatReadFiles, ANonRegularRcFileIsSkippedWithItsReason) {
  TestDirectory directory;
  std::filesystem::create_directories(directory.File("rc/tolvex.rc"));
  const std::string output = RunBounded(directory, "mn 3\nquit\n", "", "TOLVEX_RC_PATH=rc");
  EXPECT_NE(output.find("ERROR!  rc/tolvex.rc is not a regular file.\n"), std::string::npos) << output;
  EXPECT_EQ(output.find("is not a regular file", output.find("regular file") + 1), std::string::npos) << output;
  EXPECT_NE(output.find("White(1): move number set to 3\n"), std::string::npos) << output;
}

// A command file that inputs itself, directly or from a personality file, is refused at
// each "input" line while it is being read, so its lines run once.
TEST(CommandsThatReadFiles, AFileAlreadyBeingReadIsNotInputAgain) {
  TestDirectory directory;
  WriteWholeFile(directory.File("self.txt"), "input self.txt\ninput ./self.txt\ninput self.txt\n");
  const std::string refused = "ERROR!  self.txt is already being read.\n";
  const std::string refused_by_path = "ERROR!  ./self.txt is already being read.\n";
  EXPECT_EQ(FromFirstPrompt(RunBounded(directory, "input self.txt\nmn 4\nquit\n")),
            "White(1): White(1): " + refused + "White(1): " + refused_by_path + "White(1): " + refused +
                "White(1): move number set to 4\nWhite(4): ");
  // The first "input" of the personality file opens it; the rest, and every line read from
  // it afterwards, are refused.
  EXPECT_EQ(FromFirstPrompt(RunBounded(directory, "personality load self.txt\nquit\n")),
            "White(1): Loading personality file ./self.txt\n" + refused_by_path + refused + "White(1): " + refused +
                "White(1): " + refused_by_path + "White(1): " + refused + "White(1): ");
}

}  // namespace
}  // namespace tolvex
