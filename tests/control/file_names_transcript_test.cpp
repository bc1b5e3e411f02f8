// File names as commands take them, through the built engine: a name is read whole, '/'
// included, and the default personality file is looked for where it is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "transcript_support.h"

namespace tolvex {
namespace {

TEST(FileNameWords, ANameWithAFolderIsReadWhole) {
  const struct {
    const char* command;
    const char* written;  // the file it must write, or null for a command that reads
    const char* said;     // a line the output must hold, or null
  } cases[] = {
      {"savegame sub/game.pgn", "sub/game.pgn", "PGN save complete.\n"},
      {"savepos sub/position", "sub/position", "FEN save complete.\n"},
      {"personality save sub/mine", "sub/mine.prs", "saving personality to file \"sub/mine.prs\"\n"},
      {"evaluation save sub/terms", "sub/terms.prs", "saving to file \"sub/terms.prs\"\n"},
      {"log +1 sub/tail", "sub/tail", nullptr},
      {"input sub/lines", nullptr, "search depth set to 7.\n"},
      {"personality load sub/lines", nullptr, "search depth set to 7.\n"},
      {"list SP +someone personality sub/lines.prs\nlist SP", nullptr, "someone  personality=./sub/lines.prs\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    TestDirectory directory;
    std::filesystem::create_directory(directory.File("sub"));
    WriteWholeFile(directory.File("sub/lines"), "sd 7\n");
    WriteWholeFile(directory.File("sub/lines.prs"), "sd 7\n");
    const EngineRun run = RunEngine(directory, std::string(c.command) + "\nquit\n");
    EXPECT_EQ(run.exit_code, 0);
    if (c.written != nullptr) {
      EXPECT_TRUE(std::filesystem::is_regular_file(directory.File(c.written))) << run.output;
    }
    if (c.said != nullptr) {
      EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    }
    EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << run.output;
  }
}

// The default personality is "tolvex.prs" of the personality folder; without one start-up
// says nothing of it.
TEST(FileNameWords, TheDefaultPersonalityComesFromThePersonalityFolder) {
  const struct {
    const char* what;
    const char* file;
    const char* said;
  } cases[] = {
      {"in the folder", "pers/tolvex.prs",
       "using default personality file \"tolvex.prs\"\nLoading personality file pers/tolvex.prs\n"
       "search depth set to 9.\nWhite(1): "},
      {"only in the current directory", "tolvex.prs", "White(1): "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestDirectory directory;
    std::filesystem::create_directory(directory.File("pers"));
    WriteWholeFile(directory.File(c.file), "sd 9\n");
    const EngineRun run = RunEngine(directory, "quit\n", {"perspath=pers"});
    const auto banner_end = run.output.find("cpus)\n\n");
    ASSERT_NE(banner_end, std::string::npos) << run.output;
    EXPECT_EQ(run.output.substr(banner_end + 7), c.said);
  }
}

}  // namespace
}  // namespace tolvex
