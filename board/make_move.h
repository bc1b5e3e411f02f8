// Making and unmaking moves: the only changes to a position after set-up.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

void ApplyMove(MoveWord move, SmpBlock* block, int ply, int wtm);
void RetractMove(MoveWord move, SmpBlock* block, int ply, int wtm);

}  // namespace tolvex
