// The engine driven as a graphical interface drives it: each line is sent only after the
// answer to the one before has arrived, so no line races a search.
#include <gtest/gtest.h>

#include <initializer_list>
#include <iostream>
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
  // Sends line and returns the first answer that begins with prefix.
  std::string Ask(const std::string& line, const std::string& prefix, int timeout_ms = 20000) {
    engine_.Send(line);
    return engine_.WaitForPrefix(prefix, timeout_ms);
  }
  // Every line sent so far has been handled once the pong arrives.
  void Sync(int number) {
    const std::string pong = "pong " + std::to_string(number);
    ASSERT_EQ(Ask("ping " + std::to_string(number), "pong"), pong) << engine_.Transcript();
  }
  // Lines sent in turn, each one after the ping that follows the one before it.
  void SendSynced(std::initializer_list<const char*> lines) {
    int number = 100;
    for (const char* line : lines) {
      engine_.Send(line);
      Sync(number++);
    }
  }
  // Where the lines taken so far end; Since gives what was taken after a mark.
  std::size_t Mark() const { return engine_.Transcript().size() - engine_.Untaken().size(); }
  std::string Since(std::size_t mark) const { return engine_.Transcript().substr(mark, Mark() - mark); }
  void Quit() {
    engine_.Send("quit");
    EXPECT_EQ(engine_.Finish(), 0) << engine_.Transcript();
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

// "analyze" while the analysis runs starts it afresh in the same session; one "exit" ends
// analyze mode, and the game loop answers what follows.
TEST_F(ProtocolDriver, ASecondAnalyzeRestartsTheAnalysis) {
  engine_.Send("analyze");
  ASSERT_EQ(engine_.WaitForPrefix("Analyze Mode:"), "Analyze Mode: type \"exit\" to terminate.");
  engine_.Send("analyze");
  EXPECT_EQ(Status(), 20);
  engine_.Send("exit");
  ASSERT_EQ(engine_.WaitForPrefix("analyze complete."), "analyze complete.");
  const std::size_t mark = Mark();
  SendSynced({"force", "e4", "sd 2"});
  // The analysis left its table behind, so which reply is found is not the subject.
  ASSERT_EQ(Ask("go", "move").substr(0, 5), "move ") << engine_.Transcript();
  Sync(6);
  EXPECT_EQ(std::regex_replace(Since(mark), std::regex("move [^\n]+"), "move <m>"),
            "pong 100\npong 101\npong 102\nmove <m>\npong 6\n");
  Quit();
}

TEST_F(ProtocolDriver, TheEndOfInputEndsAnalysis) {
  engine_.Send("analyze");
  ASSERT_EQ(engine_.WaitForPrefix("Analyze Mode:"), "Analyze Mode: type \"exit\" to terminate.");
  EXPECT_EQ(engine_.Finish(), 0) << engine_.Transcript();
  EXPECT_NE(engine_.Transcript().find("analyze complete.\n"), std::string::npos);
}

bool IsThinkingLine(const std::string& line) { return line.size() > 1 && line[0] == '\t' && line[1] != '\t'; }

// Latencies go into the test's record and onto the console; they are not judged here.
void ReportLatency(const char* name, double milliseconds) {
  testing::Test::RecordProperty(name, std::to_string(static_cast<long>(milliseconds)));
  std::cout << name << ": " << milliseconds << " ms" << std::endl;
}

TEST_F(ProtocolDriver, TheFeatureListAnswersProtocolVersionsTwoAndThree) {
  const std::string& text = engine_.Transcript();
  const auto greeting = text.find("tellicsnoalias set 1");
  ASSERT_NE(greeting, std::string::npos) << text;
  EXPECT_EQ(text.substr(greeting, Mark() - greeting),
            std::string("tellicsnoalias set 1 Tolvex v21.6 RV (1 cpus)\n"
                        "tellicsnoalias kibitz Hello from Tolvex v21.6 RV! (1 cpus)\n") +
                FEATURES);
  const std::size_t mark = Mark();
  engine_.Send("protover 3");
  Sync(1);
  EXPECT_EQ(Since(mark), std::string(FEATURES) + "pong 1\n");
  Quit();
}

// While the engine ponders a ping is answered by the search itself, without waiting for
// the opponent's move.
TEST_F(ProtocolDriver, APingWhilePonderingIsAnsweredAtOnce) {
  SendSynced({"new", "hard", "post", "st 1"});
  engine_.Send("e2e4");
  ASSERT_EQ(engine_.WaitForPrefix("move ").substr(0, 5), "move ") << engine_.Transcript();
  ASSERT_EQ(engine_.WaitForPrefix("Hint: ").substr(0, 6), "Hint: ") << engine_.Transcript();
  const std::size_t mark = Mark();
  EXPECT_EQ(Ask("ping 7", "pong"), "pong 7");
  ReportLatency("ping_while_pondering_ms", engine_.AnswerMilliseconds());
  // Still pondering: the status comes from the running search, not the idle engine.
  EXPECT_GT(Status(), 0) << engine_.Transcript();
  engine_.Send("force");
  Sync(8);
  EXPECT_EQ(Since(mark).find("move "), std::string::npos) << Since(mark);
  Quit();
}

TEST_F(ProtocolDriver, AQuestionMarkMakesTheEngineMoveAtOnce) {
  SendSynced({"new", "post", "st 60"});
  engine_.Send("go");
  ASSERT_TRUE(IsThinkingLine(engine_.WaitForLine(IsThinkingLine))) << engine_.Transcript();
  engine_.Send("?");
  // Far sooner than the minute it had.
  const std::string move = engine_.WaitForPrefix("move ", 10000);
  EXPECT_EQ(move.substr(0, 5), "move ") << engine_.Transcript();
  ReportLatency("move_now_ms", engine_.AnswerMilliseconds());
  engine_.Send("force");
  Sync(2);
  Quit();
}

// "force" while the engine searches its own move ends the search, and the move it found is
// not sent.
TEST_F(ProtocolDriver, ForceDuringTheEnginesSearchSendsNoMove) {
  SendSynced({"new", "post", "st 60"});
  const std::size_t mark = Mark();
  engine_.Send("go");
  ASSERT_TRUE(IsThinkingLine(engine_.WaitForLine(IsThinkingLine))) << engine_.Transcript();
  engine_.Send("force");
  engine_.Send("ping 9");
  EXPECT_EQ(engine_.WaitForPrefix("pong", 10000), "pong 9") << engine_.Transcript();
  // In force mode the engine only records moves.
  engine_.Send("e2e4");
  Sync(10);
  const std::string since = Since(mark);
  EXPECT_EQ(since.find("move "), std::string::npos) << since;
  const std::string tail = "pong 9\npong 10\n";
  ASSERT_GE(since.size(), tail.size());
  EXPECT_EQ(since.substr(since.size() - tail.size()), tail);
  Quit();
  EXPECT_EQ(ReadWholeFile(directory_.File("game.001")), "       e4\n");
}

// Pings sent while the engine thinks about its move wait for the move, and none is lost to
// the one after it.
TEST_F(ProtocolDriver, EveryPingDuringTheEnginesSearchIsAnsweredAfterTheMove) {
  SendSynced({"new", "post", "st 60"});
  engine_.Send("go");
  ASSERT_TRUE(IsThinkingLine(engine_.WaitForLine(IsThinkingLine))) << engine_.Transcript();
  const std::size_t mark = Mark();
  for (const char* line : {"ping 11", "ping 12", "ping 13", "?"}) engine_.Send(line);
  ASSERT_EQ(engine_.WaitForPrefix("pong 13"), "pong 13") << engine_.Transcript();
  const std::string since = Since(mark);
  const std::string pongs = "pong 11\npong 12\npong 13\n";
  ASSERT_GE(since.size(), pongs.size());
  EXPECT_EQ(since.substr(since.size() - pongs.size()), pongs) << since;
  const auto move = since.rfind("move ", since.size() - pongs.size());
  EXPECT_TRUE(move != std::string::npos && (move == 0 || since[move - 1] == '\n')) << since;
  EXPECT_EQ(since.find("pong"), since.size() - pongs.size()) << since;
  engine_.Send("force");
  Sync(14);
  Quit();
}

// An offer is answered after the engine's next search, before its move.
TEST_F(ProtocolDriver, DrawOffersAreDeclinedOrAcceptedBeforeTheMove) {
  SendSynced({"new", "sd 2", "draw"});
  std::size_t mark = Mark();
  ASSERT_EQ(Ask("e2e4", "move"), "move Nf6");
  Sync(1);
  EXPECT_EQ(Since(mark), "tellics decline\nmove Nf6\npong 1\n");
  // A rook down the engine takes the draw, and still plays the move it found.
  SendSynced({"new", "force", "sd 2", "setboard 4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "Ra2", "draw"});
  mark = Mark();
  ASSERT_EQ(Ask("go", "move"), "move Kd7");
  Sync(2);
  EXPECT_EQ(Since(mark), "tellics draw\noffer draw\n1/2-1/2 {Draw agreed}\nmove Kd7\npong 2\n");
  Quit();
}

// The engine has one legal move in each position: Kh2 from h1 and Kh1 from h2.
constexpr const char* SHUTTLE_WHITE = "setboard 6r1/2k5/8/p7/P7/8/8/5b1K w - - 0 1";
constexpr const char* SHUTTLE_BLACK = "setboard 6r1/2k5/8/p7/P7/8/7K/5b2 b - - 0 1";

std::size_t CountOf(const std::string& text, const std::string& line) {
  std::size_t count = 0;
  for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
  return count;
}

// A resignation ends the game: the move found is neither sent nor recorded, and nothing is
// pondered. The streak counts because the opponent has a minute left.
TEST_F(ProtocolDriver, AResignationSendsNoMove) {
  SendSynced({"new", "force", "sd 2", "otim 6000", "resign 5 1", "setboard 8/8/8/3k4/8/8/8/QQ5K b - - 0 1"});
  const std::size_t mark = Mark();
  ASSERT_EQ(Ask("go", "tellics"), "tellics resign") << engine_.Transcript();
  Sync(2);
  // The alarm character goes out before the result line in every mode.
  EXPECT_EQ(Since(mark), "tellics resign\n1-0 {Black resigns}\npong 2\n");
  Quit();
  EXPECT_EQ(engine_.Transcript().find("move "), std::string::npos) << engine_.Transcript();
  EXPECT_EQ(ReadWholeFile(directory_.File("game.001")), "     pass\n");
}

// The interface's mate leaves the engine no move: its take-back then takes the mate back,
// and the interface's next move is the engine's too.
TEST_F(ProtocolDriver, TheInterfacesTakeBackAfterTheEngineIsMatedUndoesTheMate) {
  SendSynced({"new", "force", "sd 2", "setboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "playother"});
  const std::size_t mark = Mark();
  ASSERT_EQ(Ask("Ra8", "1-0"), "1-0 {White mates}") << engine_.Transcript();
  SendSynced({"force", "undo", "Ra7"});
  EXPECT_EQ(Ask("savepos", "setboard"), "setboard 6k1/R4ppp/8/8/8/8/5PPP/6K1 b -");
  EXPECT_EQ(Since(mark).find("Illegal"), std::string::npos) << Since(mark);
  Quit();
}

// The result line of a claim that the engine's own move makes comes after that move: sent
// before it, it would claim a draw in a position that is not drawn.
TEST_F(ProtocolDriver, AClaimByTheEnginesMoveFollowsTheMove) {
  SendSynced({"new", "force", "sd 3", "resign 0", SHUTTLE_BLACK, "Kc8"});
  const std::size_t mark = Mark();
  const struct {
    const char* sent;
    const char* reply;
  } plies[] = {{"go", "move Kh1"},  {"Kc7", "move Kh2"}, {"Kc8", "move Kh1"},
               {"Kc7", "move Kh2"}};
  for (const auto& ply : plies) ASSERT_EQ(Ask(ply.sent, "move"), ply.reply) << ply.sent;
  // The last Kh2 brings the position set up back for the third time.
  EXPECT_EQ(engine_.WaitForPrefix("1/2-1/2"), "1/2-1/2 {Drawn by 3-fold repetition}");
  Sync(3);
  EXPECT_EQ(Since(mark),
            "move Kh1\nmove Kh2\nmove Kh1\nmove Kh2\n"
            "1/2-1/2 {Drawn by 3-fold repetition}\npong 3\n");
  Quit();
}

// The opponent's Kc7 brings the position set up back for the third time, and the engine's
// only reply does the same for the position after it: one claim in the turn.
TEST_F(ProtocolDriver, TheRepetitionIsClaimedOnce) {
  SendSynced({"new", "force", "sd 3", "resign 0", SHUTTLE_WHITE});
  const std::size_t mark = Mark();
  const struct {
    const char* sent;
    const char* reply;
  } plies[] = {{"go", "move Kh2"}, {"Kc8", "move Kh1"}, {"Kc7", "move Kh2"}, {"Kc8", "move Kh1"}};
  for (const auto& ply : plies) ASSERT_EQ(Ask(ply.sent, "move"), ply.reply) << ply.sent;
  EXPECT_EQ(Ask("Kc7", "1/2-1/2"), "1/2-1/2 {Drawn by 3-fold repetition}");
  EXPECT_EQ(engine_.WaitForPrefix("move"), "move Kh2");
  Sync(4);
  engine_.Send("result 1/2-1/2 {Drawn by 3-fold repetition}");
  Sync(5);
  EXPECT_EQ(Since(mark),
            "move Kh2\nmove Kh1\nmove Kh2\nmove Kh1\n"
            "1/2-1/2 {Drawn by 3-fold repetition}\nmove Kh2\npong 4\npong 5\n");
  Quit();
  EXPECT_EQ(CountOf(engine_.Transcript(), "1/2-1/2 {Drawn by 3-fold repetition}\n"), 1u) << engine_.Transcript();
}

}  // namespace
}  // namespace tolvex
