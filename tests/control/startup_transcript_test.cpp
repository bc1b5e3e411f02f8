// Start-up through the built engine: arguments, the rc file, book files and the numbered game files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "transcript_support.h"

namespace tolvex {
namespace {

std::string Transcript(const EngineRun& run) { return MaskNuma(MaskTimes(run.output)); }

TEST(StartupTranscript, ConsoleStartAndQuit) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, "quit\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(Transcript(run), NumaLines() + NO_BOOK_LINES + BANNER + "White(1): ");
  // The first pair of files is numbered 1; the log holds the banner and the line typed.
  EXPECT_EQ(ReadWholeFile(directory.File("log.001")), std::string(BANNER) + "White(1): quit\n");
  EXPECT_TRUE(std::filesystem::exists(directory.File("game.001")));
  EXPECT_EQ(std::filesystem::file_size(directory.File("game.001")), 0u);
}

TEST(StartupTranscript, EndOfInputEndsTheProgram) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, "");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(Transcript(run), NumaLines() + NO_BOOK_LINES + BANNER + "White(1): ");
}

TEST(StartupTranscript, UnknownCommandLineWords) {
  TestDirectory directory;
  // "c" is never run; a word that names a path but is no directory command waits for the
  // second pass like any other.
  const EngineRun run = RunEngine(directory, "quit\n", {"c", "zzz", "zzzpath"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(Transcript(run), NumaLines() + NO_BOOK_LINES +
                                 "ERROR \"zzz\" is unknown command-line option\n"
                                 "ERROR \"zzzpath\" is unknown command-line option\n" +
                                 BANNER + "White(1): ");
}

// Directory commands and "log" with a number run before the files are opened, and only
// then; a word that only names a path or a log file runs once, after start-up.
TEST(StartupTranscript, PathAndLogWordsRunBeforeStartup) {
  TestDirectory directory;
  std::filesystem::create_directory(directory.path() / "logs");
  const EngineRun run = RunEngine(directory, "quit\n",
                                  {"savegame x.log", "logpath=" + directory.File("logs"), "log 5", "zzzpath"});
  EXPECT_EQ(run.exit_code, 0);
  // The log number and directory were set before the first files were opened.
  EXPECT_EQ(Transcript(run), NumaLines() + NO_BOOK_LINES + "PGN save complete.\n" +
                                 "ERROR \"zzzpath\" is unknown command-line option\n" + BANNER + "White(1): ");
  EXPECT_TRUE(std::filesystem::exists(directory.File("logs/log.005")));
  EXPECT_TRUE(std::filesystem::exists(directory.File("logs/game.005")));
  EXPECT_NE(ReadWholeFile(directory.File("x.log")).find("[Result \"*\"]\n\n*\n"), std::string::npos);
}

// A directory word works in every form that the keyword table takes for it, from the
// command line and from the rc file; a form it does not take is no directory word.
TEST(StartupTranscript, ShortenedDirectoryWordsWorkAsTheWholeWord) {
  const std::string books_lines =
      "unable to open book file [books/book.bin].\n"
      "book is disabled\n"
      "unable to open book file [books/books.bin].\n";
  const struct {
    std::vector<std::string> arguments;
    const char* rc_lines;
    std::string said;  // after the NUMA lines, up to the banner
    const char* log_folder;
  } cases[] = {
      {{"logpa=logs"}, "", NO_BOOK_LINES, "logs"},
      {{"logp=logs", "bookp=books"}, "", books_lines, "logs"},
      {{}, "logp=logs\nboo books\n", books_lines, "logs"},
      {{"bookpth=books"}, "", std::string(NO_BOOK_LINES) + "ERROR \"bookpth=books\" is unknown command-line option\n",
       "."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? c.rc_lines : c.arguments.back());
    TestDirectory directory;
    std::filesystem::create_directory(directory.File("logs"));
    std::filesystem::create_directory(directory.File("books"));
    WriteWholeFile(directory.File("tolvex.rc"), c.rc_lines);
    const EngineRun run = RunEngine(directory, "quit\n", c.arguments, {{"TOLVEX_LOG_PATH", "."}, {"TOLVEX_RC_PATH", "."}});
    EXPECT_EQ(Transcript(run), NumaLines() + c.said + BANNER + "White(1): ");
    EXPECT_TRUE(std::filesystem::exists(directory.path() / c.log_folder / "log.001"));
    EXPECT_TRUE(std::filesystem::exists(directory.path() / c.log_folder / "game.001"));
  }
}

// A word that opens files runs once, after start-up has opened its own pair: "log on"
// makes the second pair only.
TEST(StartupTranscript, ACommandLineWordThatOpensFilesRunsOnce) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, "quit\n", {"log on"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(std::filesystem::exists(directory.File("log.001")));
  EXPECT_TRUE(std::filesystem::exists(directory.File("log.002")));
  EXPECT_FALSE(std::filesystem::exists(directory.File("log.003")));
  EXPECT_FALSE(std::filesystem::exists(directory.File("game.003")));
}

// A log folder that cannot take the files is refused at start-up and the one set before
// kept; one named after start-up changes nothing, so the next game's files still open.
TEST(StartupTranscript, ALogFolderThatCannotTakeTheFilesIsRefused) {
  TestDirectory directory;
  const EngineRun refused = RunEngine(directory, "quit\n", {"logpath=/nonexistent/dir"});
  EXPECT_EQ(refused.exit_code, 0);
  EXPECT_NE(refused.output.find("ERROR!  /nonexistent/dir is not a folder that can be written; logpath stays " +
                                directory.path().string() + ".\n"),
            std::string::npos)
      << refused.output;
  EXPECT_TRUE(std::filesystem::exists(directory.File("log.001")));
  const EngineRun late = RunEngine(directory, "sd 2\nlogpath /nonexistent/dir\ne4\nnew\nsavepos\nquit\n");
  EXPECT_EQ(late.exit_code, 0) << late.output;
  EXPECT_NE(late.output.find("ERROR -- this must be used on command line only\n"), std::string::npos);
  EXPECT_EQ(late.output.find("unable to open game history file"), std::string::npos) << late.output;
  EXPECT_NE(late.output.find("setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq\n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(directory.File("log.003")));
}

TEST(StartupTranscript, XboardEnvironmentAnnouncesFeaturesFirst) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, "quit\n", {}, {{"TOLVEX_XBOARD", "1"}});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(Transcript(run), NumaLines() + "feature done=0\n" + NO_BOOK_LINES + BANNER + "White(1): ");
}

TEST(StartupTranscript, XboardFirstArgumentAnnouncesFeaturesAndRunsAsACommand) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, "quit\n", {"xboard"});
  EXPECT_EQ(run.exit_code, 0);
  // The word also runs as the "xboard" command in the second pass, which masks the banner
  // and the prompts.
  const std::string greeting =
      "\ntellicsnoalias set 1 Tolvex v21.6 RV (1 cpus)\n"
      "tellicsnoalias kibitz Hello from Tolvex v21.6 RV! (1 cpus)\n";
  EXPECT_EQ(Transcript(run), NumaLines() + "feature done=0\n" + NO_BOOK_LINES + greeting);
  // "xboard" later than the first word announces nothing at start-up.
  const EngineRun later = RunEngine(directory, "quit\n", {"zzz", "xboard"});
  EXPECT_EQ(Transcript(later), NumaLines() + NO_BOOK_LINES + "ERROR \"zzz\" is unknown command-line option\n" +
                                   greeting);
}

TEST(StartupTranscript, RcFileRunsInTwoPasses) {
  TestDirectory directory;
  std::filesystem::create_directory(directory.path() / "rc");
  std::filesystem::create_directory(directory.path() / "logs");
  // The "logpath" line runs before the files are opened although it stands last; the other
  // lines run afterwards, the unknown one is reported, and "exit" ends the file.
  WriteWholeFile(directory.File("rc/tolvex.rc"), "zzz\nmn 5\nexit\nmn 9\nlogpath " + directory.File("logs") + "\n");
  const EngineRun run = RunEngine(directory, "quit\n", {}, {{"TOLVEX_RC_PATH", directory.File("rc")}});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(std::filesystem::exists(directory.File("logs/log.001")));
  EXPECT_EQ(Transcript(run), NumaLines() + NO_BOOK_LINES +
                                 "ERROR \"zzz\" is unknown rc-file option\n"
                                 "move number set to 5\n"
                                 "\n" +
                                 BANNER + "White(5): ");
}

TEST(StartupTranscript, RcFileWhoseLastLineHasNoNewline) {
  TestDirectory directory;
  WriteWholeFile(directory.File("tolvex.rc"), "mn 3\nmn 4");
  const EngineRun run = RunEngine(directory, "mn 7\nquit\n", {}, {{"TOLVEX_RC_PATH", directory.path().string()}});
  EXPECT_EQ(run.exit_code, 0);
  // The unterminated last line is a line of its own, and the console is read afterwards.
  EXPECT_EQ(Transcript(run), NumaLines() + NO_BOOK_LINES + "move number set to 3\nmove number set to 4\n" + BANNER +
                                 "White(4): move number set to 7\nWhite(7): ");
}

// A personality file in the current directory is loaded last.
TEST(StartupTranscript, DefaultPersonalityFile) {
  TestDirectory directory;
  WriteWholeFile(directory.File("tolvex.prs"), "# nothing\n");
  const EngineRun run = RunEngine(directory, "quit\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(Transcript(run), NumaLines() + NO_BOOK_LINES + BANNER +
                                 "using default personality file \"tolvex.prs\"\n"
                                 "Loading personality file ./tolvex.prs\n"
                                 "White(1): ");
}

TEST(StartupTranscript, ExistingLogFilesAreNeverReused) {
  TestDirectory directory;
  WriteWholeFile(directory.File("log.001"), "old log\n");
  WriteWholeFile(directory.File("game.002"), "old game\n");
  const EngineRun run = RunEngine(directory, "quit\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(ReadWholeFile(directory.File("log.001")), "old log\n");
  EXPECT_EQ(ReadWholeFile(directory.File("game.002")), "old game\n");
  EXPECT_FALSE(std::filesystem::exists(directory.File("log.002")));
  EXPECT_FALSE(std::filesystem::exists(directory.File("game.001")));
  EXPECT_EQ(ReadWholeFile(directory.File("log.003")), std::string(BANNER) + "White(1): quit\n");
  EXPECT_TRUE(std::filesystem::exists(directory.File("game.003")));
}

// A folder full of earlier games does not stop the engine: the numbers go on past 999.
TEST(StartupTranscript, ANineHundredAndNinetyNineGameFolderGoesOnToTheNextNumber) {
  TestDirectory directory;
  for (int n = 1; n <= 999; ++n) {
    char name[16];
    std::snprintf(name, sizeof(name), "game.%03d", n);
    WriteWholeFile(directory.File(name), "");
  }
  const EngineRun run = RunEngine(directory, "quit\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(ReadWholeFile(directory.File("log.1000")), std::string(BANNER) + "White(1): quit\n");
  EXPECT_TRUE(std::filesystem::exists(directory.File("game.1000")));
}

// Engines started together in one folder each claim a pair of their own; none gives up.
TEST(StartupTranscript, EnginesStartedTogetherInOneFolderTakeDifferentNumbers) {
  constexpr int ENGINES = 8;
  TestDirectory directory;
  WriteWholeFile(directory.File(".input"), "quit\n");
  std::string command = "cd ";
  command.append(ShellQuote(directory.path().string())).append(" && for i in");
  for (int i = 1; i <= ENGINES; ++i) command.append(" ").append(std::to_string(i));
  command.append("; do (env -u TOLVEX_XBOARD -u TOLVEX_BOOK_PATH -u TOLVEX_TB_PATH -u TOLVEX_RC_PATH TOLVEX_LOG_PATH=. ")
      .append(ShellQuote(TOLVEX_BINARY))
      .append(" < .input > .output.$i 2>&1; echo $? > .exit.$i) & done; wait");
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (int i = 1; i <= ENGINES; ++i) {
    const std::string number = std::to_string(i);
    EXPECT_EQ(ReadWholeFile(directory.File(".exit." + number)), "0\n") << ReadWholeFile(directory.File(".output." + number));
    char name[16];
    std::snprintf(name, sizeof(name), "game.%03d", i);
    EXPECT_TRUE(std::filesystem::exists(directory.File(name))) << name;
    std::snprintf(name, sizeof(name), "log.%03d", i);
    EXPECT_EQ(ReadWholeFile(directory.File(name)), std::string(BANNER) + "White(1): quit\n") << name;
  }
}

TEST(StartupTranscript, UnopenableGameHistoryFileEndsWithExitCodeOne) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, "quit\n", {}, {{"TOLVEX_LOG_PATH", directory.File("missing")}});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(Transcript(run), NumaLines() + NO_BOOK_LINES + "ERROR, unable to open game history file, exiting\n");
}

TEST(StartupTranscript, UnreadableInputEndsWithExitCodeOne) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, "", {}, {}, "< /");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(Transcript(run), NumaLines() + NO_BOOK_LINES + BANNER +
                                 "White(1): ERROR!  input I/O stream is unreadable, exiting.\n");
}

TEST(StartupTranscript, BookFilesAndTheirVersion) {
  const struct {
    const char* version;  // last four bytes of book.bin, least significant first
    bool books;
    bool computer;
    std::string lines;
  } cases[] = {
      {"\x11\x00\x14\x00", true, false, ""},
      {"\x06\x00\x15\x00", false, true,
       "unable to open book file [./books.bin].\nfound computer opening book file [./bookc.bin].\n"},
      {"\x10\x00\x14\x00", true, false, "\nERROR!  book.bin not made by version 20.17 or later\n"},
      {"\xff\xff\x13\x00", true, false, "\nERROR!  book.bin not made by version 20.17 or later\n"},
      {"\x00\x00\x00\x01", false, false, "unable to open book file [./books.bin].\n"},
  };
  for (const auto& c : cases) {
    TestDirectory directory;
    WriteWholeFile(directory.File("book.bin"), std::string(16, '\0') + std::string(c.version, 4));
    if (c.books) WriteWholeFile(directory.File("books.bin"), "x");
    if (c.computer) WriteWholeFile(directory.File("bookc.bin"), "x");
    const EngineRun run = RunEngine(directory, "quit\n");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(Transcript(run), NumaLines() + c.lines + BANNER + "White(1): ") << c.lines;
  }
  // A read-only "book.bin" serves moves but learns nothing; a file too short for a
  // version word is refused.
  TestDirectory directory;
  WriteWholeFile(directory.File("book.bin"), "ab");
  std::filesystem::permissions(directory.File("book.bin"), std::filesystem::perms::owner_read);
  const EngineRun run = RunEngine(directory, "quit\n");
  std::FILE* probe = std::fopen(directory.File("book.bin").c_str(), "rb+");  // root writes anyway
  const bool writable_anyway = probe != nullptr;
  if (probe) std::fclose(probe);
  const std::string write_lines =
      writable_anyway ? "" : "unable to open book file [./book.bin] for \"write\".\nlearning is disabled\n";
  EXPECT_EQ(Transcript(run), NumaLines() + write_lines + "unable to open book file [./books.bin].\n" +
                                 "\nERROR!  book.bin not made by version 20.17 or later\n" + BANNER + "White(1): ");
}

}  // namespace
}  // namespace tolvex
