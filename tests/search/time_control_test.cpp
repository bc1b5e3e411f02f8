// The time budget of a move and the decisions to stop a search.
#include "search/time_control.h"

#include <gtest/gtest.h>

#include <string>

#include "search/search_clock.h"
#include "tests/search/search_harness.h"

namespace tolvex {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

class TimeControlTest : public testing::SearchRecordTest {
 protected:
  std::string Budget(SearchType search_type = SEARCH_FOR_MOVE) {
    CaptureStdout();
    BudgetMoveTime(search_type);
    return GetCapturedStdout();
  }
  ControlBlock* cb() { return control_block; }
};

struct BudgetCase {
  const char* name;
  int control_mode, control_moves, control_time, moves_to_control;
  int own_clock, opponent_clock, increment, operator_time, ponder, fixed;
  int target, hard;
  const char* line;
};

TEST_F(TimeControlTest, BudgetUnderEachControl) {
  const BudgetCase cases[] = {
      {"40/120 with 10 moves in 30 minutes", 0, 40, 720000, 10, 180000, 180000, 0, 0, 1, 0, 18000,
       63000, "              time surplus   0.00  time limit 3:00 (+0.00) (10:30)\n"},
      {"sudden death 5 min + 2 s", 1, 60, 180000, 60, 30000, 30000, 200, 0, 1, 0, 1504, 9004,
       "              time limit 15.04 (+0.00) (1:30)\n"},
      {"sudden death 2.5 s + 2 s", 1, 60, 180000, 60, 250, 250, 200, 0, 1, 0, 100, 125,
       "              time limit 1.00 (+0.00) (1.25)\n"},
      {"sudden death, no increment, no pondering", 1, 60, 180000, 60, 35000, 35000, 0, 0, 0, 0, 750,
       7000, "              time limit 7.50 (+0.00) (1:10)\n"},
      {"fixed time per move", 0, 60, 180000, 60, 180000, 180000, 0, 0, 1, 100, 100, 100,
       "              time surplus   0.00  time limit 1.00 (+0.00) (1.00)\n"},
      // A fixed time longer than the clock leaves a tenth of the clock in hand.
      {"fixed time beyond the clock", 0, 60, 180000, 60, 300, 300, 0, 0, 1, 500, 270, 270,
       "              time surplus   0.00  time limit 2.70 (+0.00) (2.70)\n"},
      {"fixed time beyond the clock less the operator's reserve", 0, 60, 180000, 60, 1000, 1000, 0, 100, 1, 2000,
       800, 800, "              time surplus   0.00  time limit 8.00 (+0.00) (8.00)\n"},
      // Moves to control 0 (settc 0 ...) must not divide by zero.
      {"settc 0 5 5", 0, 60, 180000, 0, 30000, 30000, 0, 0, 1, 0, 6000, 15000,
       "              time surplus   5:00  time limit 1:00 (+0.00) (2:30)\n"},
      // Zero moves per control: from move 1 on the secondary control (30 in 15:00) applies.
      {"zero moves per control", 0, 0, 180000, 0, 30000, 30000, 0, 0, 1, 0, 6000, 15000,
       "              time surplus   5:00  time limit 1:00 (+0.00) (2:30)\n"},
  };
  for (const BudgetCase& c : cases) {
    testing::ResetSearchSettings();
    cb()->control_mode = c.control_mode;
    cb()->control_moves = c.control_moves;
    cb()->control_time = c.control_time;
    cb()->moves_to_control = c.moves_to_control;
    cb()->own_clock = c.own_clock;
    cb()->opponent_clock = c.opponent_clock;
    cb()->time_increment = c.increment;
    cb()->operator_time = c.operator_time;
    cb()->fixed_move_time = c.fixed;
    ponder_enabled = c.ponder;
    EXPECT_EQ(Budget(), c.line) << c.name;
    EXPECT_EQ(cb()->target_time, c.target) << c.name;
    EXPECT_EQ(cb()->hard_time_limit, c.hard) << c.name;
  }
}

// Sudden death with an increment: a reserve of operator time per move must count the moves the
// share assumes, so a healthy clock never gives an instant move, whatever moves_to_control says.
TEST_F(TimeControlTest, SuddenDeathWithIncrementNeverMovesInstantlyOnAHealthyClock) {
  for (int moves_to_control : {0, 1, 60, 1000}) {
    testing::ResetSearchSettings();
    cb()->control_mode = 1;
    cb()->moves_to_control = moves_to_control;
    cb()->own_clock = 30000;
    cb()->opponent_clock = 30000;
    cb()->time_increment = 200;
    cb()->operator_time = 100;
    Budget();
    EXPECT_EQ(cb()->target_time, (30000 - 23 * 100) / 23 + 200) << moves_to_control;
    EXPECT_GE(cb()->hard_time_limit, cb()->target_time) << moves_to_control;
  }
}

TEST_F(TimeControlTest, BehindOnTimeDividesTheTarget) {
  cb()->own_clock = 30000;
  cb()->opponent_clock = 1200000;
  EXPECT_EQ(Budget(), "tolvex is behind 32.0 on time, reducing by 1/96.\n"
                      "              time surplus   0.00  time limit 0.05 (+0.00) (35.00)\n");
  EXPECT_EQ(cb()->target_time, 500 / 96);
  cb()->opponent_is_computer = 1;
  Budget();
  EXPECT_EQ(cb()->target_time, 500);
}

TEST_F(TimeControlTest, ShortSearchForAPonderMoveUsesATenthAndPrintsNothing) {
  cb()->control_mode = 1;
  cb()->own_clock = 35000;
  cb()->opponent_clock = 35000;
  EXPECT_EQ(Budget(SEARCH_FOR_PONDER_MOVE), "");
  EXPECT_EQ(cb()->target_time, 1206 / 10);
  EXPECT_EQ(cb()->hard_time_limit, 3 * (1206 / 10));
}

// An annotation searches a game already played: the clock left by a game does not cut it.
TEST_F(TimeControlTest, AnnotationKeepsItsFixedTimeWhateverTheClock) {
  cb()->own_clock = 300;
  cb()->fixed_move_time = 500;
  Budget(SEARCH_FOR_ANNOTATION);
  EXPECT_EQ(cb()->target_time, 500);
  EXPECT_EQ(cb()->hard_time_limit, 500);
}

class StopDecisionTest : public TimeControlTest {
 protected:
  void SetUp() override {
    TimeControlTest::SetUp();
    cb()->display_mask = 0;
    cb()->search_iteration = 5;
    cb()->root_move_count = 2;
    cb()->root_move_list[0] = {0, 1, 0x80};
    cb()->root_move_list[1] = {0, 2, 0x80};
    cb()->target_time = 300;
    cb()->hard_time_limit = 1000;
    cb()->root_best_score = 0;
    cb()->last_iteration_score = 0;
    cb()->root_window_low = -40;
    RootBlock()->node_count = 0;
  }
  int StopAfter(int elapsed, int at_root = 1) {
    cb()->search_start_time = ReadSearchCentiseconds() - elapsed;
    return DecideSearchStop(RootBlock(), at_root);
  }
};

TEST_F(StopDecisionTest, ClockRules) {
  EXPECT_EQ(StopAfter(100), 0);         // before the target
  EXPECT_EQ(StopAfter(500), 1);         // past the target, score steady, at the root
  EXPECT_EQ(StopAfter(500, 0), 0);      // inside the tree it waits for the root up to 2 T
  EXPECT_EQ(StopAfter(700, 0), 1);      // past 2 T
  EXPECT_EQ(StopAfter(1100, 0), 1);     // past the hard limit
  cb()->root_best_score = -30;          // the score dropped: up to 2.5 T
  EXPECT_EQ(StopAfter(700, 0), 0);
  cb()->fixed_move_time = 300;
  EXPECT_EQ(StopAfter(310, 0), 1);
}

TEST_F(StopDecisionTest, LimitsAndModes) {
  cb()->search_iteration = 2;
  EXPECT_EQ(StopAfter(5000), 0);
  node_limit = 10;
  RootBlock()->node_count = 10;
  EXPECT_EQ(StopAfter(0), 1);
  node_limit = 0;
  cb()->search_iteration = 5;
  cb()->ponder_search = 1;
  EXPECT_EQ(StopAfter(5000), 0);
  cb()->ponder_search = 0;
  cb()->root_move_count = 1;
  EXPECT_EQ(StopAfter(0), 1);  // a single legal move after iteration 4
  cb()->root_move_count = 2;
  cb()->easy_move_flag = 1;
  EXPECT_EQ(StopAfter(101, 0), 1);  // an easy move stops at a third of the target
}

TEST_F(TimeControlTest, ClockKeeping) {
  cb()->control_mode = 2;
  cb()->moves_to_control = 2;
  cb()->own_clock = 1000;
  cb()->opponent_clock = 1000;
  cb()->time_increment = 0;
  cb()->secondary_control_time = 90000;
  cb()->secondary_control_moves = 30;
  CaptureStdout();
  ChargeClockAfterMove(300, 0, 0);
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_EQ(cb()->own_clock, 700);
  EXPECT_EQ(cb()->moves_to_control, 1);
  CaptureStdout();
  ChargeClockAfterMove(5000, 0, 0);  // more than the clock holds: it stops at 0
  EXPECT_EQ(GetCapturedStdout(), "time control reached\n");
  EXPECT_EQ(cb()->control_mode, 1);
  EXPECT_EQ(cb()->moves_to_control, 30);
  EXPECT_EQ(cb()->own_clock, 90000);
  EXPECT_EQ(cb()->opponent_clock, 91000);
  cb()->time_increment = 100;
  ChargeClockAfterMove(200000, 1, 0);
  EXPECT_EQ(cb()->opponent_clock, 100);
  ChargeClockAfterMove(50, 0, 3);
  EXPECT_EQ(cb()->opponent_clock, 150);
  // A control reached at 0 moves to go (settc 0 ...) adds the next control, never loops.
  cb()->moves_to_control = 0;
  CaptureStdout();
  ChargeClockAfterMove(10, 0, 0);
  EXPECT_EQ(GetCapturedStdout(), "time control reached\n");
  EXPECT_EQ(cb()->moves_to_control, 29);
}

}  // namespace
}  // namespace tolvex
