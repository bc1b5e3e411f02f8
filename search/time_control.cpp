/*
 * Turns the clocks into time limits for a move, decides during the search when to stop, and
 * charges the clocks afterwards. BudgetMoveTime sets target_time and hard_time_limit;
 * DecideSearchStop weighs them against the time since search_start_time and the course of the root
 * score. ChargeClockAfterMove updates the clocks and the moves to the next control, from which the
 * next budget is made. Times are in hundredths of a second.
 */
#include "search/time_control.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "common/control_block.h"
#include "common/format.h"
#include "common/game_state.h"
#include "common/print.h"
#include "search/search_clock.h"
#include "common/spin_lock.h"

namespace tolvex {

namespace {

struct BehindRow {
  double factor;
  int divisor;
};
// The largest factor comes first because the first match wins. With 1000 on the own clock against
// 5000, 8 * 1000 is not below 5000 but 4 * 1000 is, so the target is divided by 12.
constexpr BehindRow behind_time_table[] = {
    {32.0, 96}, {16.0, 48}, {8.0, 24}, {4.0, 12}, {2.0, 6}, {1.5, 3},
};

using Centis = std::int64_t;

// A search given its own time ("st") still stops with a tenth of the clock in hand, and the
// operator's reserve, so that its move reaches the board before the flag falls.
constexpr Centis CLOCK_IN_HAND_SHARE = 10;

struct Budget {
  Centis target = 0;
  Centis surplus = 0;
  Centis reserve_moves = 0;  // moves the operator-time reserve is counted for
};

// Sudden death: a fixed share of the clock, plus the increment when there is one. The
// operator reserve counts the moves that share assumes.
Budget SuddenDeathBudget(const ControlBlock* cb) {
  Budget budget;
  const Centis own = cb->own_clock;
  const Centis increment = cb->time_increment;
  if (increment != 0) {
    const Centis share = ponder_enabled ? 23 : 28;
    budget.reserve_moves = share;
    // With 6000 left, increment 100, operator time 10 and pondering off: (6000 - 280) / 28 + 100 =
    // 304. Below 600 the increment alone is spent, and below 300 half of it.
    budget.target = std::max<Centis>(own - share * cb->operator_time, 0) / share + increment;
    if (own < 600) budget.target = increment;
    if (own < 300) budget.target /= 2;
  } else {
    const Centis share = ponder_enabled ? 29 : 35;
    budget.reserve_moves = share;
    budget.target = own / share;
  }
  return budget;
}

// Moves in a time: the average per move, doubled while there is time in hand.
Budget MovesInTimeBudget(const ControlBlock* cb) {
  Budget budget;
  const Centis moves = std::max(cb->moves_to_control, 0);
  const Centis divisor_moves = std::max<Centis>(moves, 1);
  const Centis op = cb->operator_time;
  const Centis own = cb->own_clock;
  const bool secondary = cb->game_move_number > cb->control_moves;
  const Centis control_time = secondary ? cb->secondary_control_time : cb->control_time;
  const Centis control_moves =
      std::max<Centis>(secondary ? cb->secondary_control_moves : cb->control_moves, 1);
  // For 40 moves in 30000, operator time 10, no increment and 10 moves left on a clock of 15000:
  // average 29900 / 40 = 747, surplus 15000 - 7570 = 7430, limit 14900 / 10 = 1490. The target is
  // 747, or 1490 once the surplus reaches its threshold.
  const Centis average = (control_time - moves * op) / control_moves;
  budget.surplus = std::max<Centis>(own - (op + average) * moves, 0);
  const Centis limit = (own + (cb->time_increment - op) * moves) / divisor_moves;
  budget.target = budget.surplus < cb->surplus_threshold ? std::min(limit, average)
                                                          : std::min(limit, 2 * average);
  budget.reserve_moves = moves;
  return budget;
}

void PrintTimeLine(const ControlBlock* cb, Centis surplus, Centis extra) {
  if (cb->control_mode == 0) {
    EmitMessage(SHOW_GENERAL, "              time surplus %s  ",
                FormatSearchTime(static_cast<std::uint32_t>(surplus)));
  } else {
    EmitMessage(SHOW_GENERAL, "              ");
  }
  EmitMessage(SHOW_GENERAL, "time limit %s", FormatCompactTime(static_cast<std::uint32_t>(cb->target_time)));
  EmitMessage(SHOW_GENERAL, " (+%s)", FormatCompactTime(static_cast<std::uint32_t>(extra)));
  EmitMessage(SHOW_GENERAL, " (%s)", FormatCompactTime(static_cast<std::uint32_t>(cb->hard_time_limit)));
  if (usage_percent > 0 || usage_percent < 0) {
    EmitMessage(SHOW_GENERAL, "/");
    EmitMessage(SHOW_GENERAL, "(%d)", usage_percent);
  }
  if (cb->easy_move_flag) EmitMessage(SHOW_GENERAL, " [easy move]");
  EmitMessage(SHOW_GENERAL, "\n");
}

std::int32_t ToCentis(Centis value) {
  return static_cast<std::int32_t>(std::clamp<Centis>(value, -2000000000, 2000000000));
}

// The longest a fixed-time search may think on the engine's own clock.
Centis ClockLeftForFixedTime(const ControlBlock* cb) {
  const Centis own = std::max(cb->own_clock, 0);
  // With 6000 on the clock and operator time 10 this gives 6000 - 600 - 10 = 5390.
  return std::max<Centis>(own - own / CLOCK_IN_HAND_SHARE - cb->operator_time, 0);
}

int TakenRootEntries(const ControlBlock* cb) {
  int taken = 0;
  for (int i = 0; i < cb->root_move_count; ++i) {
    if (cb->root_move_list[i].flags & 0x80) ++taken;
  }
  return taken;
}

}  // namespace

// The order of the steps matters: the hard limit is derived before the usage, pondering and
// timebook adjustments, so those change the target alone. A fixed time then replaces both, and a
// ponder-move or book search scales down what stands.
void BudgetMoveTime(SearchType search_type) {
  ControlBlock* cb = control_block;
  const Centis own = cb->own_clock;
  const Centis op = cb->operator_time;
  Budget budget = cb->control_mode == 1 ? SuddenDeathBudget(cb) : MovesInTimeBudget(cb);
  Centis target = budget.target;
  const Centis surplus = budget.surplus;
  if (cb->time_increment > 200 && cb->moves_since_book < 2) target = target * 12 / 10;
  if (target <= 0) target = 5;
  // In sudden death with 6000 left, no increment, operator time 10 and pondering off: target 171,
  // hard 171 + 5650 / 4 = 1583, cut to 7 * 171 = 1197. The target itself later drops to 128.
  Centis hard = target + std::max<Centis>(own - op * budget.reserve_moves, 0) / 4 + surplus / 2;
  hard = std::min(hard, 7 * target);
  hard = std::min(hard, own / 2);
  if (usage_percent != 0) target = static_cast<Centis>((1 + usage_percent * 0.01) * target);
  if (!ponder_enabled) target = 3 * target / 4;

  Centis extra = 0;
  if (cb->timebook_percent > 0 && cb->moves_since_book < cb->timebook_span) {
    // The extra shrinks with each move out of book. For span 10, 50 percent and target 400 the
    // first move gets 11 * 50 * 400 / 10 / 100 = 220 and the tenth 40.
    extra = (Centis{cb->timebook_span - cb->moves_since_book + 1} * cb->timebook_percent * target /
             cb->timebook_span) / 100;
    target += extra;
  }

  if (tournament_on != 1 && !cb->opponent_is_computer) {
    for (const BehindRow& row : behind_time_table) {
      if (row.factor * own < cb->opponent_clock) {
        target /= row.divisor;
        EmitMessage(SHOW_GENERAL, "tolvex is behind %4.1f on time, reducing by 1/%d.\n", row.factor,
                    row.divisor);
        break;
      }
    }
    if (cb->time_increment == 0 && cb->opponent_clock > own) {
      if (own < 3000) target /= 2;
      if (own < 2000) target /= 2;
      if (own < 1000) target = 1;
    }
  }
  if (cb->fixed_move_time) {
    target = hard = cb->fixed_move_time;
    // An annotation searches positions of a game already played: no clock runs for it.
    if (search_type != SEARCH_FOR_ANNOTATION) target = hard = std::min(hard, ClockLeftForFixedTime(cb));
  }
  if (search_type == SEARCH_FOR_PONDER_MOVE || cb->book_search.load(std::memory_order_relaxed)) {
    target /= 10;
    hard = 3 * target;
  }
  if (cb->control_mode == 0 && cb->fixed_move_time == 0) {
    target = std::min<Centis>(target, 3 * Centis{cb->control_time} / std::max(cb->control_moves, 1));
  }
  cb->target_time = ToCentis(target);
  cb->hard_time_limit = ToCentis(hard);
  if (search_type != SEARCH_FOR_PONDER_MOVE) PrintTimeLine(cb, surplus, extra);
  if (cb->target_time <= 1) {
    // Besides raising the target to 1, this clears the usage setting, which outlives this budget
    // and so affects later moves too.
    cb->target_time = 1;
    usage_percent = 0;
  }
}

// Callers hold output_lock and add the move and the carriage return themselves. A question mark
// stands for pondering, an asterisk for other searches.
void WriteStatusLine(SmpBlock* block, int iteration, std::uint32_t elapsed) {
  ControlBlock* cb = control_block;
  WriteDirect(cb->ponder_search.load(std::memory_order_relaxed) ? "               %2i   %s%7s?  "
                                                                : "               %2i   %s%7s*  ",
              iteration, FormatSearchTime(elapsed), block->root_progress_text);
  if (cb->display_mask & SHOW_MOVENUM) {
    WriteDirect("%d. ", cb->game_move_number);
    if (!cb->root_side) WriteDirect("... ");
  }
}

// Returns 1 to stop. at_root says that the caller stands between root moves; milder cases return
// it, so a root move in progress may finish. While one entry is taken, they may stop inside it as
// well.
int DecideSearchStop(SmpBlock* block, int at_root) {
  ControlBlock* cb = control_block;
  const Centis elapsed = static_cast<std::uint32_t>(ReadSearchCentiseconds() - cb->search_start_time);
  // The first root move of the first iteration always gets its value, so that no limit
  // leaves the root without a move to play.
  if (cb->search_iteration == 1 && cb->best_move_depth == 0) return 0;
  if (node_limit > 0 && block->node_count >= static_cast<std::uint64_t>(node_limit)) return 1;
  if (cb->root_move_count == 1 && !cb->book_search.load(std::memory_order_relaxed) && !annotating &&
      !cb->ponder_search.load(std::memory_order_relaxed) && cb->search_iteration > 4) {
    return 1;
  }
  const int taken = TakenRootEntries(cb);
  if (taken == 1) at_root = 1;
  // The time limits below do not apply to the first two iterations; the node limit above does.
  if (cb->search_iteration <= 2) return 0;

  if (block->node_count > static_cast<std::uint64_t>(std::max(cb->noise_threshold, 0)) &&
      (cb->display_mask & SHOW_MOVES) && elapsed > cb->next_status_time) {
    SpinLockGuard guard(cb->output_lock);
    WriteStatusLine(block, cb->search_iteration, static_cast<std::uint32_t>(elapsed));
    WriteDirect("%s(%snps)             \r", block->current_root_san,
                FormatNodeCount(static_cast<std::uint64_t>(std::max(cb->current_nps, 0))));
    cb->next_status_time = ToCentis((elapsed / 1500) * 1500 + 1500);
  }

  if (cb->ponder_search.load(std::memory_order_relaxed) || analyzing) return 0;
  const Centis target = cb->target_time;
  if (elapsed > cb->hard_time_limit) return 1;
  if (cb->easy_move_flag && cb->fixed_move_time == 0 && target > 100 && elapsed >= target / 3) return 1;
  if (elapsed < target) return 0;
  if (cb->fixed_move_time) return 1;

  const int best = cb->root_best_score;
  const int last = cb->last_iteration_score;
  const int fail_lows = cb->root_move_count > 0 ? cb->root_move_list[0].flags & 0x07 : 0;
  if (best == cb->root_window_low && fail_lows == 0 && taken == 1) return 1;
  // Trouble is a drop of more than 24 or a fail low, unless the score is above 350 and at most 50
  // down. With target 400, last 40 and best 0, the search runs to 1000 and then stops between root
  // moves; with best -40 it runs to 2800. Both need the hard limit to allow it and more than 500
  // left on the clock.
  if ((best < last - 24 || fail_lows) && (best <= 350 || best < last - 50)) {
    if (elapsed < 5 * target / 2 && elapsed + 500 < cb->own_clock) return 0;
    if ((best >= last - 67 && fail_lows == 0) || best > 550) return at_root;
    if (elapsed < 7 * target && elapsed + 500 < cb->own_clock) return 0;
    return 1;
  }
  // Without trouble, a root move in progress may run on until twice the target.
  return elapsed <= 2 * target ? at_root : 1;
}

// Mode 0 with side 0 charges the own clock, mode 1 grants the next control without charging
// anyone, and other calls charge the opponent.
void ChargeClockAfterMove(int time_used, int side, int mode) {
  ControlBlock* cb = control_block;
  time_used = std::max(time_used, 0);
  // Both clocks get the new period at once, so the opponent's branch does not add it again. Mode 2
  // becomes 1, after which BudgetMoveTime reckons with sudden death.
  auto control_reached = [cb] {
    if (cb->control_mode == 2) cb->control_mode = 1;
    cb->moves_to_control += cb->secondary_control_moves;
    cb->own_clock += cb->secondary_control_time;
    cb->opponent_clock += cb->secondary_control_time;
    EmitMessage(SHOW_ALWAYS, "time control reached\n");
  };
  if (mode == 0 && side == 0) {
    cb->moves_to_control -= 1;
    // The charge stops at zero: 300 used with 200 left leaves 0, not -100, before anything is
    // added.
    cb->own_clock -= std::min(time_used, std::max(cb->own_clock, 0));
    if (cb->moves_to_control <= 0) control_reached();
    cb->own_clock += cb->time_increment;
    return;
  }
  if (mode == 1) {
    control_reached();
    cb->own_clock += cb->time_increment;
    return;
  }
  cb->opponent_clock -= std::min(time_used, std::max(cb->opponent_clock, 0));
  cb->opponent_clock += cb->time_increment;
}

}  // namespace tolvex
