#include "tools/perft.h"

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/move_generation.h"

namespace tolvex {

std::uint64_t perft_total = 0;

void CountPerftLeaves(SmpBlock* tree, int ply, int depth, int wtm) {
  MoveWord* const start = tree->ply_list_start[ply];
  MoveWord* end = ListCaptureMoves(tree, ply, wtm, start);
  tree->ply_list_start[ply + 1] = end;
  for (MoveWord* m = start; m < end; ++m)
    if (MoveCaptured(*m) == PIECE_KING) return;  // the previous move left its king in check
  end = ListQuietMoves(tree, ply, wtm, end);
  tree->ply_list_start[ply + 1] = end;
  for (MoveWord* m = start; m < end; ++m) {
    ApplyMove(tree, *m, ply, wtm);
    if (depth == 1) {
      if (!SideInCheck(tree, wtm)) ++perft_total;
    } else {
      CountPerftLeaves(tree, ply + 1, depth - 1, !wtm);
    }
    RetractMove(tree, *m, ply, wtm);
  }
}

}  // namespace tolvex
