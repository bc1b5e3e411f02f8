#include "board/make_move.h"

namespace tolvex {

void ApplyMove(SmpBlock* block, MoveWord move, int ply, int wtm) {
  if (wtm)
    ApplyMoveFor<1>(block, move, ply);
  else
    ApplyMoveFor<0>(block, move, ply);
}

void RetractMove(SmpBlock* block, MoveWord move, int ply, int wtm) {
  if (wtm)
    RetractMoveFor<1>(block, move, ply);
  else
    RetractMoveFor<0>(block, move, ply);
}

}  // namespace tolvex
