// The static evaluation used by the search.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

// Score of the block's position in centipawns from the side to move's view. ply is the
// block's current ply (1 = root); alpha and beta only bound the lazy windows.
int RatePosition(SmpBlock* block, int ply, int wtm, int alpha, int beta);
// Material and imbalance, white's view, without the side-to-move bonus.
int RateMaterialBalance(SmpBlock* block);
// The fifty-move fade toward the draw score.
int ApplyDrawScaling(SmpBlock* block, int ply, int score);

}  // namespace tolvex
