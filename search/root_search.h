// The root move list and the search of the root moves of one iteration.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

// Fills root_move_list for the root block's position: legal moves only, scored by a
// quiescence search and sorted; sets easy_move_flag, tb_swindle_root and tb_root_untrusted.
void AssembleRootMoves(int wtm);

// Searches the root moves in list order within (alpha, beta); depth is 4 * iteration + 2.
int RunRootMoveLoop(SmpBlock* block, int alpha, int beta, int wtm, int depth);

// Records a new best root move found in block: moves it to the front and shows its line.
void AdoptNewRootBest(SmpBlock* block, int value, int beta);

// 1 when the remaining root moves may be shared with idle threads.
int CheckRootSplitPolicy();

}  // namespace tolvex
