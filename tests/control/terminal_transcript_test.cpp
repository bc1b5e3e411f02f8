// A person at a terminal: what is typed while the engine searches or ponders, and how the
// engine repeats a typed line.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>

#include "tests/control/terminal_session.h"
#include "tests/control/transcript_support.h"

namespace tolvex {
namespace {

using std::chrono::seconds;

const std::string kHelpFile = std::string(TOLVEX_FIXTURES) + "/../../tolvex.hlp";
// Start-up, with its table allocation, under a sanitizer too.
constexpr seconds kStartUp{60};
// The clock the tests set ("st 1") and the generous margin a move may take beyond it.
constexpr int kMoveSeconds = 1;
constexpr seconds kMoveComes{kMoveSeconds + 20};
// A search long enough that a line typed as it starts surely arrives while it runs.
constexpr int kSearchSeconds = 3;

class TerminalTranscript : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(kHelpFile, directory_.File("tolvex.hlp"));
    help_ = ReadWholeFile(kHelpFile);
    general_help_ = help_.substr(0, help_.find("<end>\n"));
  }

  // The general help's first page: what the pager showed before its prompt.
  std::string FirstHelpPage() const {
    std::size_t at = 0;
    for (int line = 0; line < 23; ++line) at = help_.find('\n', at) + 1;
    return help_.substr(0, at);
  }

  // The engine plays black against "e4" and ponders on white's second move, which it
  // returns. A clock longer than the tests' own is cut short by "?" for that first move.
  std::string StartPonderingOnWhitesSecondMove(TerminalSession& session, int move_seconds) {
    session.Type("st " + std::to_string(move_seconds));
    session.Type("e4");
    if (move_seconds > kMoveSeconds) {
      // Once an iteration is complete the engine has a line to ponder on.
      if (!session.WaitFor("->", kStartUp)) return "";
      session.Type("?");
    }
    if (!session.WaitFor(" [pondering]\n", kStartUp + kMoveComes)) return "";
    static const std::regex announced(R"(White\(2\): (\S+) \[pondering\]\n)");
    std::smatch match;
    return std::regex_search(session.output(), match, announced) ? match[1].str() : "";
  }

  TestDirectory directory_;
  std::string help_;
  std::string general_help_;
};

TEST_F(TerminalTranscript, HelpDuringTheEnginesSearchComesWholeAndTheMoveComesInTime) {
  TerminalSession session(directory_);
  session.Type("ponder off");
  session.Type("st " + std::to_string(kSearchSeconds));
  session.Type("e4");
  ASSERT_TRUE(session.WaitFor("time limit", kStartUp)) << session.output();
  session.Type("help");
  // The engine's move is followed by white's next prompt.
  ASSERT_TRUE(session.WaitFor("White(2): ", kMoveComes + seconds{kSearchSeconds})) << session.output();
  EXPECT_NE(session.output().find("Black(1): help\n" + general_help_), std::string::npos) << session.output();
  EXPECT_EQ(session.output().find("<return> for more..."), std::string::npos) << session.output();
}

TEST_F(TerminalTranscript, AMoveTypedAfterHelpWhilePonderingIsPlayed) {
  TerminalSession session(directory_);
  const std::string predicted = StartPonderingOnWhitesSecondMove(session, kMoveSeconds);
  ASSERT_NE(predicted, "") << session.output();
  session.Type("help");
  ASSERT_TRUE(session.WaitFor("White(2): help\n" + FirstHelpPage(), kMoveComes)) << session.output();
  // Typed where the pager waited for a key; not the predicted move, so the game loop plays it.
  const std::string move = predicted == "a3" ? "h3" : "a3";
  session.Type(move);
  ASSERT_TRUE(session.WaitFor("White(3): ", kMoveComes)) << session.output();
  EXPECT_NE(session.output().find("White(2): help\n" + general_help_ + "White(2): " + move + "\n"),
            std::string::npos)
      << session.output();
  EXPECT_EQ(session.output().find("<return> for more..."), std::string::npos) << session.output();
}

TEST_F(TerminalTranscript, AnEscapeSequenceTypedWhilePonderingIsRepeatedInCaretNotation) {
  TerminalSession session(directory_);
  ASSERT_NE(StartPonderingOnWhitesSecondMove(session, kMoveSeconds), "") << session.output();
  // The up-arrow key.
  session.Type("\x1b[A");
  EXPECT_TRUE(session.WaitFor("White(2): ^[[A\nIllegal move: ^[[A\n", kMoveComes)) << session.output();
}

TEST_F(TerminalTranscript, AfterThePredictedMoveTheEchoNamesTheEngineOnMove) {
  TerminalSession session(directory_);
  // A clock long enough that only "?" makes the engine move.
  const std::string predicted = StartPonderingOnWhitesSecondMove(session, 30);
  ASSERT_NE(predicted, "") << session.output();
  session.Type(predicted);
  ASSERT_TRUE(session.WaitFor("predicted move made.\n", kMoveComes)) << session.output();
  session.Type("?");
  ASSERT_TRUE(session.WaitFor("White(3): ", kMoveComes)) << session.output();
  const std::string after_prediction = session.output().substr(session.output().find("predicted move made.\n"));
  EXPECT_NE(after_prediction.find("Black(2): ?\n"), std::string::npos) << session.output();
  EXPECT_EQ(after_prediction.find("White(2): ?"), std::string::npos) << session.output();
}

// Through pipes: every message that repeats a typed line shows its control characters in
// caret notation, and so does the log's copy of the line.
TEST(ControlCharactersTranscript, MessagesRepeatingALineShowItsControlCharactersInCaretNotation) {
  const struct {
    std::string typed;
    std::string shown;
  } cases[] = {
      {"\x1b[A", "White(1): Illegal move: ^[[A\n"},
      {"e\x01" "4", "White(1): Illegal move: e^A4\n"},
      {"\x7f\x1f", "White(1): Illegal move: ^?^_\n"},
      {"analyze\n\x1b[B\nexit", "illegal move: ^[[B\n"},
      {"xboard\nvariant \x1b[C", "command=[variant ^[[C]\n"},
  };
  for (const auto& c : cases) {
    TestDirectory directory;
    const EngineRun run = RunEngine(directory, c.typed + "\nquit\n");
    EXPECT_NE(run.output.find(c.shown), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find('\x1b', run.output.find("White(1): ")), std::string::npos) << run.output;
  }
}

TEST(ControlCharactersTranscript, TheLogCopiesALineInCaretNotation) {
  TestDirectory directory;
  RunEngine(directory, "\x1b[A\nquit\n");
  EXPECT_NE(ReadWholeFile(directory.File("log.001")).find("White(1): ^[[A\n"), std::string::npos);
}

}  // namespace
}  // namespace tolvex
