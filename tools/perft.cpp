#include "tools/perft.h"

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/move_generation.h"

namespace tolvex {

std::uint64_t perft_total = 0;

namespace {

// Every last-ply move is made; only the men that may expose the king get the attack test.
template <int W>
void CountLastPly(SmpBlock* tree, int ply, const MoveWord* start, const MoveWord* end) {
  const Bitboard exposing = MenThatMayExposeKing(tree, ply, W);
  for (const MoveWord* m = start; m < end; ++m) {
    const MoveWord move = *m;
    const bool needs_test = exposing & SquareSet(MoveFrom(move));
    // One dispatch on the piece serves both the make and the unmake.
    WithMovingPiece(move, [tree, move, ply, needs_test](auto piece) {
      ApplyPieceMove<W, decltype(piece)::value>(tree, move, ply);
      if (!needs_test || !SideInCheck(tree, W)) ++perft_total;
      RetractPieceMove<W, decltype(piece)::value>(tree, move, ply);
    });
  }
}

template <int W>
void CountLeavesFor(SmpBlock* tree, int ply, int depth) {
  MoveWord* const start = tree->ply_list_start[ply];
  MoveWord* end = ListCaptureMoves(tree, ply, W, start);
  tree->ply_list_start[ply + 1] = end;
  for (MoveWord* m = start; m < end; ++m)
    if (MoveCaptured(*m) == PIECE_KING) return;  // the previous move left its king in check
  end = ListQuietMoves(tree, ply, W, end);
  tree->ply_list_start[ply + 1] = end;
  if (depth == 1) return CountLastPly<W>(tree, ply, start, end);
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
