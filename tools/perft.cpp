// Perft: the leaves of the legal-move tree, counted by making and unmaking every move.
#include "tools/perft.h"

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/move_generation.h"
#include "board/move_walk.h"

namespace tolvex {

std::uint64_t perft_total = 0;

namespace {

// Makes, tests and unmakes each last-ply move as the generator hands it on, without a list.
// Only the men that may expose the king get the attack test.
template <int W>
struct LastPlyCounter {
  SmpBlock* tree;
  int ply;
  Bitboard exposing;
  MoveStart start;
  std::uint64_t leaves;

  template <int Piece, int Shape>
  [[gnu::always_inline]] void Take(MoveWord move) {
    if ((Shape & kNoCapture) && MoveCaptured(move)) __builtin_unreachable();
    if ((Shape & kNoPromotion) && MovePromote(move)) __builtin_unreachable();
    const bool needs_test = Piece == PIECE_KING || ((exposing >> MoveFrom(move)) & 1);
    ApplyPieceMoveFrom<W, Piece>(tree, move, ply, start);
    leaves += !needs_test || !SideInCheck(tree, W);
    RetractPieceMove<W, Piece>(tree, move, ply);
  }
};

// A side that can take the enemy king stands in a position the last move made illegal.
template <int W>
bool CanTakeKing(const SmpBlock* tree) {
  const BoardState& b = tree->board_state;
  return SquareAttackedBy(b, W ? b.black_king : b.white_king, W);
}

template <int W>
void CountLastPly(SmpBlock* tree, int ply) {
  if (CanTakeKing<W>(tree)) return;
  LastPlyCounter<W> counter{tree, ply, MenThatMayExposeKing(tree, ply, W), TakeMoveStart(tree, ply), 0};
  WalkCaptureMoves<W>(tree, ply, counter);
  WalkQuietMoves<W>(tree, ply, counter);
  perft_total += counter.leaves;
}

template <int W>
void CountLeavesFor(SmpBlock* tree, int ply, int depth) {
  if (depth == 1) return CountLastPly<W>(tree, ply);
  MoveWord* const start = tree->ply_list_start[ply];
  MoveWord* end = ListCaptureMoves(tree, ply, W, start);
  tree->ply_list_start[ply + 1] = end;
  for (MoveWord* m = start; m < end; ++m)
    if (MoveCaptured(*m) == PIECE_KING) return;  // the previous move left its king in check
  end = ListQuietMoves(tree, ply, W, end);
  tree->ply_list_start[ply + 1] = end;
  for (MoveWord* m = start; m < end; ++m) {
    ApplyMoveFor<W>(tree, *m, ply);
    CountLeavesFor<!W>(tree, ply + 1, depth - 1);
    RetractMoveFor<W>(tree, *m, ply);
  }
}

}  // namespace

void CountPerftLeaves(SmpBlock* tree, int ply, int depth, int wtm) {
  if (wtm)
    CountLeavesFor<1>(tree, ply, depth);
  else
    CountLeavesFor<0>(tree, ply, depth);
}

}  // namespace tolvex
