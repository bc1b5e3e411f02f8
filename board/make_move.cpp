// The two entry points for making and unmaking a move of a side known only at run time.
#include "board/make_move.h"

namespace tolvex {

// Without pairing neighbouring sets into one wide load and store: the wide load cannot take its
// value from the two narrow stores another make or unmake has just made to the same sets.
[[gnu::optimize("no-tree-slp-vectorize")]] void ApplyMove(SmpBlock* block, MoveWord move, int ply, int wtm) {
  if (wtm)
    ApplyMoveFor<1>(block, move, ply);
  else
    ApplyMoveFor<0>(block, move, ply);
}

[[gnu::optimize("no-tree-slp-vectorize")]] void RetractMove(SmpBlock* block, MoveWord move, int ply, int wtm) {
  if (wtm)
    RetractMoveFor<1>(block, move, ply);
  else
    RetractMoveFor<0>(block, move, ply);
}

}  // namespace tolvex
