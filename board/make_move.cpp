#include "board/make_move.h"

namespace tolvex {

void ApplyMove(SmpBlock* block, MoveWord move, int ply, int wtm) { ApplyMoveInline(block, move, ply, wtm); }

void RetractMove(SmpBlock* block, MoveWord move, int ply, int wtm) { RetractMoveInline(block, move, ply, wtm); }

}  // namespace tolvex
