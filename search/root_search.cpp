/*
 * Orders the moves at the root and searches them for one iteration, first alone and then, when
 * threads are idle, together with helpers. AssembleRootMoves has to run first, since the loop
 * takes its moves from root_move_list. RunRootMoveLoop hands out entries by setting their taken
 * bit and passes an improvement to AdoptNewRootBest, which reorders the list and copies the line
 * to the root block. Helpers use the Shared functions, which hold root_lock and find entries by
 * move because positions shift. The time control reads the same flags and root_best_score.
 */
#include "search/root_search.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/move_generation.h"
#include "board/move_text.h"
#include "common/control_block.h"
#include "common/format.h"
#include "common/game_state.h"
#include "common/input.h"
#include "common/print.h"
#include "common/search_hooks.h"
#include "search/interior_search.h"
#include "search/move_ordering.h"
#include "search/move_sort.h"
#include "search/parallel_split.h"
#include "search/quiescence.h"
#include "search/search_clock.h"
#include "search/search_lines.h"
#include "search/search_output.h"
#include "search/search_settings.h"
#include "common/spin_lock.h"
#include "search/time_control.h"
#include "tablebase/tablebase_probe.h"

namespace tolvex {

namespace {

// Both sentinel scores lie under REMOVED_BELOW, so after sorting one comparison trims illegal and
// dropped moves from the tail of the list.
constexpr int ILLEGAL_MOVE = -4000000;
// A legal move that the tablebase filter drops.
constexpr int DROPPED_MOVE = -3500000;
constexpr int REMOVED_BELOW = -3000000;
constexpr int PREVIOUS_BEST_BONUS = 2000000;
constexpr std::uint8_t TAKEN = 0x80;
constexpr std::uint8_t BIG = 0x40;
constexpr std::uint8_t FAIL_HIGHS = 0x38;

bool KingAttacked(const SmpBlock* block, int white) {
  const int king = white ? block->board_state.white_king : block->board_state.black_king;
  return king >= 0 && TestSquareUnderAttack(block, king, !white) != 0;
}

bool RootWithoutCastling(const SmpBlock* block) {
  return block->ply_status[1].white_castling + block->ply_status[1].black_castling == 0;
}

bool TablebaseReach(const SmpBlock* block) {
  return block->board_state.TotalPieces <= tb_max_pieces && RootWithoutCastling(block);
}

bool SameMove(MoveWord a, MoveWord b) { return (a & MOVE_WHOLE_MASK) == (b & MOVE_WHOLE_MASK); }

// Score of one root move, made at ply 1, for the list's order.
int ScoreRootMove(SmpBlock* block, int wtm, MoveWord move, int won_bound) {
  if (KingAttacked(block, wtm)) return ILLEGAL_MOVE;
  int probe = 0;
  if (tb_swindle_root && TablebaseReach(block)) {
    // The root is a table draw to swindle from. The reply is probed from the opponent's side, and
    // a move that does not keep the draw is dropped; a failed probe keeps the move.
    if (LookUpTablebaseScore(block, 2, !wtm, probe) && probe != control_block->draw_value[!wtm]) {
      return DROPPED_MOVE;
    }
  } else if (won_bound != 0 && TablebaseReach(block) && LookUpTablebaseScore(block, 2, !wtm, probe)) {
    // won_bound is -1 - V for a won root value V. A reply probing at -1 - V stays, since it is
    // worth V + 1 to the mover; one probing at -V is dropped, as it leaves the win no better than
    // before.
    if (probe > won_bound) return DROPPED_MOVE;
  }
  int score = -SearchQuiescence(block, -MATE_VALUE, MATE_VALUE, !wtm, 2);
  if (SameMove(move, previous_pv.path_moves[1])) score += PREVIOUS_BEST_BONUS;
  if (MovePromote(move) != 0 && MovePromote(move) != PIECE_QUEEN) score -= 50;
  return score;
}


bool IsRecapture(MoveWord move) {
  return prior_opponent_move != 0 && MoveTo(move) == MoveTo(prior_opponent_move) &&
         MoveCaptured(move) == MovePiece(prior_opponent_move);
}

// A won tablebase root is untrusted when no remaining move keeps a decided result.
bool WonRootUntrusted(SmpBlock* block, int wtm, const MoveWord* moves, int count) {
  // One decided reply is enough to trust the root; an empty list or failing probes give true. The
  // move is retracted before the early return so that the caller gets its board back.
  for (int i = 0; i < count; ++i) {
    ApplyMove(block, moves[i], 1, wtm);
    int probe = 0;
    const bool decided = TablebaseReach(block) && LookUpTablebaseScore(block, 2, !wtm, probe) &&
                         probe != control_block->draw_value[!wtm];
    RetractMove(block, moves[i], 1, wtm);
    if (decided) return false;
  }
  return true;
}

int TakenCount(const ControlBlock* cb) {
  int taken = 0;
  for (int i = 0; i < cb->root_move_count; ++i) {
    if (cb->root_move_list[i].flags & TAKEN) ++taken;
  }
  return taken;
}

bool FilterAdmits(MoveWord move) {
  if (root_move_filter > 0) return move == static_cast<MoveWord>(root_move_filter);
  if (root_move_filter < 0) return move != static_cast<MoveWord>(-root_move_filter);
  return true;
}

// The next root entry to search, marked taken; -1 when the iteration has no further move.
int TakeNextRootMove(ControlBlock* cb) {
  const RootMoveEntry& first = cb->root_move_list[0];
  // Ends the iteration after the first move when the score is still at the window's low edge and
  // that move has no fail high recorded, so the remaining moves are not searched in that window.
  if (TakenCount(cb) == 1 && (first.flags & TAKEN) && cb->root_best_score == cb->root_window_low &&
      (first.flags & FAIL_HIGHS) == 0) {
    return -1;
  }
  for (int i = 0; i < cb->root_move_count; ++i) {
    RootMoveEntry& entry = cb->root_move_list[i];
    if (entry.flags & TAKEN) continue;
    // The bit is set before the filter is asked, so a refused move is not looked at again but does
    // count as taken. If the filter admits the third entry alone, the first call marks three
    // entries and returns 2.
    entry.flags |= TAKEN;
    if (FilterAdmits(entry.entry_move)) return i;
  }
  return -1;
}

void ShowRootStatus(SmpBlock* block, int wtm, int index, MoveWord move) {
  ControlBlock* cb = control_block;
  SpinLockGuard guard(cb->output_lock);
  std::snprintf(block->root_progress_text, sizeof(block->root_progress_text), "%d/%d", index + 1,
                cb->root_move_count);
  cb->display_time = ReadSearchCentiseconds();
  const std::uint32_t elapsed = cb->display_time - cb->search_start_time;
  WriteStatusLine(block, cb->search_iteration, elapsed);
  std::snprintf(block->current_root_san, sizeof(block->current_root_san), "%-8s",
                RenderMoveText(block, move, 1, wtm));
  WriteDirect("%s", block->current_root_san);
  // elapsed is in hundredths: 5000 nodes in 50 give 5000 * 100 / 50 = 10000 per second. The floor
  // of 1 avoids a division by zero right after the start.
  const std::uint64_t nps = block->node_count * 100 / std::max<std::uint32_t>(elapsed, 1);
  cb->current_nps = static_cast<std::int32_t>(std::min<std::uint64_t>(nps, 2000000000));
  WriteDirect("(%snps)             \r", FormatNodeCount(nps));
}

int RootChild(SmpBlock* block, int alpha, int beta, int wtm, int depth) {
  if (depth < DEPTH_PER_PLY) return -SearchQuiescence(block, -beta, -alpha, !wtm, 2);
  return -SearchInteriorNode(block, -beta, -alpha, !wtm, depth, 2, 1);
}

void ScoreRootMoves(SmpBlock* block, int wtm, const MoveWord* moves, int count, int won_bound, int* scores) {
  for (int i = 0; i < count; ++i) {
    ApplyMove(block, moves[i], 1, wtm);
    // Set before the search because BackUpLine and EndLineHere take the move that led to ply 2
    // from here.
    block->current_move[1] = moves[i];
    scores[i] = ScoreRootMove(block, wtm, moves[i], won_bound);
    RetractMove(block, moves[i], 1, wtm);
  }
}

// Illegal moves alone give false, so mate and stalemate do not cause a second scoring; it takes a
// dropped move and no kept one.
bool FilterDropsEveryLegalMove(const int* scores, int count) {
  bool dropped = false;
  for (int i = 0; i < count; ++i) {
    if (scores[i] > REMOVED_BELOW) return false;
    if (scores[i] == DROPPED_MOVE) dropped = true;
  }
  return dropped;
}

}  // namespace

// The moves are scored, sorted and trimmed in move_store before they are copied to root_move_list.
// The scores array is static, so calls must not overlap.
void AssembleRootMoves(int wtm) {
  ControlBlock* cb = control_block;
  SmpBlock* block = RootBlock();
  tb_swindle_root = 0;
  int won_bound = 0;
  if (tb_max_pieces > 0 && TablebaseReach(block)) {
    int value = 0;
    if (LookUpTablebaseScore(block, 1, wtm, value)) {
      const int material = wtm ? block->board_state.material_evaluation
                               : -block->board_state.material_evaluation;
      if (swindle_on && value == cb->draw_value[wtm] && material > 0) tb_swindle_root = 1;
      if (value > MATE_THRESHOLD) won_bound = -1 - value;
    }
  }
  cb->easy_move_flag = 0;
  block->ply_list_start[1] = block->move_store;
  MoveWord* const moves = block->ply_list_start[1];
  MoveWord* end = ListAllMoves(block, 1, wtm, moves);
  // Lists of ply 2 start behind the root moves; otherwise the scoring searches could overwrite the
  // moves still to be scored.
  block->ply_list_start[2] = end;
  int count = static_cast<int>(end - moves);

  static int scores[MAX_MOVES_PER_POSITION];
  ScoreRootMoves(block, wtm, moves, count, won_bound, scores);
  if (FilterDropsEveryLegalMove(scores, count)) {
    // Tables that contradict themselves must not leave the root without moves: the
    // filter is not applied, and the search goes on with the tables as elsewhere.
    tb_swindle_root = 0;
    won_bound = 0;
    ScoreRootMoves(block, wtm, moves, count, won_bound, scores);
  }
  SortMovesByScore(moves, scores, count);
  while (count > 0 && scores[count - 1] <= REMOVED_BELOW) --count;
  // Takes the ordering bonus off again so that the easy-move test sees the real score: 2000035
  // becomes 35.
  if (count > 0 && scores[0] > 1000000) scores[0] -= PREVIOUS_BEST_BONUS;
  // The lead must exceed 200, and the move must be a recapture or score below 100. 35 against -180
  // is a lead of 215 and qualifies; a single move has no rival to compare and leaves the flag at
  // 0.
  if (count >= 2 && scores[0] > scores[1] + 200 && (IsRecapture(moves[0]) || scores[0] < 100)) {
    cb->easy_move_flag = 1;
  }
  if (cb->display_mask & SHOW_PLY1) {
    EmitMessage(SHOW_PLY1, "%d moves at root\n", count);
    EmitMessage(SHOW_PLY1, "        move   score\n");
    for (int i = 0; i < count; ++i) {
      EmitMessage(SHOW_PLY1, "%12s", RenderMoveText(block, moves[i], 1, wtm));
      EmitMessage(SHOW_PLY1, "%8d\n", scores[i]);
    }
  }
  tb_root_untrusted = won_bound != 0 && WonRootUntrusted(block, wtm, moves, count);
  count = std::min(count, ROOT_MOVE_CAPACITY);
  for (int i = 0; i < count; ++i) cb->root_move_list[i] = {0, moves[i], 0};
  cb->root_move_count = count;
}

// The result is at least beta on a fail high, and alpha when the list runs out. A stop gives 0, or
// alpha if it interrupts a move, so after a stop the result is no score and the stop flags have to
// be consulted.
int RunRootMoveLoop(SmpBlock* block, int alpha, int beta, int wtm, int depth) {
  ControlBlock* cb = control_block;
  block->ply_in_check[2] = 0;
  block->ply_in_check[1] = KingAttacked(block, wtm) ? 1 : 0;
  block->ply_list_start[1] = block->move_store;
  block->ply_list_start[2] = block->move_store;
  bool first = true;
  for (;;) {
    cb->time_stop_count.fetch_add(DecideSearchStop(block, 1), std::memory_order_relaxed);
    int index = -1;
    if (cb->time_stop_count.load(std::memory_order_relaxed) == 0) {
      if (!annotating && !cb->ponder_search.load(std::memory_order_relaxed) &&
          !cb->book_search.load(std::memory_order_relaxed) && cb->root_move_count == 1 &&
          cb->search_iteration > 4) {
        cb->stop_search.store(1, std::memory_order_relaxed);
      } else {
        index = TakeNextRootMove(cb);
      }
    }
    if (index < 0) break;
    // A copy, because AdoptNewRootBest reorders the list while the move is still needed for
    // RetractMove.
    const MoveWord move = cb->root_move_list[index].entry_move;
    block->current_move[1] = move;
    block->root_move_slot = index;
    if ((cb->display_mask & SHOW_MOVES) &&
        block->node_count > static_cast<std::uint64_t>(std::max(cb->noise_threshold, 0))) {
      ShowRootStatus(block, wtm, index, move);
    }
    block->move_phase[1] = PICK_ROOT;

    ApplyMove(block, move, 1, wtm);
    const int child_depth = depth - DEPTH_PER_PLY + ChooseDepthAdjustment(block, 1, wtm, depth, 0);
    const std::uint64_t nodes_before = block->node_count;
    int v;
    if (first) {
      v = RootChild(block, alpha, beta, wtm, child_depth);
      first = false;
    } else {
      // Later moves must first beat alpha in a window of one point. With alpha 20 and beta 60 the
      // probe uses (20, 21): a result of 35 is searched again in (20, 60), while 20 or 60 stands
      // as it is.
      v = RootChild(block, alpha, alpha + 1, wtm, child_depth);
      if (alpha < v && v < beta && !cb->stop_search.load(std::memory_order_relaxed)) {
        v = RootChild(block, alpha, beta, wtm, child_depth);
      }
    }
    if (cb->stop_search.load(std::memory_order_relaxed)) {
      RetractMove(block, move, 1, wtm);
      return alpha;
    }
    // Has to come before AdoptNewRootBest, which moves the entry to the front and leaves index
    // naming another move.
    cb->root_move_list[index].node_count = block->node_count - nodes_before;
    if (v > alpha) {
      AdoptNewRootBest(block, v, beta);
      if (v >= beta) {
        cb->root_best_score = alpha;
        RememberKillerMove(block, 1, move);
        RetractMove(block, move, 1, wtm);
        return v;
      }
      alpha = v;
    }
    cb->root_best_score = alpha;
    RetractMove(block, move, 1, wtm);

    if (cb->smp_root_split && cb->idle_thread_count.load(std::memory_order_relaxed) > 0 &&
        CheckRootSplitPolicy()) {
      block->split_alpha = block->split_start_value = alpha;
      block->split_beta = beta;
      block->split_wtm = wtm;
      block->split_ply = 1;
      block->split_depth = depth;
      block->split_mate_threat = 0;
      if (ShareNodeWithIdleThreads(block)) {
        if (SearchStopped(block)) return 0;
        if (PollPendingInput()) ServiceInputWhileSearching(1);
        const int shared = block->split_best_value;
        // A shared value inside the window becomes the new alpha and ends the loop. At alpha or
        // below, the loop goes on and asks for any move left.
        if (shared > alpha && shared < beta) {
          alpha = shared;
          break;
        }
        if (shared >= beta) {
          RememberKillerMove(block, 1, block->current_move[1]);
          ++block->cutoff_count;
          return shared;
        }
      }
    }
  }
  if (cb->stop_search.load(std::memory_order_relaxed) || cb->time_stop_count.load(std::memory_order_relaxed)) {
    return 0;
  }
  // No move was searched, so the position is scored as mate or draw. A value outside the window is
  // returned without a line; one inside it is adopted with an empty line.
  if (first) {
    const int v = block->ply_in_check[1] ? MATED_AT_ROOT_SCORE : cb->draw_value[wtm];
    if (v < alpha || v >= beta) return v;
    PvLine& line = block->pv_lines[1];
    line.pathl = 0;
    line.path_end_kind = PATH_END_SEARCHED;
    line.path_depth = static_cast<std::uint8_t>(cb->search_iteration);
    block->current_move[1] = 0;  // no root move is made
    AdoptNewRootBest(block, v, beta);
    return v;
  }
  RememberKillerMove(block, 1, block->pv_lines[1].path_moves[1]);
  return alpha;
}

void ChooseFirstRootMoveWhenNone(SmpBlock* block) {
  const ControlBlock* cb = control_block;
  PvLine& line = block->pv_lines[0];
  if (line.pathl != 0 || cb->root_move_count == 0) return;
  int chosen = 0;
  while (chosen < cb->root_move_count && !FilterAdmits(cb->root_move_list[chosen].entry_move)) ++chosen;
  // When the filter refuses every entry, the first one is used all the same.
  if (chosen == cb->root_move_count) chosen = 0;
  line.path_moves[1] = cb->root_move_list[chosen].entry_move;
  line.pathl = 1;
  line.path_depth = 0;
  line.path_end_kind = PATH_END_SEARCHED;
}

// The move in current_move[1] must still be on the board: below beta it is taken back, so that the
// line is shown from the root position, and then made again. A move of 0 skips both steps. Helpers
// come here holding root_lock.
void AdoptNewRootBest(SmpBlock* block, int value, int beta) {
  ControlBlock* cb = control_block;
  if (block->node_count > static_cast<std::uint64_t>(std::max(cb->noise_threshold, 0))) cb->noise_passed = 1;
  if (cb->stop_search.load(std::memory_order_relaxed)) return;
  // Nonzero from here on, which lets DecideSearchStop apply its limits within the first iteration.
  cb->best_move_depth = cb->search_iteration;
  const MoveWord move = block->current_move[1];
  // Starts at 1 because a move already in front needs no shift and leaves easy_move_flag alone.
  // Moving entry 3 of A B C D gives D A B C, so the others keep their order.
  for (int i = 1; i < cb->root_move_count && move != 0; ++i) {
    if (cb->root_move_list[i].entry_move != move) continue;
    const RootMoveEntry found = cb->root_move_list[i];
    std::memmove(&cb->root_move_list[1], &cb->root_move_list[0], sizeof(RootMoveEntry) * i);
    cb->root_move_list[0] = found;
    cb->easy_move_flag = 0;
    break;
  }
  cb->display_time = ReadSearchCentiseconds();
  PvLine& line = block->pv_lines[1];
  if (value < beta) {
    if (move != 0) RetractMove(block, move, 1, cb->root_side);
    ShowVariationLine(block, KIBITZ_NEW_BEST_LINE, cb->root_side, cb->display_time - cb->search_start_time, value,
                      line);
    if (move != 0) ApplyMove(block, move, 1, cb->root_side);
  } else if (move != line.path_moves[1]) {
    // On a fail high the stored line may begin with another move; it is then cut to this one move.
    // A line that already begins with it keeps its full length.
    line.path_moves[1] = move;
    line.pathl = 1;
    line.path_end_kind = PATH_END_SEARCHED;
    line.path_depth = static_cast<std::uint8_t>(cb->search_iteration);
  }
  block->pv_lines[0] = line;
  RootBlock()->pv_lines[0] = line;
}

int PickSharedRootMove(SmpBlock* parent, SmpBlock* helper, int wtm) {
  ControlBlock* cb = control_block;
  // The lock covers both the stop test and the taking, so two helpers cannot be given the same
  // entry.
  SpinLockGuard guard(cb->root_lock);
  cb->time_stop_count.fetch_add(DecideSearchStop(parent, 1), std::memory_order_relaxed);
  if (cb->time_stop_count.load(std::memory_order_relaxed) != 0) return PICK_DONE;
  if (!annotating && !cb->ponder_search.load(std::memory_order_relaxed) &&
      !cb->book_search.load(std::memory_order_relaxed) && cb->root_move_count == 1 &&
      cb->search_iteration > 4) {
    cb->stop_search.store(1, std::memory_order_relaxed);
    return PICK_DONE;
  }
  const int index = TakeNextRootMove(cb);
  if (index < 0) return PICK_DONE;
  const MoveWord move = cb->root_move_list[index].entry_move;
  parent->current_move[1] = move;
  parent->root_move_slot = index;
  helper->root_move_slot = index;
  if ((cb->display_mask & SHOW_MOVES) &&
      helper->node_count > static_cast<std::uint64_t>(std::max(cb->noise_threshold, 0))) {
    ShowRootStatus(helper, wtm, index, move);
  }
  return PICK_ROOT;
}

namespace {

// A new best moves entries to the front, so a shared root move is found by the move itself.
RootMoveEntry* FindRootEntry(ControlBlock* cb, MoveWord move) {
  for (int i = 0; i < cb->root_move_count; ++i) {
    if (cb->root_move_list[i].entry_move == move) return &cb->root_move_list[i];
  }
  return nullptr;
}

}  // namespace

void RecordSharedRootNodes(MoveWord move, std::uint64_t nodes) {
  ControlBlock* cb = control_block;
  SpinLockGuard guard(cb->root_lock);
  if (RootMoveEntry* entry = FindRootEntry(cb, move)) entry->node_count = nodes;
}

void OfferSharedRootBest(SmpBlock* helper, int value, int beta) {
  ControlBlock* cb = control_block;
  SpinLockGuard guard(cb->root_lock);
  // Tested under the lock because another helper may have raised the score meanwhile. On a tie the
  // earlier move stays in front.
  if (cb->root_best_score >= value) return;
  AdoptNewRootBest(helper, value, beta);
  cb->root_best_score = value;
}

// With the bit cleared, TakeNextRootMove can hand the move out again. The other flag bits are
// kept.
void ReleaseSharedRootMove(MoveWord move) {
  ControlBlock* cb = control_block;
  SpinLockGuard guard(cb->root_lock);
  if (RootMoveEntry* entry = FindRootEntry(cb, move)) entry->flags &= static_cast<std::uint8_t>(~TAKEN);
}

int CheckRootSplitPolicy() {
  const ControlBlock* cb = control_block;
  int next = 0;
  while (next < cb->root_move_count && (cb->root_move_list[next].flags & TAKEN)) ++next;
  if (next < cb->root_move_count && (cb->root_move_list[next].flags & BIG)) return 0;
  // After a drop of more than 33, the first third of the list is not shared. With 30 moves, a last
  // score of 50 and a best of 10, 10 < 17 holds, so sharing waits until next is above 10.
  if (cb->root_best_score < cb->last_iteration_score - 33 && next <= cb->root_move_count / 3) return 0;
  return 1;
}

}  // namespace tolvex
