// A game that mate or stalemate has ended, through the built engine: no king is taken and
// no move is played until a new position or a take-back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "transcript_support.h"

namespace tolvex {
namespace {

// The output from the first prompt on, the engine's thinking left out.
std::string Dialogue(const std::string& input) { return DropThinking(Transcript(input)); }

// The engine mates; "go" finds no move for the mated side, which stays to move, and no move
// of the mating side is taken, least of all one that takes the king. A new position plays
// again.
TEST(GameEnd, AfterTheEnginesMateTheMatedKingCannotBeTaken) {
  EXPECT_EQ(Dialogue("sd 2\nsetboard 6k1/5ppp/8/8/8/8/8/4R1K1 w - -\ngo\ngo\nRxg8\ne8g8\ng3\ngo\nmove\n"
                       "setboard 6k1/5ppp/8/8/8/8/8/4R1K1 w - -\nRe8\nquit\n"),
            "White(1): search depth set to 2.\n"
            "White(1): White(1): \n"
            "White(1): Re8#\n"
            "1-0 {White mates}\n"
            "              time used: <t>\n"
            "Black(1): 1-0 {White mates}\n"
            "Black(1): Illegal move: Rxg8\n"
            "Black(1): Illegal move: e8g8\n"
            "Black(1): Illegal move: g3\n"
            "Black(1): 1-0 {White mates}\n"
            "Black(1): 1-0 {White mates}\n"
            "Black(1): White(1):               time used: <t>\n"
            "1-0 {White mates}\n"
            "Black(1): ");
}

TEST(GameEnd, AfterTheEngineIsMatedTheMateCannotBeAnsweredByTakingTheKing) {
  EXPECT_EQ(Dialogue("setboard rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq\ngo\nQxe1\nQe7\ngo\n"
                       "analyze\nQxe1\nexit\nquit\n"),
            "White(1): White(1): 0-1 {Black mates}\n"
            "White(1): Illegal move: Qxe1\n"
            "White(1): Illegal move: Qe7\n"
            "White(1): 0-1 {Black mates}\n"
            "White(1): Analyze Mode: type \"exit\" to terminate.\n"
            "analyze.White(1): Qxe1\n"
            "illegal move: Qxe1\n"
            "analyze.White(1): exit\n"
            "analyze complete.\n"
            "White(1): ");
}

// The typed move stalemates the engine, which stays to move; after "undo" the game goes on.
TEST(GameEnd, AStalemateTakesNoMoveUntilATakeBack) {
  EXPECT_EQ(Dialogue("sd 1\nsetboard k7/8/1Q6/8/8/8/8/7K w - -\nKg1\nQb7\ngo\nundo\nQb5\nquit\n"),
            "White(1): search depth set to 1.\n"
            "White(1): White(1):               time used: <t>\n"
            "stalemate\n"
            "Black(1): Illegal move: Qb7\n"
            "Black(1): 1/2-1/2 {stalemate}\n"
            "Black(1): NOTICE: 60 moves to next time control\n"
            "White(1):               time used: <t>\n"
            "\n"
            "Black(1): Ka7\n"
            "              time used: <t>\n"
            "White(2): ");
}

// Asked to move with no move left, the engine announces the result and plays nothing: the
// side to move, the move number and the record stay, and a take-back takes back the last
// move that was played.
TEST(GameEnd, NoMoveLeftLeavesTheSideToMoveAndTheRecord) {
  const struct {
    const char* position;
    const char* result;
  } cases[] = {
      {"6rk/5Npp/8/8/8/8/8/6K1 b -", "1-0 {White mates}\n"},
      {"7k/5Q2/6K1/8/8/8/8/8 b -", "stalemate\n"},
  };
  for (const auto& c : cases) {
    const std::string transcript =
        Dialogue(std::string("setboard ") + c.position + "\ngo\nsavepos\nhistory\nquit\n");
    EXPECT_EQ(transcript, std::string("White(1): Black(1): ") + c.result + "Black(1): setboard " + c.position +
                              "\nFEN save complete.\n"
                              "Black(1):     white       black\n"
                              "  1  pass        ...\n"
                              "Black(1): ");
  }
}

// Standard output on a terminal, where the highlight codes are written; the input stays the
// file, and the run is bounded so that a hang fails.
std::string RunAtTerminal(const std::string& input) {
  TestDirectory directory;
  WriteWholeFile(directory.File(".input"), input);
  const std::string engine = "env -u TOLVEX_XBOARD TOLVEX_LOG_PATH=. " + ShellQuote(TOLVEX_BINARY) + " < .input";
  const std::string command = "cd " + ShellQuote(directory.path().string()) + " && timeout 60 script -qec " +
                              ShellQuote(engine) + " /dev/null < /dev/null > .output 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  return ReadWholeFile(directory.File(".output"));
}

// The claim's codes surround its text, begin first; a claim line that is not shown writes
// none, so no code ever ends a highlight only to begin the next.
TEST(GameEnd, TheClaimLineIsHighlightedInOrderAndOnlyWhenShown) {
  const std::string begin = "\033[30;107m";
  const std::string end = "\033[0m";
  const std::string position = "sd 2\nsetboard k7/8/8/8/8/8/p7/KN6 w - - 0 1\n";
  const std::string shown = RunAtTerminal(position + "Kxa2\nquit\n");
  EXPECT_NE(shown.find(begin + "I claim a draw due to insufficient material." + end), std::string::npos) << shown;
  const std::string hidden = RunAtTerminal(position + "display nogeneral\nKxa2\nquit\n");
  EXPECT_EQ(hidden.find("I claim"), std::string::npos) << hidden;
  for (const std::string& output : {shown, hidden}) EXPECT_EQ(output.find(end + begin), std::string::npos) << output;
}

}  // namespace
}  // namespace tolvex
