// Take-backs through the built engine: a set-up begins the game record afresh, and the pass
// a set-up with black to move records is never taken back.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/control/transcript_support.h"

namespace tolvex {
namespace {

const std::string kFixtures = TOLVEX_FIXTURES;

// The position each "savepos" without a file printed, in order.
std::vector<std::string> SavedPositions(const std::string& transcript) {
  std::vector<std::string> positions;
  std::istringstream lines(transcript);
  std::string line;
  while (std::getline(lines, line)) {
    const auto at = line.find("setboard ");
    if (at != std::string::npos) positions.push_back(line.substr(at + 9));
  }
  return positions;
}

TEST(TakebackTranscript, WorksOnlyOnTheMovesSinceTheLastSetUp) {
  const struct {
    const char* input;
    std::vector<std::string> positions;
  } cases[] = {
      // The game before the set-up is not replayed onto it.
      {"sd 2\ne4\nsetboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\nmn 5\nremove\nsavepos\n",
       {"6k1/5ppp/8/8/8/8/8/R5K1 w -"}},
      {"sd 1\ne4\nsetboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\nRa2\nundo\nsavepos\nundo\nsavepos\nundo\nsavepos\n",
       {"6k1/5ppp/8/8/8/8/R7/6K1 b -", "6k1/5ppp/8/8/8/8/8/R5K1 w -", "6k1/5ppp/8/8/8/8/8/R5K1 w -"}},
      // A test suite's last position is the game's start.
      {"sd 1\ne4\ntest test-suite.epd\nundo\nremove\nsavepos\n", {"4k3/8/8/3q4/8/8/R7/4K3 b -"}},
      // Black to move: the set-up's pass stays, and so does black's turn.
      {"sd 2\nsetboard 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1\nundo\nremove\nreset 1\nsavepos\n", {"7k/5Q2/6K1/8/8/8/8/8 b -"}},
      {"sd 1\ne4\nsetboard 6k1/5ppp/8/8/8/8/8/R5K1 b - - 0 1\nh6\nremove\nsavepos\nundo\nremove\nsavepos\n",
       {"6k1/5ppp/8/8/8/8/8/R5K1 b -", "6k1/5ppp/8/8/8/8/8/R5K1 b -"}},
      // A mirror image is a set-up: the moves that led to the other image stay behind.
      {"sd 1\ne4\nflip\nundo\nremove\nsavepos\n", {"rnbqkbnr/pppp1ppp/8/4p3/8/2N5/PPPPPPPP/R1BQKBNR b KQkq"}},
      {"sd 1\ne4\nflop\nundo\nremove\nsavepos\n", {"rnbkqb1r/pppppppp/5n2/8/3P4/8/PPP1PPPP/RNBKQBNR w -"}},
  };
  for (const auto& c : cases) {
    TestDirectory directory;
    WriteWholeFile(directory.File("test-suite.epd"), ReadWholeFile(kFixtures + "/test-suite.epd"));
    const EngineRun run = RunEngine(directory, std::string(c.input) + "quit\n");
    EXPECT_EQ(run.exit_code, 0) << c.input;
    const std::string transcript = FromFirstPrompt(run.output);
    EXPECT_EQ(SavedPositions(transcript), c.positions) << transcript;
    EXPECT_EQ(transcript.find("ERROR!  move"), std::string::npos) << transcript;
  }
}

// No game has a move before move 1: such a number gets the usage line and changes nothing.
TEST(TakebackTranscript, AMoveNumberBelowOneChangesNothing) {
  for (const std::string reset : {"reset 0", "reset -3", "reset none"}) {
    const std::string transcript = Transcript("sd 1\ne4\n" + reset + "\nsavepos\nhistory\nquit\n");
    EXPECT_NE(transcript.find("White(2): usage:  reset <movenumber>\n"
                              "White(2): setboard r1bqkbnr/pppppppp/2n5/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq\n"
                              "FEN save complete.\n"
                              "White(2):     white       black\n"
                              "  1  e4          Nc6       \n"),
              std::string::npos)
        << reset << "\n" << transcript;
  }
}

// With black to move the stalemated side stays to move: "go" finds no move for it.
TEST(TakebackTranscript, UndoAfterASetUpWithBlackToMoveLeavesTheStalemate) {
  const std::string transcript = Transcript("sd 2\nsetboard 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1\nundo\ngo\nquit\n");
  EXPECT_NE(transcript.find("\nstalemate\n"), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("Qf8#"), std::string::npos) << transcript;
}

}  // namespace
}  // namespace tolvex
