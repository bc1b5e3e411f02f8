/*
 * Settles a leaf by trying captures only, until the position is quiet enough for its static
 * evaluation to count. That evaluation is a floor, since the side to move may decline to capture;
 * captures that pass the filter are then searched recursively, best first, with the window
 * narrowed by each improvement. Board, lists and lines live in the block, so each move made is
 * retracted before returning.
 */
#include "search/quiescence.h"

#include <utility>

#include "board/make_move.h"
#include "board/move_generation.h"
#include "board/static_exchange.h"
#include "common/control_block.h"
#include "eval/evaluate.h"
#include "search/move_sort.h"
#include "search/search_lines.h"

namespace tolvex {

namespace {

constexpr int KING_CAPTURED = -1;

// Piece units by code for the bare-king test: pawn 1, minor 3, rook 5, queen 9.
constexpr int piece_units_by_code[8] = {0, 1, 3, 0, 0, 3, 5, 9};

// Keeps the captures worth searching at the head of the list with their scores; returns
// their number, or KING_CAPTURED when the previous move left a king en prise.
int FilterCaptures(SmpBlock* block, MoveWord* first, MoveWord* end, int wtm) {
  const int enemy_units = wtm ? block->board_state.black_pieces : block->board_state.white_pieces;
  int kept = 0;
  for (MoveWord* p = first; p < end; ++p) {
    const MoveWord move = *p;
    const int captured = MoveCaptured(move);
    if (captured == PIECE_KING) return KING_CAPTURED;
    const int victim = PieceValueByCode(captured);
    int score;
    // Otherwise a losing capture is discarded, but not when it leaves the enemy under 3 units:
    // taking the last minor goes 3 - 3 = 0 and is kept, while 8 units less a rook leaves 3 and is
    // put to the exchange test.
    if (PieceValueByCode(MovePiece(move)) < victim ||
        enemy_units - piece_units_by_code[captured] < 3) {
      score = victim;
    } else {
      score = ComputeStaticExchange(block, MoveTo(move), MoveFrom(move), wtm);
      if (score < 0) continue;
    }
    first[kept] = move;
    block->move_scores[kept] = score;
    ++kept;
  }
  return kept;
}


}  // namespace

int SearchQuiescence(SmpBlock* block, int alpha, int beta, int wtm, int ply) {
  if (ply >= MAX_SEARCH_PLY) return beta;
  ++block->node_count;
  if (block->owner_thread == 0) --control_block->time_check_countdown;
  block->ply_list_start[ply + 1] = block->ply_list_start[ply];

  int best = alpha;
  const int stand_pat = RatePosition(block, ply, wtm, alpha, beta);
  if (stand_pat > alpha) {
    if (stand_pat >= beta) return stand_pat;
    best = stand_pat;
    PvLine& line = block->pv_lines[ply];
    // The line stops before this node's move: at ply 5 its length is 4.
    line.pathl = static_cast<std::uint8_t>(ply - 1);
    line.path_end_kind = PATH_END_SEARCHED;
    line.path_depth = static_cast<std::uint8_t>(control_block->search_iteration);
  }

  MoveWord* const first = block->ply_list_start[ply];
  MoveWord* const end = ListCaptureMoves(block, ply, wtm, first);
  block->ply_list_start[ply + 1] = end;
  const int kept = FilterCaptures(block, first, end, wtm);
  // The caller passed its own -best as beta, so after negation it sees exactly best, finds no
  // improvement and drops the illegal move.
  if (kept == KING_CAPTURED) return beta;
  SortMovesByScore(first, block->move_scores, kept);

  for (int i = 0; i < kept; ++i) {
    const MoveWord move = first[i];
    block->current_move[ply] = move;
    ApplyMoveInline(block, move, ply, wtm);
    const int value = -SearchQuiescence(block, -beta, -best, !wtm, ply + 1);
    RetractMoveInline(block, move, ply, wtm);
    if (value > best) {
      if (value >= beta) return value;
      best = value;
    }
    // The board is already restored here, and the 0 is no score; callers have to notice the stop
    // themselves.
    if (block->stop_requested.load(std::memory_order_relaxed)) return 0;
  }

  if (best == alpha) return best;
  BackUpLine(block, ply);
  return best;
}

}  // namespace tolvex
