// Making and unmaking moves: the only changes to a position after set-up.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

void ApplyMove(SmpBlock* block, MoveWord move, int ply, int wtm);
void RetractMove(SmpBlock* block, MoveWord move, int ply, int wtm);

}  // namespace tolvex
