// The clock as a graphical interface sets it between games, without restarting the engine:
// each move must come within the clock the interface gave, whatever limits an earlier game
// left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/control/transcript_support.h"
#include "tests/platform/engine_process.h"

namespace tolvex {
namespace {

// In a case's lines: the move the engine said it expects ("Hint: ..."), played as the
// opponent's move.
constexpr const char* HINTED_MOVE = "<hinted move>";

struct ClockCase {
  const char* name;
  // A game played first, ending with the engine's move (empty: none).
  std::vector<std::string> first_game;
  // The lines that lead to the move looked at; its time is taken from the last one.
  std::vector<std::string> lines;
  // The engine's clock for that move: the move must come before it runs out.
  int clock_ms;
  // When not 0: the search for that move must reach a greater depth in its post output.
  int deeper_than;
};

const ClockCase kClockCases[] = {
    {"level after st", {}, {"new", "easy", "st 5", "new", "level 0 0:03 0", "time 300", "otim 300", "go"}, 3000, 0},
    {"st on a clock shorter than its time", {}, {"new", "easy", "st 5", "time 300", "otim 300", "go"}, 3000, 0},
    {"new after sd",
     {"new", "easy", "post", "noise 0", "sd 3", "level 0 1 0", "time 6000", "otim 6000", "go"},
     {"new", "post", "noise 0", "level 0 1 0", "time 6000", "otim 6000", "go"},
     60000,
     3},
    {"ponder hit after a shorter clock",
     {"new", "hard", "post", "level 0 1 0", "time 6000", "otim 6000", "go"},
     {"time 100", "otim 6000", HINTED_MOVE},
     1000,
     0},
};

bool IsThinkingLine(const std::string& line) { return !line.empty() && line[0] == '\t'; }

// The depth of a post line ("\t 7    23     104   8123 e4 e5"), 0 for any other line.
int PostedDepth(const std::string& line) { return IsThinkingLine(line) ? std::atoi(line.c_str() + 1) : 0; }

// The deepest post line among lines.
int DeepestPost(const std::string& lines) {
  int deepest = 0;
  std::size_t start = 0;
  while (start < lines.size()) {
    std::size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    deepest = std::max(deepest, PostedDepth(lines.substr(start, end - start)));
    start = end + 1;
  }
  return deepest;
}

// One engine under an interface, from the feature handshake on.
class InterfaceSession {
 public:
  InterfaceSession() {
    EXPECT_TRUE(engine_.Started());
    engine_.Send("xboard");
    engine_.Send("protover 2");
    EXPECT_EQ(engine_.WaitForPrefix("feature done=1"), "feature done=1");
  }
  void Send(const std::vector<std::string>& lines, const std::string& hint = "") {
    for (const std::string& line : lines) engine_.Send(line == HINTED_MOVE ? hint : line);
  }
  // Waits for the engine's move; returns what it wrote up to it.
  std::string LinesUpToMove() {
    const std::size_t from = engine_.Transcript().size() - engine_.Untaken().size();
    const std::string move = engine_.WaitForPrefix("move ");
    EXPECT_EQ(move.rfind("move ", 0), 0u) << engine_.Transcript();
    return engine_.Transcript().substr(from);
  }
  std::string HintedMove() {
    const std::string hint = engine_.WaitForPrefix("Hint: ");
    EXPECT_EQ(hint.rfind("Hint: ", 0), 0u) << engine_.Transcript();
    return hint.substr(std::min<std::size_t>(hint.size(), 6));
  }
  // Milliseconds from the last line sent to the move.
  double MoveMilliseconds() const { return engine_.AnswerMilliseconds(); }
  int Quit() {
    engine_.Send("quit");
    return engine_.Finish();
  }
  const std::string& Transcript() const { return engine_.Transcript(); }

 private:
  TestDirectory directory_;
  EngineProcess engine_{TOLVEX_BINARY, directory_.path().string()};
};

bool PlaysTheHintedMove(const ClockCase& c) {
  return std::find(c.lines.begin(), c.lines.end(), HINTED_MOVE) != c.lines.end();
}

TEST(ClockDriver, EachMoveComesWithinTheClockTheInterfaceSet) {
  for (const ClockCase& c : kClockCases) {
    SCOPED_TRACE(c.name);
    InterfaceSession session;
    std::string hint;
    if (!c.first_game.empty()) {
      session.Send(c.first_game);
      const std::string first = session.LinesUpToMove();
      if (c.deeper_than != 0) {
        EXPECT_EQ(DeepestPost(first), c.deeper_than) << first;
      }
      if (PlaysTheHintedMove(c)) hint = session.HintedMove();
    }
    session.Send(c.lines, hint);
    const std::string thinking = session.LinesUpToMove();
    EXPECT_LT(session.MoveMilliseconds(), c.clock_ms) << session.Transcript();
    if (c.deeper_than != 0) {
      EXPECT_GT(DeepestPost(thinking), c.deeper_than) << thinking;
    }
    EXPECT_EQ(session.Quit(), 0) << session.Transcript();
  }
}

// At the console a depth limit is the player's own setting: a new game keeps it.
TEST(ClockDriver, AtTheConsoleNewKeepsTheDepthLimit) {
  const std::string output = Transcript("easy\nnoise 0\nsd 3\nnew\ngo\nquit\n");
  EXPECT_NE(output.find(" 3->"), std::string::npos) << output;
  EXPECT_EQ(output.find(" 4->"), std::string::npos) << output;
}

}  // namespace
}  // namespace tolvex
