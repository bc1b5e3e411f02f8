// Whatever stops the search, and whatever the scores, a position with legal moves gets a
// move through the built engine: no limit ends the game as a stalemate, no score keeps the
// window widening for ever.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/control/transcript_support.h"
#include "tests/platform/engine_process.h"

namespace tolvex {
namespace {

// Only a guard against a search that never ends; the searches themselves take a second.
constexpr int HANG_GUARD_MS = 60000;

struct SearchEndCase {
  const char* what;
  const char* input;
  const char* move_line;  // a pattern for the line that plays the move
};

TEST(SearchEndTranscript, EverySearchOfAPositionWithMovesPlaysOne) {
  const SearchEndCase cases[] = {
      {"a node limit below the root's own cost", "sn 1\ngo\n", "White\\(1\\): [A-Za-z][^ ()\n]*\n"},
      {"the same in xboard mode", "xboard\nsn 1\ngo\n", "\nmove [A-Za-z][^ \n]*\n"},
      {"a node limit spent on scoring the root moves",
       "sn 3000\nsetboard r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1P/PPPBBPP1/R3K2R w KQkq -\ngo\n",
       "White\\(1\\): [A-Za-z][^ ()\n]*\n"},
      {"a draw score past the mate bound is refused",
       "st 1\ndrawscore 40000\nsetboard 7k/8/5KQ1/8/8/8/8/8 w - - 0 1\ngo\n",
       "usage:  drawscore <n>\n[\\s\\S]*White\\(1\\): Q[^ ()\n]*\n"},
      {"material worth more than any mate score", "st 1\nevaluation 5 32000\nsetboard 7k/8/5KQ1/8/8/8/8/Q7 w - - 0 1\ngo\n",
       "White\\(1\\): Q[^ ()\n]*\n"},
  };
  for (const SearchEndCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestDirectory directory;
    EngineProcess engine(TOLVEX_BINARY, directory.path().string());
    ASSERT_TRUE(engine.Started());
    engine.Send(std::string(c.input) + "quit");
    EXPECT_EQ(engine.Finish(HANG_GUARD_MS), 0);
    const std::string& out = engine.Transcript();
    EXPECT_TRUE(std::regex_search(out, std::regex(c.move_line))) << out.substr(0, 4000);
    EXPECT_EQ(out.find("stalemate"), std::string::npos) << out.substr(0, 4000);
  }
}

}  // namespace
}  // namespace tolvex
