// Lines typed while the engine searches, through the built engine: the move number they
// see and show, analyze mode's own words, and the commands that end a ponder search.
#include <gtest/gtest.h>

#include <string>

#include "tests/control/transcript_support.h"
#include "tests/platform/engine_process.h"

namespace tolvex {
namespace {

// Under an interface the engine plays white's first move and ponders on black's reply. A
// depth limit would end the ponder search by itself; a time limit holds only for its move.
class PonderingOnBlacksReply : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine_.Started());
    for (const char* line : {"xboard", "protover 2", "new", "hard", "post", "st 0.2", "go"}) engine_.Send(line);
    engine_move_ = engine_.WaitForPrefix("move ");
    ASSERT_EQ(engine_move_.rfind("move ", 0), 0u) << engine_.Transcript();
    engine_move_ = engine_move_.substr(5);
    hint_ = engine_.WaitForPrefix("Hint: ");
    ASSERT_EQ(hint_.rfind("Hint: ", 0), 0u) << engine_.Transcript();
    hint_ = hint_.substr(6);
  }
  std::string Ping(int number) {
    engine_.Send("ping " + std::to_string(number));
    return engine_.WaitForPrefix("pong");
  }
  TestDirectory directory_;
  EngineProcess engine_{TOLVEX_BINARY, directory_.path().string()};
  std::string engine_move_;
  std::string hint_;
};

TEST_F(PonderingOnBlacksReply, AMoveNumberSetMeanwhileStands) {
  engine_.Send("mn 7");
  // A reply the engine did not predict stops the ponder search; it is black's 7th move.
  const std::string reply = hint_ == "a6" ? "h6" : "a6";
  engine_.Send(reply);
  const std::string answer = engine_.WaitForPrefix("move ");
  ASSERT_EQ(answer.rfind("move ", 0), 0u) << engine_.Transcript();
  engine_.Send("force");
  EXPECT_EQ(Ping(1), "pong 1");
  const std::string records = ReadWholeFile(directory_.File("game.001"));
  EXPECT_EQ(records.substr(0, 10), GameRecordLine(engine_move_)) << records;
  EXPECT_EQ(records.substr(130), GameRecordLine(reply) + GameRecordLine(answer.substr(5))) << records;
  engine_.Send("quit");
  EXPECT_EQ(engine_.Finish(), 0) << engine_.Transcript();
}

TEST_F(PonderingOnBlacksReply, ResultEndsIt) {
  engine_.Send("result 1-0");
  EXPECT_EQ(Ping(2), "pong 2");
  // Idle, the engine reports no search.
  engine_.Send(".");
  EXPECT_EQ(engine_.WaitForPrefix("stat01:"), "stat01: 0 0 0 0 0") << engine_.Transcript();
  engine_.Send("quit");
  EXPECT_EQ(engine_.Finish(), 0) << engine_.Transcript();
}

// On a chess server the engine's own search reads lines: they are shown, and run, at the
// game's move number, also with black to move.
TEST(SearchInputTranscript, CommandsDuringTheEnginesSearchAsBlackSeeTheGamesMoveNumber) {
  const std::string transcript =
      Transcript("ics\nsd 10\nsetboard r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1P/PPPBBPP1/R3K2R w KQkq -\n"
                 "Qg3\nhistory\nquit\n");
  EXPECT_NE(transcript.find("Black(1): history\n    white       black\n  1  Qg3         ...\n"), std::string::npos)
      << transcript;
}

// "b 2" steps back two half-moves rather than running "batch"; the echoes of black's lines
// carry black's move number.
TEST(SearchInputTranscript, AnalysisStepsBackAndEchoesAtTheGamesMoveNumber) {
  const std::string transcript =
      DropThinking(Transcript("analyze\ne4\ne5\nNf3\nb 2\nexit\nsavepos\nquit\n"));
  EXPECT_EQ(transcript,
            "White(1): Analyze Mode: type \"exit\" to terminate.\n"
            "White(1): e4\n"
            "analyze.White(1): White(1): e4\n"
            "Black(1): e5\n"
            "analyze.Black(1): Black(1): e5\n"
            "White(2): Nf3\n"
            "analyze.White(2): White(2): Nf3\n"
            "Black(2): b 2\n"
            "analyze.Black(2): NOTICE: 60 moves to next time control\n"
            "Black(1): exit\n"
            "analyze.Black(1): analyze complete.\n"
            "Black(1): setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq\n"
            "FEN save complete.\n"
            "Black(1): ");
}

}  // namespace
}  // namespace tolvex
