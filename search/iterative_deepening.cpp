/*
 * Searches the root position one depth after another until a limit, a stop or a settled result
 * ends the work. DriveIterativeDeepening tries the book first, then prepares the root moves,
 * tablebase limit, time budget and helpers. An iteration seeds the hash table with the last line,
 * searches a window around the last score and widens it when the value falls outside. State is
 * shared through control_block and its block 0. Flags on the first root move record how far the
 * window has been widened; the root node counts must be sorted and shown before they are cleared
 * for the next iteration.
 */
#include "search/iterative_deepening.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/bitboards.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "common/book_hooks.h"
#include "common/control_block.h"
#include "common/format.h"
#include "common/game_state.h"
#include "common/piece_values.h"
#include "common/print.h"
#include "search/helper_threads.h"
#include "search/root_search.h"
#include "search/search_clock.h"
#include "search/search_output.h"
#include "search/search_settings.h"
#include "search/time_control.h"
#include "search/transposition_table.h"
#include "tablebase/tablebase_probe.h"

namespace tolvex {

namespace {

// One beyond the mate value, so that a mate score still falls inside a fully open window.
constexpr int OPEN_WINDOW = MATE_VALUE + 1;
// Half the width of the window an iteration starts with around the last score.
constexpr int ASPIRATION_WINDOW = 40;
constexpr int MAX_ITERATIONS = 60;

// Either flag ends the search; FinishSearch later tells them apart to decide whether statistics
// are printed.
bool Stopped(const ControlBlock* cb) {
  return cb->stop_search.load(std::memory_order_relaxed) != 0 ||
         cb->time_stop_count.load(std::memory_order_relaxed) != 0;
}

// Near a pawn race that the probe could misjudge (an en passant capture, a double step),
// the root's tablebase result is not trusted to end the search.
bool RootTrusted(const SmpBlock* block) {
  const BoardState& board = block->board_state;
  if (board.w_pawn == 0 || board.b_pawn == 0) return true;
  const int white = FindHighestSquare(board.w_pawn);
  const int black = FindHighestSquare(board.b_pawn);
  if (std::abs(FileOf(white) - FileOf(black)) != 1) return true;
  // Ranks count from 0, so 1 is white's home rank and 6 is black's. With a white pawn on e2 and a
  // black pawn on d4 (ranks 1 and 3, neighbouring files), e2-e4 would allow an en passant capture,
  // so the result is false. The next line is the mirror case for black's double step.
  if (RankOf(white) == 1 && RankOf(black) >= 3) return false;
  if (RankOf(black) == 6 && RankOf(white) <= 4) return false;
  return block->ply_status[1].enpassant_square == 0;
}

void ClearSearchCounters(SmpBlock* block) {
  block->eval_count = block->tb_probe_count = block->tb_hit_count = 0;
  block->check_ext_count = block->onerep_ext_count = block->mate_ext_count = 0;
  block->pp_ext_count = block->reduce_try_count = block->reduce_done_count = 0;
}

// Puts the previous line's moves into the table so that each iteration follows it first.
void InstallPreviousLine(SmpBlock* block, int wtm) {
  int side = wtm;
  int installed = 0;
  const int length = std::min<int>(block->pv_lines[0].pathl, MAX_SEARCH_PLY - 1);
  // The line is copied one ply deeper at each step, so pv_lines[p] holds it for ply p. A move is
  // checked before it is seeded or made, because applying a move that does not fit the position
  // would corrupt the board. The first illegal move ends the loop with the earlier ones still
  // installed.
  for (int p = 1; p <= length; ++p) {
    block->pv_lines[p] = block->pv_lines[p - 1];
    const MoveWord move = block->pv_lines[p].path_moves[p];
    if (!ConfirmMoveLegal(block, side, p, move)) {
      EmitMessage(SHOW_ALWAYS, "ERROR, not installing bogus move at ply=%d\n", p);
      EmitMessage(SHOW_ALWAYS, "not installing from=%d  to=%d  piece=%d\n", MoveFrom(move), MoveTo(move),
                  MovePiece(move));
      break;
    }
    SeedHashWithPvMove(block, p, side);
    ApplyMove(block, move, p, side);
    side = !side;
    installed = p;
  }
  // The moves are taken back in reverse order, which restores the root position. side is flipped
  // before each retraction because it was flipped after each move: after three installed moves the
  // first flip gives the side that made the third.
  for (int p = installed; p >= 1; --p) {
    side = !side;
    RetractMove(block, block->pv_lines[p].path_moves[p], p, side);
  }
}

constexpr std::int64_t INPUT_CHECKS_PER_SECOND = 100;

// Nodes between checks that keep input answered within about 10 ms at a thread's speed.
std::int64_t InputCheckNodes(std::int64_t nodes_per_second) {
  return std::max<std::int64_t>(nodes_per_second / INPUT_CHECKS_PER_SECOND, 1000);
}

// Chooses how many nodes pass between two clock and input checks. At 2,000,000 nodes per second on
// 4 threads a thread does 500,000; the input cap then cuts the interval to 5,000. At 20,000 per
// thread with target_time of at most 50 (half a second), the floor of 50,000 is divided by 100 to
// give 500, below the cap's minimum of 1,000. Before any node is counted there is no measured
// speed, so the old interval stays.
void SetTimeCheckInterval(ControlBlock* cb, const SmpBlock* block) {
  if (block->node_count == 0) return;
  const std::int64_t threads = std::max(cb->thread_count, 1);
  const std::int64_t per_thread = std::max(cb->current_nps, 0) / threads;
  std::int64_t interval;
  if (analyzing) {
    interval = std::min<std::int64_t>(per_thread, 50000);
  } else {
    interval = std::max<std::int64_t>(per_thread, 50000);
    if (cb->target_time <= 50) {
      interval /= 100;
    } else if (cb->target_time <= 100) {
      interval /= 20;
    } else if (cb->target_time <= 300) {
      interval /= 10;
    }
  }
  // Input is looked at only at these checks: keep them about 10 ms apart at the measured
  // speed, so that "?", "ping" and the opponent's move are answered at once. A check costs
  // a clock read and an input poll, well under a microsecond.
  interval = std::min(interval, InputCheckNodes(per_thread));
  // A node limit overrides the timing rules: the next check falls due when the remaining nodes are
  // used up. Once the limit is passed the difference is zero or negative, and the clamp turns it
  // into 1.
  if (node_limit > 0) interval = std::int64_t{node_limit} - static_cast<std::int64_t>(block->node_count);
  cb->time_check_interval = static_cast<std::int32_t>(std::clamp<std::int64_t>(interval, 1, 3000000));
}

// The marks follow the widening steps: 1 after the first failure (100 points), 3 after the second
// (another 200, so 300 in total), and M once the bound is fully open.
const char* FailMark(int flags, bool up) {
  if (flags & (up ? 0x20 : 0x04)) return "M";
  if (flags & (up ? 0x10 : 0x02)) return "3";
  return "1";
}

void PrintMoveNumberPrefix(const ControlBlock* cb, int wtm, int category) {
  if (!(cb->display_mask & SHOW_MOVENUM)) return;
  EmitMessage(category, "%d. ", cb->game_move_number);
  if (!wtm) EmitMessage(category, "... ");
}

void ReportFailHigh(ControlBlock* cb, SmpBlock* block, int wtm, int value) {
  const int flags = cb->root_move_list[0].flags;
  const std::uint32_t elapsed = cb->display_time - cb->search_start_time;
  char mark[4];
  // The sign is from white's point of view: a fail high is good for the side to move, so it shows
  // as + for white and - for black. ReportFailLow uses the opposite signs.
  std::snprintf(mark, sizeof(mark), "%s%s", wtm ? "+" : "-", FailMark(flags, true));
  EmitMessage(SHOW_CHANGES, "               %2i   %s     %2s   ", cb->search_iteration,
              FormatSearchTime(elapsed), mark);
  PrintMoveNumberPrefix(cb, wtm, SHOW_CHANGES);
  const char* san = RenderMoveText(block, block->pv_lines[1].path_moves[1], 1, wtm);
  EmitMessage(SHOW_CHANGES, "%s!!\n", san);
  cb->pv_text[0] = 0;
  if (cb->display_mask & SHOW_MOVENUM) {
    std::snprintf(cb->pv_text, sizeof(cb->pv_text), wtm ? " %d." : " %d. ...", cb->game_move_number);
  }
  // The move is appended after the optional number, giving " 12. Nf3!!" for white or " 12. ...
  // Nf6!!" for black; the remaining size passed to snprintf keeps the text within pv_text.
  const std::size_t used = std::strlen(cb->pv_text);
  std::snprintf(cb->pv_text + used, sizeof(cb->pv_text) - used, " %s!!", san);
  SendKibitzWhisperPost(KIBITZ_NEW_BEST_LINE, wtm, cb->search_iteration, elapsed, value, block->node_count,
                        block->tb_hit_count, cb->pv_text);
}

void ReportFailLow(ControlBlock* cb, SmpBlock* block, int wtm) {
  const int flags = cb->root_move_list[0].flags;
  const std::uint32_t elapsed = ReadSearchCentiseconds() - cb->search_start_time;
  char mark[4];
  std::snprintf(mark, sizeof(mark), "%s%s", wtm ? "-" : "+", FailMark(flags, false));
  EmitMessage(SHOW_VARIATION, "               %2i   %s     %2s   ", cb->search_iteration,
              FormatSearchTime(elapsed), mark);
  PrintMoveNumberPrefix(cb, wtm, SHOW_VARIATION);
  EmitMessage(SHOW_VARIATION, "%s\n", RenderMoveText(block, cb->root_move_list[0].entry_move, 1, wtm));
}

// Sets the next of three bits and keeps the lower ones, so repeated failures step through first,
// second, third. The ExtendWindow functions test the highest bit first and so use the latest step.
void MarkFlag(std::uint8_t& flags, int first, int second, int third) {
  if (flags & second) {
    flags |= third;
  } else if (flags & first) {
    flags |= second;
  } else {
    flags |= first;
  }
}

// Searches one iteration, widening the window after each fail high or fail low.
int SearchIteration(ControlBlock* cb, SmpBlock* block, int wtm) {
  for (;;) {
    // The release store makes the block's earlier writes visible to a thread that reads this
    // pointer with acquire ordering.
    cb->thread_work[0].store(block, std::memory_order_release);
    const int v = RunRootMoveLoop(block, cb->root_window_low, cb->root_window_high, wtm,
                                  DEPTH_PER_PLY * cb->search_iteration + 2);
    // Until the node count exceeds noise_threshold, fail reports are held back, which keeps very
    // short iterations from flooding the output.
    cb->noise_passed = block->node_count > static_cast<std::uint64_t>(std::max(cb->noise_threshold, 0));
    if (Stopped(cb)) return v;
    RootMoveEntry& first = cb->root_move_list[0];
    // A window already open on the failing side cannot widen: the value stands.
    if (v >= cb->root_window_high && cb->root_window_high >= OPEN_WINDOW) return v;
    if (v <= cb->root_window_low && cb->root_window_low <= -OPEN_WINDOW) return v;
    if (v >= cb->root_window_high) {
      MarkFlag(first.flags, 0x08, 0x10, 0x20);
      // Both bounds are recomputed from the flags. A bound whose side has no failure bit set stays
      // as it is; one that failed earlier moves outward again. root_best_score must restart at the
      // new lower bound, since the repeated search has yet to find a move above it.
      cb->root_window_low = cb->root_best_score = ExtendWindowDown(first.flags, cb->root_window_low);
      cb->root_window_high = ExtendWindowUp(first.flags, cb->root_window_high);
      first.flags &= ~0x80;
      first.node_count = 0;
      if (cb->noise_passed) ReportFailHigh(cb, block, wtm, v);
      continue;
    }
    if (v <= cb->root_window_low) {
      // If the first root move already carries a fail high mark, a fail low is accepted instead of
      // widening again, so the two kinds of failure do not keep alternating.
      if (first.flags & 0x38) return v;
      MarkFlag(first.flags, 0x01, 0x02, 0x04);
      cb->root_window_low = cb->root_best_score = ExtendWindowDown(first.flags, cb->root_window_low);
      cb->root_window_high = ExtendWindowUp(first.flags, cb->root_window_high);
      first.flags &= ~0x80;
      first.node_count = 0;
      cb->easy_move_flag = 0;
      if (cb->noise_passed && !Stopped(cb)) ReportFailLow(cb, block, wtm);
      continue;
    }
    return v;
  }
}

// A correct iteration of a test position counts towards the early exit.
void CountCorrectIteration(const SmpBlock* block, int& correct) {
  if (solution_count > 0) {
    const MoveWord best = block->pv_lines[0].path_moves[1];
    bool listed = false;
    for (int i = 0; i < solution_count && i < MAX_SOLUTIONS; ++i) {
      if ((solution_moves[i] & MOVE_WHOLE_MASK) == (best & MOVE_WHOLE_MASK)) listed = true;
    }
    // A listed move is correct when solutions are to be found, and an unlisted one when they are
    // to be avoided. A wrong iteration resets the count to 0, so test_exit_count is compared with
    // consecutive successes: right, right, wrong, right leaves 1.
    correct = listed != (solutions_avoid != 0) ? correct + 1 : 0;
  } else {
    correct = solutions_avoid ? correct + 1 : 0;
  }
}

// A bubble sort that starts at index 1, so the first move keeps its place whatever its count.
// Counts of 900, 50, 300, 300 become 900, 300, 300, 50. The strict comparison leaves equal counts
// in their order and lets the loop end.
void OrderRootMovesByNodes(ControlBlock* cb) {
  RootMoveEntry* list = cb->root_move_list;
  for (bool swapped = cb->root_move_count > 2; swapped;) {
    swapped = false;
    for (int i = 1; i + 1 < cb->root_move_count; ++i) {
      if (list[i].node_count < list[i + 1].node_count) {
        std::swap(list[i], list[i + 1]);
        swapped = true;
      }
    }
  }
}

void ShowRootNodeCounts(ControlBlock* cb, SmpBlock* block, int wtm) {
  if (!(cb->display_mask & SHOW_NODES)) return;
  EmitMessage(SHOW_GENERAL, "       move       nodes      hi/low\n");
  std::uint64_t total = 0;
  for (int i = 0; i < cb->root_move_count; ++i) {
    const RootMoveEntry& entry = cb->root_move_list[i];
    EmitMessage(SHOW_GENERAL, " %10s  %10" PRIu64 "       %d   %d\n",
                RenderMoveText(block, entry.entry_move, 1, wtm), entry.node_count,
                (entry.flags & 0x38) ? 1 : 0, (entry.flags & 0x07) ? 1 : 0);
    total += entry.node_count;
  }
  EmitMessage(SHOW_NODES, "      total  %10" PRIu64 "\n", total);
}

// Starts the root list afresh for the next iteration, marking the moves that took a large share of
// the work. If the first move used 3,000 nodes, the threshold is 1,000: a move with 1,001 is
// marked, one with 1,000 is not. Only the first 16 entries are considered. Clearing the flags also
// drops the fail marks, so the next window widens from its first step again.
void MarkBigRootMoves(ControlBlock* cb) {
  RootMoveEntry* list = cb->root_move_list;
  for (int i = 0; i < cb->root_move_count; ++i) list[i].flags = 0;
  if (cb->root_move_count > 0 && list[0].node_count > 1000) {
    const std::uint64_t third = list[0].node_count / 3;
    for (int i = 0; i < std::min(cb->root_move_count, 16); ++i) {
      if (list[i].node_count > third) list[i].flags |= 0x40;
    }
  }
  for (int i = 0; i < cb->root_move_count; ++i) list[i].node_count = 0;
}

// elapsed is in hundredths of a second, hence the factor 100: 500,000 nodes in 250 units give
// 200,000 per second. The cap keeps the result within 32 bits. At 10 units or fewer the
// measurement is too coarse, so the old speed stays or, with fallback, 1,000,000 is assumed.
void UpdateNps(ControlBlock* cb, const SmpBlock* block, std::uint32_t elapsed, bool fallback) {
  if (elapsed > 10) {
    cb->current_nps = static_cast<std::int32_t>(std::min<std::uint64_t>(block->node_count * 100 / elapsed, 2000000000));
  } else if (fallback) {
    cb->current_nps = 1000000;
  }
}

bool EndsSearch(ControlBlock* cb, SmpBlock* block, int wtm, int v, int correct, bool trusted) {
  const int iteration = cb->search_iteration;
  // A mate score ends the search when the mate is short enough for the depth reached and beats
  // last_mate_score. At iteration 10 the score must be at least MATE_VALUE - 11; a longer mate is
  // searched further, as a shorter one may exist.
  if (v > MATE_THRESHOLD && iteration > 3 && v >= MATE_VALUE - 1 - iteration && v > last_mate_score) return true;
  if (depth_limit > 0 && iteration >= depth_limit) return true;
  if (Stopped(cb)) return true;
  if (cb->own_move_search.load(std::memory_order_relaxed) &&
      static_cast<std::int64_t>(ReadSearchCentiseconds() - cb->search_start_time) >= cb->target_time) {
    return true;
  }
  if (correct >= test_exit_count) return true;
  int probe = 0;
  // The cheap conditions come first, so the tables are probed only when the position is small
  // enough and its result may be relied on. The looked-up score is not used here; a successful
  // lookup is itself the reason to end.
  if (iteration > 3 && block->board_state.TotalPieces <= tb_max_pieces && trusted && tb_probe_limit > 0 &&
      !tb_root_untrusted && LookUpTablebaseScore(block, 1, wtm, probe)) {
    return true;
  }
  return node_limit > 0 && block->node_count >= static_cast<std::uint64_t>(node_limit);
}

void PrintStatistics(ControlBlock* cb, SmpBlock* block) {
  // Adding one to both counts avoids a division by zero when no cutoff occurred; the percentage
  // then reads 100. With 899 first-move cutoffs out of 999 it is 90,000 / 1,000 = 90.
  ++block->cutoff_count;
  ++block->first_move_cutoff_count;
  EmitMessage(SHOW_STATS, "              time=%s  mat=%d",
              FormatCompactTime(cb->display_time - cb->search_start_time),
              block->board_state.material_evaluation / std::max(pawn_value, 1));
  EmitMessage(SHOW_STATS, "  n=%" PRIu64, block->node_count);
  EmitMessage(SHOW_STATS, "  fh=%" PRIu64 "%%", block->first_move_cutoff_count * 100 / block->cutoff_count);
  EmitMessage(SHOW_STATS, "  nps=%s\n", FormatNodeCount(static_cast<std::uint64_t>(std::max(cb->current_nps, 0))));
  EmitMessage(SHOW_EXTSTATS, "              ext-> check=%s ", FormatNodeCount(block->check_ext_count));
  EmitMessage(SHOW_EXTSTATS, "1rep=%s ", FormatNodeCount(block->onerep_ext_count));
  EmitMessage(SHOW_EXTSTATS, "mate=%s ", FormatNodeCount(block->mate_ext_count));
  EmitMessage(SHOW_EXTSTATS, "pp=%s ", FormatNodeCount(block->pp_ext_count));
  EmitMessage(SHOW_EXTSTATS, "reduce=%s", FormatNodeCount(block->reduce_try_count));
  EmitMessage(SHOW_EXTSTATS, "/%s\n", FormatNodeCount(block->reduce_done_count));
  EmitMessage(SHOW_EXTSTATS, "              predicted=%d  evals=%s  50move=%d", predicted_count,
              FormatNodeCount(block->eval_count), block->ply_status[0].fifty_move_count);
  EmitMessage(SHOW_EXTSTATS, "  EGTBprobes=%s", FormatNodeCount(block->tb_probe_count));
  EmitMessage(SHOW_EXTSTATS, "  hits=%s\n", FormatNodeCount(block->tb_hit_count));
  EmitMessage(SHOW_EXTSTATS, "              SMP->  splits=%d  aborts=%d  data=%d/%d  ",
              cb->split_count.load(std::memory_order_relaxed),
              cb->split_abort_count.load(std::memory_order_relaxed),
              cb->blocks_in_use_peak.load(std::memory_order_relaxed), 4096);
  EmitMessage(SHOW_EXTSTATS, "elap=%s\n", FormatCompactTime(cb->search_elapsed));
}

// The common exit for book moves, early stops and finished searches. It returns
// last_iteration_score, so an interrupted iteration without a usable score leaves the previous one
// standing. root_move_filter is cleared here so that it does not carry over into the next search.
int FinishSearch(ControlBlock* cb, SmpBlock* block) {
  const std::uint32_t now = ReadSearchCentiseconds();
  cb->display_time = now;
  cb->search_elapsed = now - cb->stats_start_time;
  UpdateNps(cb, block, cb->search_elapsed, false);
  if (block->tb_probe_count == 0) {
    // A running average that gives the new speed one tenth of the weight: 1,000,000 followed by
    // 2,000,000 becomes 1,100,000. Searches that probed tablebases are left out, since probing
    // distorts the node rate. The 9LL makes the product 64 bits wide, as nine times the speed can
    // exceed 32 bits.
    cb->average_nps = cb->average_nps ? static_cast<std::int32_t>((9LL * cb->average_nps + cb->current_nps) / 10)
                                      : cb->current_nps;
  }
  block->eval_count = std::max<std::uint64_t>(block->eval_count, 1);
  // A stop that did not come from the clock suppresses the statistics; running out of time still
  // prints them.
  const bool aborted = cb->stop_search.load(std::memory_order_relaxed) &&
                       !cb->time_stop_count.load(std::memory_order_relaxed);
  if (!aborted && !cb->puzzle_search.load(std::memory_order_relaxed)) PrintStatistics(cb, block);
  cb->move_end_time = ReadSearchCentiseconds();
  root_move_filter = 0;
  return cb->last_iteration_score;
}

void SetStartTimes(ControlBlock* cb) {
  const std::uint32_t now = ReadSearchCentiseconds();
  cb->move_start_time = cb->search_start_time = cb->stats_start_time = now;
}

int SearchWithoutMoves(ControlBlock* cb, SmpBlock* block, int wtm) {
  cb->move_end_time = ReadSearchCentiseconds();
  block->pv_lines[0].pathl = 0;
  block->pv_lines[0].path_depth = 0;
  // With no root move the position is decided: mate when the side to move is in check, otherwise a
  // draw at that side's draw value.
  cb->root_best_score = SideInCheck(block, wtm) ? MATED_AT_ROOT_SCORE : cb->draw_value[wtm];
  EmitMessage(SHOW_SEARCH_HEAD, "              depth   time  score   variation\n");
  EmitMessage(SHOW_SEARCH_HEAD, "                                    (no moves)\n");
  block->node_count = 1;
  if (!cb->puzzle_search.load(std::memory_order_relaxed)) cb->last_iteration_score = cb->root_best_score;
  return cb->root_best_score;
}

}  // namespace

// Lowers a bound by the widest step recorded in the flags. Starting from -5, the first failure
// gives -105, the second -305, and the third opens the window completely. ExtendWindowUp mirrors
// this with the fail high bits.
int ExtendWindowDown(int flags, int bound) {
  if (flags & 0x04) return -OPEN_WINDOW;
  if (flags & 0x02) return bound - 200;
  if (flags & 0x01) return bound - 100;
  return bound;
}

int ExtendWindowUp(int flags, int bound) {
  if (flags & 0x20) return OPEN_WINDOW;
  if (flags & 0x10) return bound + 200;
  if (flags & 0x08) return bound + 100;
  return bound;
}

void RefreshTrojanCheck(SmpBlock* block) {
  ControlBlock* cb = control_block;
  const BoardState& b = block->board_state;
  auto minor = [&b](int square, int sign) {
    return b.board[square] == sign * PIECE_KNIGHT || b.board[square] == sign * PIECE_BISHOP;
  };
  int on = 0;
  if (b.TotalBlackQueens > 0 && b.TotalBlackRooks > 0) {
    // The pattern is a bait: a black minor piece on g4 that the h3 pawn can take, whereupon h5xg4
    // opens the h-file towards the castled king. Black needs a queen and a rook to exploit it. The
    // other tests mirror this to the queen side and to the black king.
    if ((b.white_king == G1 || b.white_king == H1) && minor(G4, -1) && b.board[H3] == PIECE_PAWN &&
        b.board[H5] == -PIECE_PAWN) {
      on = 1;
    }
    if ((b.white_king == B1 || b.white_king == A1) && minor(B4, -1) && b.board[A3] == PIECE_PAWN &&
        b.board[A5] == -PIECE_PAWN) {
      on = 1;
    }
  }
  if (b.TotalWhiteQueens > 0 && b.TotalWhiteRooks > 0) {
    if ((b.black_king == G8 || b.black_king == H8) && minor(G5, 1) && b.board[H6] == -PIECE_PAWN &&
        b.board[H4] == PIECE_PAWN) {
      on = 1;
    }
    if ((b.black_king == B8 || b.black_king == A8) && minor(B5, 1) && b.board[A6] == -PIECE_PAWN &&
        b.board[A4] == PIECE_PAWN) {
      on = 1;
    }
  }
  cb->trojan_check_on = on;
  // Scores stored under the other setting no longer match, so they are stripped when the check
  // turns on as well as when it turns off.
  if (on != trojan_check_previous) {
    if (on) EmitMessage(SHOW_GENERAL, "              trojan check enabled\n");
    EmitMessage(SHOW_GENERAL, "              clearing hash tables\n");
    StripHashScores(1);
  }
  // Stored scores do not reflect how close the fifty-move draw is, so beyond 80 half-moves they
  // are stripped at the start of each search.
  if (block->ply_status[0].fifty_move_count > 80) {
    StripHashScores(0);
    EmitMessage(SHOW_GENERAL, "              clearing hash tables (50 moves fix)\n");
  }
  trojan_check_previous = on;
}

int DriveIterativeDeepening(int wtm, SearchType search_type, int skip_root_list) {
  ControlBlock* cb = control_block;
  SmpBlock* block = cb->block_table[0];
  block->current_move[0] = 0;
  if (cb->average_nps == 0) cb->average_nps = std::max(cb->thread_count, 1) * 150000;
  cb->draw_value[wtm] = drawscore;
  // A draw is worth opposite amounts to the two sides: with drawscore 20 for the side to move, the
  // opponent's value is -20.
  cb->draw_value[!wtm] = -drawscore;
  cb->time_stop_count.store(0, std::memory_order_relaxed);
  cb->stop_search.store(0, std::memory_order_relaxed);
  book_move_played = 0;
  SetStartTimes(cb);
  cb->root_side = wtm;
  RefreshTrojanCheck(block);
  cb->best_move_depth = 0;
  block->node_count = 0;
  block->cutoff_count = block->first_move_cutoff_count = 0;
  cb->split_count.store(0, std::memory_order_relaxed);
  cb->split_abort_count.store(0, std::memory_order_relaxed);
  cb->blocks_in_use_peak.store(0, std::memory_order_relaxed);
  const bool trusted = RootTrusted(block);
  block->ply_list_start[1] = block->move_store;

  if (!cb->book_search.load(std::memory_order_relaxed) && ChooseBookMove(block, wtm, skip_root_list)) {
    cb->last_iteration_score = cb->root_best_score = 0;
    book_move_played = 1;
    block->pv_lines[0] = block->pv_lines[1];
    if (analyzing) SendKibitzWhisperPost(KIBITZ_TEXT, wtm, 0, 0, 0, 0, 0, cb->pv_text);
    return FinishSearch(cb, block);
  }
  if (cb->stop_search.load(std::memory_order_relaxed)) return FinishSearch(cb, block);
  if (!skip_root_list) AssembleRootMoves(wtm);

  tb_probe_limit = tb_max_pieces;
  // When the root is drawn by the tables and a swindle is wanted, a zero limit turns probing off;
  // otherwise the tables would score the drawing lines alike and EndsSearch could end at once.
  if (tb_swindle_root && !cb->puzzle_search.load(std::memory_order_relaxed) && swindle_on) {
    tb_probe_limit = 0;
    if (tb_max_pieces > 0) EmitMessage(SHOW_GENERAL, "Drawn at root, trying for swindle.\n");
  }
  // The age cycles through 1 to 7: after 7 the mask gives 0, which is replaced by 1, so no search
  // runs with age 0.
  cb->hash_age = (cb->hash_age + 1) & 7;
  if (cb->hash_age == 0) cb->hash_age = 1;
  cb->next_status_time = 1500;
  int correct = 0;
  SetStartTimes(cb);
  // The first check of a search comes as soon, whatever interval the last search left.
  const std::int64_t speed = cb->average_nps / std::max(cb->thread_count, 1);
  cb->time_check_countdown =
      static_cast<std::int32_t>(std::min<std::int64_t>(cb->time_check_interval, InputCheckNodes(speed)));
  ClearSearchCounters(block);
  cb->root_side = wtm;

  if (cb->root_move_count == 0) return SearchWithoutMoves(cb, block, wtm);

  BudgetMoveTime(search_type);
  // A saved line lets the search resume one ply beyond it: a path_depth of 8 starts iteration 9
  // with a window of 40 on either side of previous_score. Without one, the search starts at depth
  // 1 with an open window, as there is no score to centre on.
  cb->search_iteration = previous_pv.path_depth > 1 ? previous_pv.path_depth + 1 : 1;
  EmitMessage(SHOW_SEARCH_HEAD, "              depth   time  score   variation (%d)\n", cb->search_iteration);
  cb->time_stop_count.store(0, std::memory_order_relaxed);
  cb->stop_search.store(0, std::memory_order_relaxed);
  // The clocks restart here, so the book lookup, root move generation and time budgeting are not
  // counted in the search's elapsed time.
  SetStartTimes(cb);

  block->pv_lines[0] = previous_pv;
  if (cb->search_iteration > 1) {
    cb->root_window_low = previous_score - ASPIRATION_WINDOW;
    cb->root_window_high = previous_score + ASPIRATION_WINDOW;
  } else {
    cb->root_window_low = -OPEN_WINDOW;
    cb->root_window_high = OPEN_WINDOW;
  }
  cb->root_best_score = cb->root_window_low;
  StartSearchHelpers();
  cb->noise_passed = 0;
  // SetTimeCheckInterval returns early while node_count is 0, so the node limit has to be put in
  // place before the loop.
  if (node_limit > 0) cb->time_check_interval = node_limit;

  while (cb->search_iteration <= MAX_ITERATIONS) {
    InstallPreviousLine(block, wtm);
    if (trace_depth) {
      WriteDirect("==================================\n");
      WriteDirect("=      search iteration %2d       =\n", cb->search_iteration);
      WriteDirect("==================================\n");
    }
    SetTimeCheckInterval(cb, block);
    const int v = SearchIteration(cb, block, wtm);
    // A score on or outside a bound is not exact, so last_iteration_score is replaced only by one
    // strictly inside the window.
    if (cb->root_window_low < cb->root_best_score && cb->root_best_score < cb->root_window_high) {
      cb->last_iteration_score = cb->root_best_score;
    }
    CountCorrectIteration(block, correct);
    cb->display_time = ReadSearchCentiseconds();
    // This order matters: sorting and display need the node counts and fail flags that
    // MarkBigRootMoves then clears. The steps run before the stop test, so the list is also put in
    // order after an interrupted iteration.
    OrderRootMovesByNodes(cb);
    ShowRootNodeCounts(cb, block, wtm);
    MarkBigRootMoves(cb);
    UpdateNps(cb, block, cb->display_time - cb->search_start_time, true);
    if (Stopped(cb)) break;
    if ((cb->noise_passed || correct >= test_exit_count || v > MATE_THRESHOLD ||
         block->pv_lines[0].path_end_kind == PATH_END_TABLEBASE_HIT) &&
        v != MATED_AT_ROOT_SCORE) {
      ShowVariationLine(block, KIBITZ_ITERATION_LINE, wtm, cb->display_time - cb->search_start_time, v,
                        block->pv_lines[0]);
    }
    // The next window is centred on the new value: 35 gives -5 to 75.
    cb->root_window_low = cb->root_best_score = v - ASPIRATION_WINDOW;
    cb->root_window_high = v + ASPIRATION_WINDOW;
    // Leaving before the increment keeps search_iteration at the depth just searched.
    if (EndsSearch(cb, block, wtm, v, correct, trusted)) break;
    ++cb->search_iteration;
  }
  ChooseFirstRootMoveWhenNone(block);
  return FinishSearch(cb, block);
}

}  // namespace tolvex
