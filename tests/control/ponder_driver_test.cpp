// Pondering and analysis under a graphical interface: lines that arrive while the engine
// thinks on the opponent's time, sent one at a time after the answer to the one before.
#include <gtest/gtest.h>

#include <string>

#include "tests/control/transcript_support.h"
#include "tests/platform/engine_process.h"

namespace tolvex {
namespace {

bool IsThinkingLine(const std::string& line) { return !line.empty() && line[0] == '\t'; }

class PonderDriver : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine_.Started());
    engine_.Send("xboard");
    engine_.Send("protover 2");
    ASSERT_EQ(engine_.WaitForPrefix("feature done=1"), "feature done=1");
  }
  std::string Ping(int number) {
    engine_.Send("ping " + std::to_string(number));
    return engine_.WaitForPrefix("pong");
  }
  // Plays e4 against the engine under limit; its "move ..." and the "Hint: ..." it ponders on.
  struct PonderStart {
    std::string reply;
    std::string hint;
  };
  PonderStart PonderAfterE4(const std::string& limit) {
    engine_.Send("new");
    engine_.Send("hard");
    engine_.Send("post");
    engine_.Send(limit);
    engine_.Send("e2e4");
    PonderStart start{engine_.WaitForPrefix("move "), ""};
    EXPECT_EQ(start.reply.rfind("move ", 0), 0u) << engine_.Transcript();
    start.hint = engine_.WaitForPrefix("Hint: ");
    EXPECT_EQ(start.hint.rfind("Hint: ", 0), 0u) << engine_.Transcript();
    return start;
  }
  TestDirectory directory_;
  EngineProcess engine_{TOLVEX_BINARY, directory_.path().string()};
};

TEST_F(PonderDriver, ForceAfterThePredictedMoveKeepsThatMove) {
  const auto [reply, hint] = PonderAfterE4("st 2");
  ASSERT_FALSE(HasFailure());
  // The predicted move turns the ponder search into the engine's own; "force" then stops
  // it before a move is sent, and the game must still hold the opponent's move.
  engine_.Send(hint.substr(6));
  engine_.Send("force");
  EXPECT_EQ(Ping(1), "pong 1");
  const std::string after_hit = engine_.Transcript().substr(engine_.Transcript().find(hint));
  EXPECT_EQ(after_hit.find("\nmove "), std::string::npos) << after_hit;
  EXPECT_EQ(ReadWholeFile(directory_.File("game.001")),
            GameRecordLine("e4") + GameRecordLine(reply.substr(5)) + GameRecordLine(hint.substr(6)));
  engine_.Send("quit");
  EXPECT_EQ(engine_.Finish(), 0) << engine_.Transcript();
}

TEST_F(PonderDriver, AMoveThatWasNotPredictedIsPlayedAndAnswered) {
  const auto [reply, hint] = PonderAfterE4("sd 4");
  ASSERT_FALSE(HasFailure());
  const std::string other = hint == "Hint: a3" ? "h3" : "a3";
  engine_.Send(other);
  const std::string answer = engine_.WaitForPrefix("move ");
  ASSERT_EQ(answer.rfind("move ", 0), 0u) << engine_.Transcript();
  engine_.Send("force");
  EXPECT_EQ(Ping(2), "pong 2");
  EXPECT_EQ(ReadWholeFile(directory_.File("game.001")), GameRecordLine("e4") + GameRecordLine(reply.substr(5)) +
                                                           GameRecordLine(other) + GameRecordLine(answer.substr(5)));
  engine_.Send("quit");
  EXPECT_EQ(engine_.Finish(), 0) << engine_.Transcript();
}

// Moves given in force mode, the predicted one among them, are answered by no search of the
// engine's: the predicted reply and the line behind it are forgotten, and the next pondering
// starts from the position the moves reached.
TEST_F(PonderDriver, MovesInForceModeLeaveNoStalePredictedMove) {
  const auto [reply, hint] = PonderAfterE4("sd 4");
  ASSERT_FALSE(HasFailure());
  engine_.Send("force");
  engine_.Send(hint.substr(6));
  engine_.Send(reply.rfind("move h", 0) == 0 ? "a6" : "h6");
  engine_.Send("playother");
  const std::string next_hint = engine_.WaitForPrefix("Hint: ");
  EXPECT_EQ(next_hint.rfind("Hint: ", 0), 0u) << engine_.Transcript();
  engine_.Send("force");
  engine_.Send("ping 1");
  EXPECT_EQ(engine_.WaitForPrefix("pong"), "pong 1") << engine_.Transcript();
  const std::string after_force = engine_.Transcript().substr(engine_.Transcript().find(hint));
  EXPECT_EQ(after_force.find("ERROR"), std::string::npos) << after_force;
  engine_.Send("quit");
  EXPECT_EQ(engine_.Finish(), 0) << engine_.Transcript();
}

TEST_F(PonderDriver, PingIsAnsweredWhenTheAnalysisHasEndedByItself) {
  // A mate in one at depth 3: the analysis search ends long before the ping arrives.
  engine_.Send("setboard 7k/8/6K1/8/8/8/8/R7 w - -");
  engine_.Send("post");
  engine_.Send("noise 0");
  engine_.Send("sd 3");
  engine_.Send("analyze");
  ASSERT_EQ(engine_.WaitForPrefix("Analyze Mode:"), "Analyze Mode: type \"exit\" to terminate.");
  ASSERT_TRUE(IsThinkingLine(engine_.WaitForLine(IsThinkingLine))) << engine_.Transcript();
  EXPECT_EQ(Ping(5), "pong 5");
  engine_.Send("exit");
  EXPECT_EQ(engine_.WaitForPrefix("analyze complete."), "analyze complete.");
  EXPECT_EQ(Ping(6), "pong 6");
  engine_.Send("quit");
  EXPECT_EQ(engine_.Finish(), 0) << engine_.Transcript();
}

}  // namespace
}  // namespace tolvex
