// The game loop; the routine that plays a move into the game is declared with the frame hooks.
#pragma once

#include "common/search_hooks.h"
#include "common/smp_block.h"

namespace tolvex {

void RunGameLoop();

}  // namespace tolvex
