/*
 * Searches the interior of the game tree by alpha-beta in negamax form. SearchInteriorNode first
 * tries to settle a node by draw rules, stored results or a null move, then searches its moves,
 * passing children to itself or to quiescence when less than a ply remains. The block's board is
 * changed in place, so an applied move must be retracted before its node returns.
 * ChooseDepthAdjustment has to run on the position after the move, because it also sets the check
 * flag the child reads. Once a stop flag is up, scores are meaningless and must be neither stored
 * nor compared.
 */
#include "search/interior_search.h"

#include <algorithm>
#include <cstdlib>

#include "board/attacks.h"
#include "board/hash_keys.h"
#include "board/lookup_tables.h"
#include "board/make_move.h"
#include "common/control_block.h"
#include "common/input.h"
#include "common/piece_values.h"
#include "common/search_hooks.h"
#include "search/move_ordering.h"
#include "search/parallel_split.h"
#include "search/quiescence.h"
#include "search/search_lines.h"
#include "search/search_settings.h"
#include "common/spin_lock.h"
#include "search/time_control.h"
#include "search/transposition_table.h"
#include "tablebase/tablebase_probe.h"

namespace tolvex {

namespace {

int KingSquare(const SmpBlock* block, int white) {
  return white ? block->board_state.white_king : block->board_state.black_king;
}

bool KingAttacked(const SmpBlock* block, int white) {
  const int king = KingSquare(block, white);
  // A negative king square counts as not attacked, which keeps boards without that king from being
  // tested.
  return king >= 0 && TestSquareUnderAttack(block, king, !white) != 0;
}

// A null move between the position at ply and the one two plies later (only the search
// passes, with current_move 0; plies below 1 are game moves). A position from before a pass
// never really repeats: the side that passed would have to pass in the game too.
bool NullMoveWithin(const SmpBlock* block, int ply) {
  return (ply >= 1 && block->current_move[ply] == 0) || (ply >= 0 && block->current_move[ply + 1] == 0);
}

// A repetition of the game or of the search path, or the fifty-move rule. The scan of the
// path stops at a null move.
bool NodeIsDraw(SmpBlock* block, int ply) {
  // With a repetition_count of 10, ply 5 lands at index 14, and index 12 belongs to ply 3.
  const int index = block->repetition_count + ply - 1;
  const int fifty = block->ply_status[ply].fifty_move_count;
  if (fifty > 99) return true;
  if (index < 0 || index >= 256) return false;
  const std::uint64_t key = block->board_state.hash_key;
  // Stored even when the node is no draw, since deeper nodes compare their keys with it.
  block->repetition_keys[index] = key;
  // Index i holds the position of ply i - repetition_count + 1; the moves from it to the
  // next entry of the same side are those of that ply and the one after.
  auto crosses_null = [&](int i) { return NullMoveWithin(block, i - block->repetition_count + 1); };
  // Beyond ply 3 one earlier occurrence is enough. The scan goes back no further than the
  // fifty-move count: at 4 it looks at index - 2 and index - 4 only. Steps of two keep the same
  // side to move.
  if (ply > 3) {
    for (int i = index - 2; i >= 0 && i >= index - fifty && !crosses_null(i); i -= 2) {
      if (block->repetition_keys[i] == key) return true;
    }
    return false;
  }
  // Near the root a draw needs two earlier occurrences, a true threefold repetition, so that a
  // single repeat does not hide the value of a root move.
  int occurrences = 0;
  for (int i = index - 2; i >= 0 && !crosses_null(i); i -= 2) {
    if (block->repetition_keys[i] == key) ++occurrences;
  }
  return occurrences >= 2;
}

int SideUnits(const SmpBlock* block, int wtm) {
  return wtm ? block->board_state.white_pieces : block->board_state.black_pieces;
}

int MaterialForSide(const SmpBlock* block, int wtm) {
  const int material = block->board_state.material_evaluation;
  return wtm ? material : -material;
}

// A drawn or mated tablebase position, scored for the search; returns true when found.
bool ProbeTablebases(SmpBlock* block, int ply, int wtm, int& value) {
  const PlyStatus& status = block->ply_status[ply];
  if (ply > control_block->search_iteration ||
      block->board_state.TotalPieces > tb_probe_limit ||
      status.white_castling + status.black_castling != 0) {
    return false;
  }
  // From ply 3 on, probes follow only a capture or promotion, the moves that change the material.
  if (ply >= 3 && (block->current_move[ply - 1] & MOVE_CAPTURE_OR_PROMOTE_MASK) == 0) return false;
  ++block->tb_probe_count;
  if (!LookUpTablebaseScore(block, ply, wtm, value)) return false;
  ++block->tb_hit_count;
  if (std::abs(value) > MATE_THRESHOLD) {
    // Mate scores are shifted by the distance from the root so that nearer mates rank higher: at
    // ply 5 a winning value drops by 4 and a losing one rises by 5.
    value = value > 0 ? value + 1 - ply : value + ply;
  } else if (value == 0) {
    // A drawn position scores one point more for the side ahead in material and one less for the
    // side behind, so drawn lines still differ.
    const int material = MaterialForSide(block, wtm);
    value = control_block->draw_value[wtm] + (material > 0) - (material < 0);
  }
  return true;
}

// Null move: returns true with value set when it fails high; marks a mate threat.
bool TryNullMove(SmpBlock* block, int beta, int wtm, int depth, int ply, int& mate_threat,
                 int& value) {
  // The zero marks the pass for NodeIsDraw, whose backward scan stops at it.
  block->current_move[ply] = 0;
  block->move_phase[ply] = 0;
  const int reduction = NullMoveReduction(block, wtm, depth);
  if (reduction == 0) return false;
  PlyStatus& next = block->ply_status[ply + 1];
  next = block->ply_status[ply];
  next.fifty_move_count = static_cast<std::uint8_t>(next.fifty_move_count + 1);
  const std::uint64_t saved_key = block->board_state.hash_key;
  // The en passant right lapses with the pass, so it leaves both the key and the child's status;
  // otherwise the child would be stored under a wrong key.
  if (block->ply_status[ply].enpassant_square != 0) {
    block->board_state.hash_key ^= key_enpassant[block->ply_status[ply].enpassant_square];
    next.enpassant_square = 0;
  }
  int v;
  if (depth - reduction >= DEPTH_PER_PLY) {
    // The window is one point wide because only reaching beta matters. The final 0 forbids a
    // second pass straight after this one.
    v = -SearchInteriorNode(block, -beta, 1 - beta, !wtm, depth - reduction, ply + 1, 0);
  } else {
    v = -SearchQuiescence(block, -beta, 1 - beta, !wtm, ply + 1);
  }
  // Restored before anything else, since the entry recorded below belongs to the position before
  // the pass.
  block->board_state.hash_key = saved_key;
  if (SearchStopped(block)) {
    value = 0;
    // True with value 0 makes the caller leave the node at once instead of starting on its moves.
    return true;
  }
  if (v >= beta) {
    RecordTranspositionEntry(block, ply, BOUND_LOWER, v, depth, wtm, mate_threat);
    value = v;
    return true;
  }
  // Equals ply + 2 - MATE_VALUE, the score of being mated two plies on. At ply 5 that is 7 -
  // MATE_VALUE: passing allows mate at the opponent's next move.
  if (v == ply - (MATE_VALUE - 2)) mate_threat = 1;
  return false;
}

// Tells whether the node still has the root's full window. Negamax swaps and negates the bounds at
// each ply, so odd plies compare directly and even plies compare with the signs turned.
bool AtRootWindow(int alpha, int beta, int ply) {
  const ControlBlock* cb = control_block;
  if (ply & 1) return alpha == cb->root_window_low && beta == cb->root_window_high;
  return alpha == -cb->root_window_high && beta == -cb->root_window_low;
}

// Internal iterative deepening: a shallower search of the same node supplies a first move.
// Returns false when a stop flag ended it.
bool FindMoveByShallowSearch(SmpBlock* block, int alpha, int beta, int wtm, int depth, int ply) {
  // Cleared first, because a table hit or null-move cutoff inside the shallow search chooses no
  // move; the hash move then becomes 0 rather than a stale one.
  block->current_move[ply] = 0;
  const int shallow = depth - 2 * DEPTH_PER_PLY;
  auto search = [&](int low) {
    return shallow >= DEPTH_PER_PLY ? SearchInteriorNode(block, low, beta, wtm, shallow, ply, 1)
                        : SearchQuiescence(block, low, beta, wtm, ply);
  };
  int v = search(alpha);
  if (SearchStopped(block)) return false;
  // A fail low names no best move, so the search is repeated with the lower bound fully open.
  if (v <= alpha) {
    v = search(-MATE_VALUE);
    if (SearchStopped(block)) return false;
  }
  if (v >= beta) {
    // After a cutoff the move that caused it is still in current_move; otherwise the best move
    // comes from the line handed to the previous ply.
    block->hash_table_move[ply] = block->current_move[ply];
  } else if (block->pv_lines[ply - 1].pathl >= ply) {
    block->hash_table_move[ply] = block->pv_lines[ply - 1].path_moves[ply];
  }
  // The shallow search used this ply's own move list and picking phase, so both are reset before
  // the real search.
  block->ply_list_start[ply + 1] = block->ply_list_start[ply];
  block->next_status[ply].phase = PICK_HASH_MOVE;
  return true;
}

int ChildSearch(SmpBlock* block, int alpha, int beta, int wtm, int depth, int ply) {
  if (depth >= DEPTH_PER_PLY) return -SearchInteriorNode(block, -beta, -alpha, !wtm, depth, ply + 1, 1);
  return -SearchQuiescence(block, -beta, -alpha, !wtm, ply + 1);
}

// Futility near the leaves: the move only gets a quiescence search, or one ply less.
int FutilityAdjustment(SmpBlock* block, int alpha, int wtm, int depth, int ply, int offset) {
  // Applies only beyond ply 4, with neither side in check and alpha away from mate scores, where
  // material says little.
  if (block->ply_in_check[ply] || block->ply_in_check[ply + 1] || ply <= 4 ||
      std::abs(alpha) >= NEAR_MATE_SCORE) {
    return offset;
  }
  const int material = MaterialForSide(block, wtm);
  // Material is read after the move, so a capture already counts. If bishop_value were 325, alpha
  // would have to lead material by 163. The flag is only ever set here; the caller must zero it
  // beforehand.
  if (depth < 3 * DEPTH_PER_PLY && alpha >= material + (bishop_value + 1) / 2) {
    block->futile_move = 1;
  } else if (depth < 5 * DEPTH_PER_PLY && alpha >= material + (queen_value + 1) / 2) {
    return offset - DEPTH_PER_PLY;
  }
  return offset;
}

}  // namespace

// Works in up to three steps: a one-point window at the adjusted depth, the same window without
// the reduction when a reduced move beats alpha, and the full window when the score falls between
// the bounds. If the node's own window is one point wide, no score lies between and the last step
// drops out.
int SearchLaterMove(SmpBlock* block, int alpha, int beta, int wtm, int depth, int ply, int change) {
  const int offset = FutilityAdjustment(block, alpha, wtm, depth, ply, change - DEPTH_PER_PLY);
  int v;
  if (depth + offset < DEPTH_PER_PLY || block->futile_move) {
    v = -SearchQuiescence(block, -alpha - 1, -alpha, !wtm, ply + 1);
  } else {
    v = -SearchInteriorNode(block, -alpha - 1, -alpha, !wtm, depth + offset, ply + 1, 1);
    if (change < 0 && v > alpha && !SearchStopped(block)) {
      v = -SearchInteriorNode(block, -alpha - 1, -alpha, !wtm, depth - DEPTH_PER_PLY, ply + 1, 1);
    }
  }
  if (alpha < v && v < beta && !SearchStopped(block)) {
    // The depth is lifted to at least depth minus one ply, so reductions and futility cuts do not
    // limit the final score, while an extension is kept.
    v = ChildSearch(block, alpha, beta, wtm, depth + std::max(offset, -DEPTH_PER_PLY), ply);
  }
  return v;
}

namespace {

// The first move gets the full window at once, since no earlier score exists to test it against. A
// reduced search that beats alpha is repeated one ply below depth.
int SearchFirstMove(SmpBlock* block, int alpha, int beta, int wtm, int depth, int ply, int change) {
  const int g = change - DEPTH_PER_PLY;
  if (depth + g < DEPTH_PER_PLY) return -SearchQuiescence(block, -beta, -alpha, !wtm, ply + 1);
  int v = -SearchInteriorNode(block, -beta, -alpha, !wtm, depth + g, ply + 1, 1);
  if (change < 0 && v > alpha && !SearchStopped(block)) {
    v = -SearchInteriorNode(block, -beta, -alpha, !wtm, depth - DEPTH_PER_PLY, ply + 1, 1);
  }
  return v;
}

void CountCutoff(SmpBlock* block, int moves_searched) {
  ++block->cutoff_count;
  if (moves_searched == 0) ++block->first_move_cutoff_count;
}

}  // namespace

// Either flag is enough: one stops all threads, the other only the work of this block.
bool SearchStopped(const SmpBlock* block) {
  return control_block->stop_search.load(std::memory_order_relaxed) != 0 ||
         block->stop_requested.load(std::memory_order_relaxed) != 0;
}

bool RunTimeCheck(SmpBlock* block, int ply) {
  ControlBlock* cb = control_block;
  // Reloaded first, so the next check is a full interval away whatever this one decides.
  cb->time_check_countdown = cb->time_check_interval;
  // Input is handled before root_lock is taken, so a command does not hold up helpers at a root
  // split.
  if (PollPendingInput()) ServiceInputWhileSearching(ply);
  int stop;
  {
    // Helpers at a root split read and write the same root state under this lock.
    SpinLockGuard guard(cb->root_lock);
    stop = DecideSearchStop(block, 0);
  }
  if (!stop) return false;
  cb->time_stop_count.fetch_add(1, std::memory_order_relaxed);
  cb->stop_search.store(1, std::memory_order_relaxed);
  return true;
}

int SearchInteriorNode(SmpBlock* block, int alpha, int beta, int wtm, int depth, int ply,
                       int do_null) {
  ControlBlock* cb = control_block;
  ++block->node_count;
  // The test order matters: helpers fail the first condition and so never touch the countdown,
  // which thread 0 alone decrements.
  if (block->owner_thread == 0 && --cb->time_check_countdown <= 0 && RunTimeCheck(block, ply)) {
    return 0;
  }
  // The node writes per-ply entries at ply + 1, so the search stops here and returns beta.
  if (ply >= MAX_SEARCH_PLY) return beta;

  if (NodeIsDraw(block, ply)) {
    const int v = cb->draw_value[wtm];
    // A score of beta or more is a cutoff and will not become part of the best line.
    if (v < beta) EndLineHere(block, ply, PATH_END_SEARCHED);
    return v;
  }

  int mate_threat = 0;
  switch (ProbeTranspositionTable(block, wtm, ply, depth, alpha, beta, mate_threat)) {
    case PROBE_FAIL_HIGH:
      return beta;
    case PROBE_FAIL_LOW:
      return alpha;
    case PROBE_EXACT:
      if (alpha < beta) EndLineHere(block, ply, PATH_END_HASH_HIT);
      return alpha;
    case PROBE_EXACT_TABLEBASE:
      if (alpha < beta) EndLineHere(block, ply, PATH_END_TABLEBASE_HIT);
      return alpha;
    case PROBE_SKIP_NULL:
      // Also turns off the shallow search for a first move below, which asks for do_null too.
      do_null = 0;
      break;
    default:
      break;
  }

  int value;
  if (ProbeTablebases(block, ply, wtm, value)) {
    if (value < beta) EndLineHere(block, ply, PATH_END_TABLEBASE_HIT);
    block->pv_lines[ply].pathl = 0;
    RecordTranspositionEntry(block, ply, BOUND_EXACT, value, TABLEBASE_DRAFT, wtm, mate_threat);
    return value;
  }

  // The null-move child reads this flag: a pass gives no check, so it has to be 0 beforehand.
  block->ply_in_check[ply + 1] = 0;
  block->ply_list_start[ply + 1] = block->ply_list_start[ply];
  const int alpha0 = alpha;
  const int units = SideUnits(block, wtm);
  // Passing needs pieces besides pawns, as pawn endings often turn on having to move. With 9 units
  // or fewer it is tried only below 7 plies of depth.
  if (do_null && !block->ply_in_check[ply] && units > 0 && (units > 9 || depth < 7 * DEPTH_PER_PLY) &&
      TryNullMove(block, beta, wtm, depth, ply, mate_threat, value)) {
    return value;
  }

  block->next_status[ply].phase = PICK_HASH_MOVE;
  // Done only without a hash move, in a node with the root window and at least 3 plies of depth,
  // where good ordering repays the extra search.
  if (block->hash_table_move[ply] == 0 && do_null && depth >= 3 * DEPTH_PER_PLY && AtRootWindow(alpha, beta, ply) &&
      !FindMoveByShallowSearch(block, alpha, beta, wtm, depth, ply)) {
    return 0;
  }

  const bool in_check = block->ply_in_check[ply] != 0;
  int moves_searched = 0;
  // Read once a second move is tried (most cut nodes end after the first); before that every
  // move gets the attack test.
  Bitboard exposing = ~Bitboard{0};
  bool exposure_read = false;
  for (int tried = 0;; ++tried) {
    const int phase = in_check ? SelectNextEvasion(block, ply, wtm) : SelectNextMove(block, ply, wtm);
    if (phase == PICK_DONE) break;
    block->move_phase[ply] = static_cast<std::uint8_t>(phase);
    const MoveWord move = block->current_move[ply];
    if (!in_check && tried > 0 && !exposure_read) {
      // Must be read before the move is applied, while the board still shows this node's position.
      exposing = MenThatMayExposeKing(block, ply, wtm);
      exposure_read = true;
    }
    ApplyMoveInline(block, move, ply, wtm);
    // Moves that leave the own king attacked are taken back and not counted as searched. Nodes in
    // check skip the test, so SelectNextEvasion must supply legal moves only.
    if (!in_check && (exposing & SquareSet(MoveFrom(move))) && KingAttacked(block, wtm)) {
      ++block->node_count;
      RetractMoveInline(block, move, ply, wtm);
      continue;
    }
    const int change = ChooseDepthAdjustment(block, ply, wtm, depth, mate_threat);
    block->futile_move = 0;
    const int v = moves_searched == 0
                      ? SearchFirstMove(block, alpha, beta, wtm, depth, ply, change)
                      : SearchLaterMove(block, alpha, beta, wtm, depth, ply, change);
    if (SearchStopped(block)) {
      // The move is taken back even when stopping, because the board has to match again in the
      // nodes above.
      RetractMove(block, move, ply, wtm);
      return 0;
    }
    if (v > alpha) {
      if (v >= beta) {
        RememberKillerMove(block, ply, move);
        RetractMove(block, move, ply, wtm);
        RecordTranspositionEntry(block, ply, BOUND_LOWER, v, depth, wtm, mate_threat);
        CountCutoff(block, moves_searched);
        return v;
      }
      alpha = v;
    }
    ++moves_searched;
    RetractMove(block, move, ply, wtm);

    // Reached only after one move has been searched, so helpers begin with a real bound. The depth
    // must be a large enough share of the whole path: at 50 percent, 6 plies of depth at ply 4
    // need 5 and pass, while at ply 8 they need 7 and do not.
    if (cb->idle_thread_count.load(std::memory_order_relaxed) > 0 &&
        depth >= (depth + DEPTH_PER_PLY * ply) * cb->smp_min_depth_percent / 100) {
      // ShareNodeWithIdleThreads receives only the block, so the node's state is put there first.
      block->split_alpha = block->split_start_value = alpha;
      block->split_beta = beta;
      block->split_wtm = wtm;
      block->split_depth = depth;
      block->split_ply = ply;
      block->split_mate_threat = mate_threat;
      if (ShareNodeWithIdleThreads(block)) {
        if (SearchStopped(block)) return 0;
        if (block->owner_thread == 0 && PollPendingInput()) ServiceInputWhileSearching(ply);
        const int shared = block->split_best_value;
        if (shared > alpha && shared < beta) {
          alpha = shared;
          // The shared search has dealt with the remaining moves, so the better score goes
          // straight to the closing steps below.
          break;
        }
        if (shared >= beta) {
          // The last own move was already retracted before the split, so there is nothing to undo
          // here.
          RememberKillerMove(block, ply, block->current_move[ply]);
          RecordTranspositionEntry(block, ply, BOUND_LOWER, shared, depth, wtm, mate_threat);
          ++block->cutoff_count;
          return shared;
        }
      }
    }
  }

  if (moves_searched == 0) {
    // No legal move means mate or stalemate. Adding ply makes a later mate less bad for the loser:
    // 7 - MATE_VALUE beats 5 - MATE_VALUE.
    const int v = KingAttacked(block, wtm) ? ply - MATE_VALUE : cb->draw_value[wtm];
    if (v < alpha || v >= beta) return v;
    EndLineHere(block, ply, PATH_END_SEARCHED);
    return v;
  }
  // No move raised alpha, so the score is only an upper bound and no best move is known.
  if (alpha == alpha0) {
    RecordTranspositionEntry(block, ply, BOUND_UPPER, alpha, depth, wtm, mate_threat);
    return alpha;
  }
  BackUpLine(block, ply);
  // Taken from the line because current_move holds the move tried last, which need not be the best
  // one.
  RememberKillerMove(block, ply, block->pv_lines[ply].path_moves[ply]);
  RecordTranspositionEntry(block, ply, BOUND_EXACT, alpha, depth, wtm, mate_threat);
  return alpha;
}

// Returns the depth change for the move just applied: positive to extend, negative to reduce, 0
// for neither. Extensions add up, and reductions are considered only when none applies.
int ChooseDepthAdjustment(SmpBlock* block, int ply, int wtm, int depth, int mate_threat) {
  int change = 0;
  if (mate_threat) {
    ++block->mate_ext_count;
    change = mate_extension;
  }
  if (KingAttacked(block, !wtm)) {
    // The child picks its move generator and its null-move choice by this flag.
    block->ply_in_check[ply + 1] = 1;
    ++block->check_ext_count;
    change += check_extension;
  } else {
    block->ply_in_check[ply + 1] = 0;
  }
  block->single_reply = 0;
  if (block->ply_in_check[ply]) {
    // The length of this ply's move list; at ply 1 the count comes from the root move list
    // instead.
    const long replies = ply == 1 ? control_block->root_move_count
                                  : block->ply_list_start[ply + 1] - block->ply_list_start[ply];
    if (replies == 1) {
      block->single_reply = 1;
      ++block->onerep_ext_count;
      change += onerep_extension;
    }
  }
  if (change > 0) {
    // Several reasons together extend by no more than one ply.
    change = std::min(change, DEPTH_PER_PLY);
    const int iteration = std::max(control_block->search_iteration, 1);
    // Extensions fade with depth in the tree so that lines cannot grow without end. In iteration 5
    // they are whole up to ply 10, half at ply 15 and gone from ply 20. A single reply is exempt.
    if (ply > 2 * iteration && !block->single_reply) {
      change = ply > 4 * iteration ? 0 : (4 * iteration - ply) * change / (2 * iteration);
    }
    return change;
  }
  if (block->move_phase[ply] != PICK_REMAINING) return 0;
  ++block->reduce_try_count;
  const MoveWord move = block->current_move[ply];
  // Enough depth must remain after the ordinary ply and the reduction; captures, promotions and
  // replies to check keep theirs.
  if (depth - reduce_value - DEPTH_PER_PLY < reduce_mindepth || block->ply_in_check[ply] ||
      (move & MOVE_CAPTURE_OR_PROMOTE_MASK) != 0) {
    return 0;
  }
  if (MovePiece(move) == PIECE_PAWN) {
    const int to = MoveTo(move);
    const Bitboard blockers = wtm ? passed_path_white[to] & block->board_state.b_pawn
                                  : passed_path_black[to] & block->board_state.w_pawn;
    // A pawn move with no enemy pawn on the squares of its passed_path entry is not reduced, since
    // such a pawn may run to promotion.
    if (blockers == 0) return 0;
  }
  ++block->reduce_done_count;
  return -reduce_value;
}

}  // namespace tolvex
