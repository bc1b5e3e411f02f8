#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

TEST(StartupTranscript, LogDirectoryFromTheCommandLine) {
  TestDirectory directory;
  std::filesystem::create_directory(directory.path() / "logs");
  const EngineRun run =
      RunEngine(directory, "quit\n", {"logpath=" + directory.File("logs")}, {{"TOLVEX_LOG_PATH", "/nonexistent"}});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(Transcript(run), NumaLines() + NO_BOOK_LINES + BANNER + "White(1): ");
  EXPECT_TRUE(std::filesystem::exists(directory.File("logs/log.001")));
  EXPECT_TRUE(std::filesystem::exists(directory.File("logs/game.001")));
}

TEST(StartupTranscript, XboardEnvironmentAnnouncesFeaturesFirst) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, "quit\n", {}, {{"TOLVEX_XBOARD", "1"}});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(Transcript(run), NumaLines() + "feature done=0\n" + NO_BOOK_LINES + BANNER + "White(1): ");
}

TEST(StartupTranscript, XboardFirstArgumentAnnouncesFeaturesAndEntersXboardMode) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, "quit\n", {"xboard"});
  EXPECT_EQ(run.exit_code, 0);
  // The word also runs as the "xboard" command: general messages and prompts are gone.
  EXPECT_EQ(Transcript(run), NumaLines() + "feature done=0\n" + NO_BOOK_LINES +
                                 "\ntellicsnoalias set 1 Tolvex v21.6 RV (1 cpus)\n"
                                 "tellicsnoalias kibitz Hello from Tolvex v21.6 RV! (1 cpus)\n");
  // "xboard" later than the first word announces nothing at start-up.
  const EngineRun later = RunEngine(directory, "quit\n", {"zzz", "xboard"});
  EXPECT_EQ(Transcript(later).rfind(NumaLines(), 0), 0u);
}

TEST(StartupTranscript, RcFileRunsInTwoPasses) {
  TestDirectory directory;
  std::filesystem::create_directory(directory.path() / "rc");
  std::filesystem::create_directory(directory.path() / "logs");
  // The "logpath" line runs before the files are opened although it stands last; the
  // unknown line is reported in the second pass; "exit" ends the file.
  WriteWholeFile(directory.File("rc/tolvex.rc"), "zzz\necho from rc\nexit\nyyy\nlogpath " +
                                                     directory.File("logs") + "\n");
  const EngineRun run = RunEngine(directory, "quit\n", {}, {{"TOLVEX_RC_PATH", directory.File("rc")}});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(Transcript(run), NumaLines() + NO_BOOK_LINES +
                                 "ERROR \"zzz\" is unknown rc-file option\n"
                                 "from rc\n"
                                 "\n" +
                                 BANNER + "White(1): ");
  EXPECT_TRUE(std::filesystem::exists(directory.File("logs/log.001")));
  EXPECT_FALSE(std::filesystem::exists(directory.File("log.001")));
}

TEST(StartupTranscript, RcFileWhoseLastLineHasNoNewline) {
  TestDirectory directory;
  WriteWholeFile(directory.File("tolvex.rc"), "echo one\necho two");
  const EngineRun run = RunEngine(directory, "quit\n", {}, {{"TOLVEX_RC_PATH", directory.path().string()}});
  EXPECT_EQ(run.exit_code, 0);
  // The unterminated last line is a line of its own, and the console is read afterwards.
  EXPECT_EQ(Transcript(run), NumaLines() + NO_BOOK_LINES + "one\ntwo\n" + BANNER + "White(1): ");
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
