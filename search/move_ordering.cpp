/*
 * Hands out a node's moves one per call, so that an early cutoff spares generating and sorting the
 * rest. The place reached is kept in next_status[ply] and the moves lie between
 * ply_list_start[ply] and ply_list_start[ply + 1], so both must stay untouched between calls for
 * the same ply. Out of check the order is hash move, captures that lose nothing, killers, then
 * what is left; in check the whole evasion list is built on the first call. A zeroed list entry is
 * a move already dealt with.
 */
#include "search/move_ordering.h"

#include "board/attacks.h"
#include "board/move_generation.h"
#include "board/static_exchange.h"
#include "common/control_block.h"
#include "common/print.h"

namespace tolvex {

namespace {

// Meant to lie below every real key, so the blanked hash entry sorts to the end and is not counted
// as a good capture.
constexpr int HASH_MOVE_KEY = -999999;

// Insertion sort, highest key first; an entry moves only past strictly lower keys.
void SortByKey(MoveWord* moves, int* keys, int count) {
  for (int i = 1; i < count; ++i) {
    const MoveWord move = moves[i];
    const int key = keys[i];
    int j = i - 1;
    while (j >= 0 && keys[j] < key) {
      moves[j + 1] = moves[j];
      keys[j + 1] = keys[j];
      --j;
    }
    moves[j + 1] = move;
    keys[j + 1] = key;
  }
}

// Hash moves and killers were not generated for this node, so they are tested against the current
// position before use; 0 stands for no move.
bool Playable(const SmpBlock* block, int wtm, MoveWord move, int ply) {
  return move != 0 && TestMovePseudoLegal(block, wtm, move, ply) != 0;
}

// Scores the ply's list into move_scores; the hash move's entry becomes 0 with the lowest key.
// Returns how many entries have a key >= 0.
int ScoreList(SmpBlock* block, int ply, int wtm, MoveWord* first, int count, bool drop_hash) {
  int good = 0;
  for (int i = 0; i < count; ++i) {
    if (drop_hash && block->hash_table_move[ply] != 0 && first[i] == block->hash_table_move[ply]) {
      block->move_scores[i] = HASH_MOVE_KEY;
      first[i] = 0;
      drop_hash = false;
      continue;
    }
    block->move_scores[i] = OrderingKey(block, first[i], wtm);
    // After the descending sort these entries are exactly the first ones, so the count alone marks
    // where the losing captures begin.
    if (block->move_scores[i] >= 0) ++good;
  }
  return good;
}

// The quiet moves already handed out by the hash and killer phases are not searched again.
bool AlreadyHandedOut(const SmpBlock* block, int ply, MoveWord move) {
  const KillerPair& killers = block->killer_moves[ply];
  return move == block->hash_table_move[ply] || move == killers.first || move == killers.second;
}

bool InList(const MoveWord* first, const MoveWord* end, MoveWord move) {
  for (const MoveWord* p = first; p < end; ++p) {
    if (*p == move) return true;
  }
  return false;
}

}  // namespace

int OrderingKey(const SmpBlock* block, MoveWord move, int wtm) {
  const int victim = PieceValueByCode(MoveCaptured(move));
  const int attacker = PieceValueByCode(MovePiece(move));
  // A pawn taking a rook is keyed by the difference alone; an equal trade or a dearer attacker
  // needs the exchange to show what is lost.
  if (attacker < victim) return victim - attacker;
  return ComputeStaticExchange(block, MoveTo(move), MoveFrom(move), wtm);
}

int SelectNextMove(SmpBlock* block, int ply, int wtm) {
  MovePickState& state = block->next_status[ply];
  MoveWord* const first = block->ply_list_start[ply];
  switch (state.phase) {
    case PICK_HASH_MOVE:
      // The phase moves on before the test, so the next call resumes at the captures whether or
      // not the hash move was playable.
      state.phase = PICK_GEN_CAPTURES;
      if (Playable(block, wtm, block->hash_table_move[ply], ply)) {
        block->current_move[ply] = block->hash_table_move[ply];
        return PICK_HASH_MOVE;
      }
      [[fallthrough]];
    case PICK_GEN_CAPTURES: {
      state.phase = PICK_GOOD_CAPTURES;
      MoveWord* end = ListCaptureMoves(block, ply, wtm, first);
      block->ply_list_start[ply + 1] = end;
      const int count = static_cast<int>(end - first);
      state.good_captures_left = ScoreList(block, ply, wtm, first, count, true);
      // move_scores is one buffer for the whole block and deeper nodes refill it, so the list must
      // be in order before any move is returned.
      SortByKey(first, block->move_scores, count);
      state.cursor = first;
      [[fallthrough]];
    }
    case PICK_GOOD_CAPTURES:
      // With keys 300, 0 and -200 two captures go out here, each blanked as it leaves; the third
      // waits in the list for PICK_REMAINING.
      if (state.good_captures_left > 0) {
        block->current_move[ply] = *state.cursor;
        *state.cursor++ = 0;
        if (--state.good_captures_left == 0) state.phase = PICK_KILLER_1;
        return PICK_GOOD_CAPTURES;
      }
      state.phase = PICK_KILLER_1;
      [[fallthrough]];
    case PICK_KILLER_1: {
      state.phase = PICK_KILLER_2;
      const MoveWord killer = block->killer_moves[ply].first;
      if (killer != block->hash_table_move[ply] && Playable(block, wtm, killer, ply)) {
        block->current_move[ply] = killer;
        return PICK_KILLER_1;
      }
      [[fallthrough]];
    }
    case PICK_KILLER_2: {
      state.phase = PICK_GEN_QUIET;
      const MoveWord killer = block->killer_moves[ply].second;
      if (killer != block->hash_table_move[ply] && Playable(block, wtm, killer, ply)) {
        block->current_move[ply] = killer;
        return PICK_KILLER_2;
      }
      [[fallthrough]];
    }
    case PICK_GEN_QUIET:
      // Quiet moves are appended behind the captures, so rewinding the cursor to the start brings
      // out the losing captures first.
      block->ply_list_start[ply + 1] = ListQuietMoves(block, ply, wtm, block->ply_list_start[ply + 1]);
      state.phase = PICK_REMAINING;
      state.cursor = first;
      [[fallthrough]];
    case PICK_REMAINING:
      for (MoveWord* end = block->ply_list_start[ply + 1]; state.cursor < end;) {
        const MoveWord move = *state.cursor;
        *state.cursor++ = 0;
        if (move == 0 || AlreadyHandedOut(block, ply, move)) continue;
        block->current_move[ply] = move;
        return PICK_REMAINING;
      }
      // Phase and cursor stay put, so threads sharing an exhausted node get PICK_DONE on every
      // further call.
      return PICK_DONE;
    default:
      EmitMessage(SHOW_ALWAYS, "oops!  next_status.phase is bad! [normal %d]\n", state.phase);
      return PICK_DONE;
  }
}

int SelectNextEvasion(SmpBlock* block, int ply, int wtm) {
  MovePickState& state = block->next_status[ply];
  MoveWord* const first = block->ply_list_start[ply];
  switch (state.phase) {
    case PICK_HASH_MOVE: {
      MoveWord* end = ListEscapesFromCheck(block, ply, wtm, first);
      block->ply_list_start[ply + 1] = end;
      const MoveWord hash_move = block->hash_table_move[ply];
      if (hash_move != 0) {
        // Set before the test, so that the next call sorts the existing list instead of generating
        // it again.
        state.phase = PICK_SORT_EVASIONS;
        // Only a move of the exact evasion list may be tried first.
        if (InList(first, end, hash_move) && Playable(block, wtm, hash_move, ply)) {
          block->current_move[ply] = hash_move;
          return PICK_HASH_MOVE;
        }
      }
      [[fallthrough]];
    }
    case PICK_SORT_EVASIONS: {
      state.phase = PICK_REMAINING;
      const int count = static_cast<int>(block->ply_list_start[ply + 1] - first);
      ScoreList(block, ply, wtm, first, count, true);
      SortByKey(first, block->move_scores, count);
      state.cursor = first;
      [[fallthrough]];
    }
    case PICK_REMAINING:
      for (MoveWord* end = block->ply_list_start[ply + 1]; state.cursor < end;) {
        const MoveWord move = *state.cursor++;
        if (move == 0) continue;
        block->current_move[ply] = move;
        return PICK_REMAINING;
      }
      return PICK_DONE;
    default:
      WriteDirect("oops!  next_status.phase is bad! [evasion %d]\n", state.phase);
      return PICK_DONE;
  }
}

}  // namespace tolvex
