// What the xboard and opponent commands leave in the settings, read inside the process.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "book/book_settings.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "control/interpreter.h"
#include "tests/control/engine_fixture.h"
#include "tests/control/test_directory.h"

namespace tolvex::command_tests {
namespace {

// Runs single command lines through the interpreter inside the test's own process and then reads
// the settings they changed. Those settings are globals or members of control_block and outlive a
// test, so SetUp empties the opponent lists the tests fill, and TearDown clears the mode and
// search flags. Within a test the lines build on each other: an expected value often depends on
// the assignment or command just before it.
class ProtocolSettings : public testing::Test {
 protected:
  void SetUp() override {
    root_ = StartEngineInProcess(directory_.path().string());
    control_block->opponent_is_computer = 0;
    tournament_on = 0;
    RunLine("list GM clear");
    RunLine("list IM clear");
    RunLine("list C clear");
    RunLine("list AK clear");
  }
  void TearDown() override {
    control_block->ponder_search = 0;
    control_block->opponent_is_computer = 0;
    xboard_mode = 0;
    ics_mode = 0;
  }
  TestDirectory directory_;
  SmpBlock* root_ = nullptr;
};

// The score follows the engine's rating minus the opponent's: 2700 against 2500 is +200 and gives
// -20, 2500 against 2700 gives 20, and gaps of 50 or 0 give 1. The pair 0 0 gives -20 as well,
// because zeros are replaced by 2500 and 2300.
TEST_F(ProtocolSettings, RatingsSetTheDrawScore) {
  const struct {
    const char* line;
    int drawscore;
  } cases[] = {
      {"rating 2700 2500", -20}, {"rating 2500 2700", 20},  {"rating 0 0", -20},       {"rating 2500 2450", 1},
      {"rating 2900 2500", -30}, {"rating 3100 2500", -50}, {"rating 2500 2500", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunLine(c.line), CMD_DONE);
    EXPECT_EQ(drawscore, c.drawscore) << c.line;
  }
  EXPECT_EQ(engine_rating, 2500);
  control_block->opponent_is_computer = 1;
  // Against a computer the gap does not count: the same pair gave -50 in the table above.
  RunLine("rating 3100 2500");
  EXPECT_EQ(drawscore, 1);
}

TEST_F(ProtocolSettings, ComputerAndListedOpponents) {
  resign_threshold = 9;
  resign_streak = 2;
  RunLine("computer");
  EXPECT_EQ(control_block->opponent_is_computer, 1);
  EXPECT_EQ(book_width, 1);
  EXPECT_EQ(resign_threshold, 5);
  EXPECT_EQ(resign_streak_needed, 4);
  EXPECT_EQ(resign_streak, 2);  // the running count is left alone

  resign_threshold = 9;
  RunLine("list GM +grand");
  RunLine("name GRAND");
  EXPECT_EQ(book_width, 3);
  EXPECT_EQ(resign_threshold, 6);
  EXPECT_EQ(draw_offer_count, 4);
  RunLine("list IM +inter");
  // Raised again because the GM entry left 6 here; the 9 expected below is then the IM entry's
  // doing.
  resign_threshold = 12;
  RunLine("name Inter");
  EXPECT_EQ(book_width, 4);
  EXPECT_EQ(resign_threshold, 9);
  EXPECT_EQ(resign_streak_needed, 5);
  kibitz_level = 0;
  RunLine("list AK +chatty");
  RunLine("name chatty");
  EXPECT_EQ(kibitz_level, 4);
  // Entries are compared in lower case, so one written with capitals never matches.
  kibitz_level = 0;
  RunLine("list AK +Loud");
  RunLine("name Loud");
  EXPECT_EQ(kibitz_level, 0);
}

TEST_F(ProtocolSettings, NameFillsTheTagsAndTournamentModeIgnoresTheLists) {
  // The side to move is taken as the named opponent's, and the engine's own name goes into the
  // other tag.
  game_wtm = 1;
  RunLine("name Alice");
  EXPECT_STREQ(tag_white, "Alice");
  EXPECT_STREQ(tag_black, "Tolvex 21.6 RV");
  game_wtm = 0;
  // Listed in lower case so that the name would match: the width staying at 5 instead of becoming
  // 3 is then due to tournament mode.
  RunLine("list GM +bob");
  tournament_on = 1;
  book_width = 5;
  RunLine("name Bob");
  EXPECT_STREQ(tag_black, "Bob");
  EXPECT_STREQ(tag_white, "Tolvex 21.6 RV");
  EXPECT_EQ(book_width, 5);
  game_wtm = 1;
}

TEST_F(ProtocolSettings, CommentarySettingsPingAndDraws) {
  RunLine("whisper 3");
  // A whisper level shares the variable with the kibitz level and is stored with 16 added: 3 + 16
  // = 19.
  EXPECT_EQ(kibitz_level, 19);
  RunLine("kibitz 3");
  EXPECT_EQ(kibitz_level, 3);
  ics_channel = 0;
  RunLine("channel 5 a*b*c");
  EXPECT_EQ(ics_channel, 5);
  EXPECT_STREQ(ics_channel_title, "abc");
  // Channel 0 with a title keeps the channel number and replaces the title, here cut from 40
  // characters to 31.
  RunLine("channel 0 " + std::string(40, 'x'));
  EXPECT_EQ(ics_channel, 5);
  EXPECT_EQ(std::string(ics_channel_title), std::string(31, 'x'));
  RunLine("channel 0");
  EXPECT_STREQ(ics_channel_title, "");

  // A ping waits only for the engine's own move; in every other state it is answered at once.
  pending_ping = 0;
  RunLine("ping 7");
  EXPECT_EQ(pending_ping, 0);
  control_block->ponder_search = 1;
  RunLine("ping 9");
  EXPECT_EQ(pending_ping, 0);
  control_block->ponder_search = 0;
  control_block->own_move_search = 1;
  RunLine("ping 11");
  EXPECT_EQ(pending_ping, 11);
  control_block->own_move_search = 0;
  pending_ping = 0;

  opponent_offered_draw = engine_offered_draw = 0;
  std::strcpy(tag_result, "*");
  RunLine("draw");
  EXPECT_EQ(opponent_offered_draw, 1);
  EXPECT_STREQ(tag_result, "*");
  engine_offered_draw = 1;
  RunLine("draw");
  EXPECT_STREQ(tag_result, "1/2-1/2");
  engine_offered_draw = opponent_offered_draw = 0;
  RunLine("result 0-1");
  EXPECT_STREQ(tag_result, "0-1");
  RunLine("result 2-0");
  EXPECT_STREQ(tag_result, "0-1");
  std::strcpy(tag_result, "*");

  EXPECT_EQ(RunLine("."), CMD_NOT_COMMAND);
  EXPECT_EQ(RunLine("bogus"), CMD_NOT_COMMAND);
  xboard_mode = 1;
  EXPECT_EQ(RunLine("."), CMD_DONE);
  EXPECT_EQ(RunLine("random"), CMD_DONE);
  EXPECT_EQ(RunLine("variant nocastle"), CMD_DONE);
}

}  // namespace
}  // namespace tolvex::command_tests
