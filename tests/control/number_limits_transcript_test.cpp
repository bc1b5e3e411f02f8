// Numbers at and past the limits of their type in commands, through the built engine: each
// gets its command's error line and changes nothing (under the sanitizers, nothing overflows).
#include <gtest/gtest.h>

#include <string>

#include "tests/control/transcript_support.h"

namespace tolvex {
namespace {

struct NumberCase {
  const char* line;
  const char* answer;  // what follows the line's prompt, up to the next prompt
};

TEST(NumberLimits, NumbersOutsideASettingsRangeGetTheCommandsErrorLine) {
  const NumberCase cases[] = {
      {"log=2147483647", "usage:  log on|off|n [filename]\n"},
      {"log 99999999999", "usage:  log on|off|n [filename]\n"},
      {"drawscore 40000", "usage:  drawscore <n>\n"},
      {"drawscore -2147483648", "usage:  drawscore <n>\n"},
      {"drawscore 99999999999", "usage:  drawscore <n>\n"},
      {"evaluation 2 -99999999999999999999",
       "ERROR.  evaluation value -99999999999999999999 is outside -32467 .. 32467\n"},
      {"evaluation 5 40000", "ERROR.  evaluation value 40000 is outside -32467 .. 32467\n"},
      {"sd 100000000000", "usage:  sd <depth>\n"},
      {"sd -100000000000", "usage:  sd <depth>\n"},
      {"st 100000000000", "usage:  st <time>\n"},
      {"sn 100000000000", "usage:  sn <nodes>\n"},
      {"setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 99999999999",
       "move counters are bad.\nIllegal position, using normal initial chess position\n"},
      {"setboard 4k3/8/8/8/8/8/8/4K3 w - - -99999999999 1",
       "move counters are bad.\nIllegal position, using normal initial chess position\n"},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Transcript(std::string(c.line) + "\nquit\n"), std::string("White(1): ") + c.answer + "White(1): ");
  }
}

// What the refusals leave: the settings as they were.
TEST(NumberLimits, RefusedNumbersChangeNothing) {
  EXPECT_EQ(Transcript("drawscore 25\ndrawscore 40000\ndrawscore\nevaluation 5 40000\nevaluation 5 950\nquit\n"),
            "White(1): draw score set to    0.25 pawns.\n"
            "White(1): usage:  drawscore <n>\n"
            "White(1): draw score set to    0.25 pawns.\n"
            "White(1): ERROR.  evaluation value 40000 is outside -32467 .. 32467\n"
            "White(1): queen value                      old:950  new:950\n"
            "White(1): ");
}

}  // namespace
}  // namespace tolvex
