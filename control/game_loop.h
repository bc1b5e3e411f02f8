// The game loop and the one routine that plays a move into the game.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

void RunGameLoop();
void CommitGameMove(SmpBlock* block, int wtm, MoveWord move);

}  // namespace tolvex
