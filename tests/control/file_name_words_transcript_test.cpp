// File names as commands take them, through the built engine: a name is read whole, '/'
// included, and a file that cannot be opened is named with the reason.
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    TestDirectory directory;
    std::filesystem::create_directory(directory.File("sub"));
    WriteWholeFile(directory.File("sub/lines"), "sd 7\n");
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

}  // namespace
}  // namespace tolvex
