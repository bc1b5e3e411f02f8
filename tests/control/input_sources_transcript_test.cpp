// Where lines come from, through the built engine: command files that end without "exit",
// the engine's own log and game files refused as input, and analysis and pondering that
// end on input whatever standard input is.
#include <gtest/gtest.h>

#include <string>

#include "tests/control/transcript_support.h"
#include "tests/platform/engine_process.h"

namespace tolvex {
namespace {

// Console lines begin with a prompt (and a move line with the alarm): wait for a part.
std::string WaitForText(EngineProcess& engine, const std::string& text) {
  return engine.WaitForLine([&text](const std::string& line) { return line.find(text) != std::string::npos; });
}

// Each of them grows while it is read: every line read is logged, every move recorded.
TEST(InputSources, TheOpenLogAndGameFilesAreNotReadAsInput) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory,
                                  "input log.001\ntest log.001\nevtest ./log.001\ninput game.001\n"
                                  "personality load ./log.001\ninput=" + directory.File("game.001") + "\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(FromFirstPrompt(run.output),
            "White(1): ERROR!  log.001 is the log or game file being written; it is not read.\n"
            "White(1): ERROR!  log.001 is the log or game file being written; it is not read.\n"
            "White(1): ERROR!  ./log.001 is the log or game file being written; it is not read.\n"
            "White(1): ERROR!  game.001 is the log or game file being written; it is not read.\n"
            "White(1): Loading personality file ./log.001\n"
            "ERROR!  ./log.001 is the log or game file being written; it is not read.\n"
            "White(1): ERROR!  " + directory.File("game.001") +
                " is the log or game file being written; it is not read.\n"
            "White(1): ");
  EXPECT_LT(ReadWholeFile(directory.File("log.001")).size(), 2000u);
}

// A file without a last "exit" hands reading back to standard input, which goes on.
TEST(InputSources, TheEndOfACommandFileReturnsToStandardInput) {
  TestDirectory directory;
  WriteWholeFile(directory.File("settings.txt"), "sd 2\nmn 5");
  const EngineRun run = RunEngine(directory, "input settings.txt\nmn 7\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(FromFirstPrompt(run.output),
            "White(1): White(1): search depth set to 2.\n"
            "White(1): move number set to 5\n"
            "White(5): move number set to 7\n"
            "White(7): ");
}

// An analysis started from a command file goes on reading standard input when the file
// ends: its next lines still belong to the analysis.
TEST(InputSources, AnAnalysisOutlivesTheFileThatStartedIt) {
  TestDirectory directory;
  WriteWholeFile(directory.File("analyse.txt"), "sd 2\nanalyze\n");
  const EngineRun run = RunEngine(directory, "input analyse.txt\nmn 7\nexit\nmn 9\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  const std::string text = DropThinking(FromFirstPrompt(run.output));
  EXPECT_NE(text.find("analyze.White(1): mn 7\nmove number set to 7\nanalyze.White(7): exit\nanalyze complete.\n"
                      "White(7): move number set to 9\nWhite(9): "),
            std::string::npos)
      << text;
}

// Standard input on a pipe at the console: an analysis has no end of its own and must see
// its "exit"; so must a ponder search the move that ends it, and both the end of input.
TEST(InputSources, AnalysisOnAPipeEndsOnExit) {
  TestDirectory directory;
  EngineProcess engine(TOLVEX_BINARY, directory.path().string());
  ASSERT_TRUE(engine.Started());
  engine.Send("analyze");
  EXPECT_NE(WaitForText(engine, "Analyze Mode").find("type \"exit\""), std::string::npos) << engine.Transcript();
  engine.Send("exit");
  EXPECT_NE(WaitForText(engine, "analyze complete.").find("complete"), std::string::npos) << engine.Transcript();
  engine.Send("analyze");
  engine.Send("mn 3");
  EXPECT_NE(WaitForText(engine, "move number set to 3").find("3"), std::string::npos) << engine.Transcript();
  EXPECT_EQ(engine.Finish(5000), 0) << engine.Transcript();
}

TEST(InputSources, PonderingOnAPipeEndsOnTheOpponentsMoveAndOnTheEndOfInput) {
  TestDirectory directory;
  EngineProcess engine(TOLVEX_BINARY, directory.path().string());
  ASSERT_TRUE(engine.Started());
  engine.Send("st 1");
  engine.Send("e4");
  EXPECT_NE(WaitForText(engine, "[pondering]").find("White(2): "), std::string::npos) << engine.Transcript();
  engine.Send("a3");
  EXPECT_NE(WaitForText(engine, "Black(2): ").find("Black(2): "), std::string::npos) << engine.Transcript();
  EXPECT_NE(WaitForText(engine, "[pondering]").find("White(3): "), std::string::npos) << engine.Transcript();
  EXPECT_EQ(engine.Finish(5000), 0) << engine.Transcript();
}

}  // namespace
}  // namespace tolvex
