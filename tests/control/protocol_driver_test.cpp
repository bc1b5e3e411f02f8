// The engine driven as a graphical interface drives it: each line is sent only after the
// answer to the one before has arrived, so no line races a search.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/control/transcript_support.h"
#include "tests/platform/engine_process.h"

namespace tolvex {
namespace {

// "stat01: <time> <nodes> <depth> <left> <total>"; the total of root moves is returned, -1
// for a line of another form.
int StatusTotal(const std::string& line) {
  static const std::regex form("stat01: ([0-9]+) ([0-9]+) ([0-9]+) ([0-9]+) ([0-9]+)");
  std::smatch parts;
  if (!std::regex_match(line, parts, form)) return -1;
  if (std::stoi(parts[4]) > std::stoi(parts[5])) return -1;
  return std::stoi(parts[5]);
}

class ProtocolDriver : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine_.Started());
    engine_.Send("xboard");
    engine_.Send("protover 2");
    ASSERT_EQ(engine_.WaitForPrefix("feature done=1"), "feature done=1");
  }
  // Asks for the status of the running search and returns its root move total.
  int Status() {
    engine_.Send(".");
    return StatusTotal(engine_.WaitForPrefix("stat01:"));
  }
  TestDirectory directory_;
  EngineProcess engine_{TOLVEX_BINARY, directory_.path().string()};
};

TEST_F(ProtocolDriver, AnalyzeModeAnswersStatusAndPingAndFollowsTheGame) {
  engine_.Send("analyze");
  ASSERT_EQ(engine_.WaitForPrefix("Analyze Mode:"), "Analyze Mode: type \"exit\" to terminate.");
  EXPECT_EQ(Status(), 20);
  engine_.Send("ping 3");
  EXPECT_EQ(engine_.WaitForPrefix("pong"), "pong 3");
  engine_.Send("e2e4");
  EXPECT_EQ(Status(), 20);
  engine_.Send("e7e5");
  EXPECT_EQ(Status(), 29);
  // Back to black's first move, then past the start, which stops at white's first move.
  engine_.Send("back");
  EXPECT_EQ(Status(), 20);
  engine_.Send("back 5");
  EXPECT_EQ(Status(), 20);
  engine_.Send("e2e4");
  engine_.Send("zzz");
  EXPECT_EQ(engine_.WaitForPrefix("illegal move:"), "illegal move: zzz");
  EXPECT_EQ(Status(), 20);
  // A command that needs an idle engine stops the search, runs, and the analysis goes on.
  engine_.Send("setboard 8/8/8/8/8/8/8/K6k w - -");
  EXPECT_EQ(Status(), 3);
  engine_.Send("exit");
  EXPECT_EQ(engine_.WaitForPrefix("analyze complete."), "analyze complete.");
  // Idle again: the game loop answers the ping.
  engine_.Send("ping 4");
  EXPECT_EQ(engine_.WaitForPrefix("pong"), "pong 4");
  engine_.Send("quit");
  EXPECT_EQ(engine_.Finish(), 0) << engine_.Transcript();
  // Moves entered while analysing went into the game history file.
  EXPECT_EQ(ReadWholeFile(directory_.File("game.001")).substr(0, 20), "       e4\n       e5\n");
}

TEST_F(ProtocolDriver, TheEndOfInputEndsAnalysis) {
  engine_.Send("analyze");
  ASSERT_EQ(engine_.WaitForPrefix("Analyze Mode:"), "Analyze Mode: type \"exit\" to terminate.");
  EXPECT_EQ(engine_.Finish(), 0) << engine_.Transcript();
  EXPECT_NE(engine_.Transcript().find("analyze complete.\n"), std::string::npos);
}

}  // namespace
}  // namespace tolvex
