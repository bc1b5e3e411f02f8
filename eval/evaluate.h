// The static evaluation used by the search.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

// Score of the block's position in centipawns from the side to move's view.
int RatePosition(SmpBlock* block, int ply, int wtm, int alpha, int beta);

}  // namespace tolvex
