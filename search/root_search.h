// The root move list and the search of the root moves of one iteration.
#pragma once

#include <cstdint>

#include "common/smp_block.h"
#include "common/types.h"

namespace tolvex {

// Fills root_move_list for the root block's position: legal moves only, scored by a
// quiescence search and sorted; sets easy_move_flag, tb_swindle_root and tb_root_untrusted.
void AssembleRootMoves(int wtm);

// Searches the root moves in list order within (alpha, beta); depth is 4 * iteration + 2.
int RunRootMoveLoop(SmpBlock* block, int alpha, int beta, int wtm, int depth);

// A search stopped before any root move had its value still plays: the line becomes the
// first root move the list admits. Only a root without moves keeps an empty line.
void ChooseFirstRootMoveWhenNone(SmpBlock* block);

// Records a new best root move found in block: moves it to the front and shows its line.
void AdoptNewRootBest(SmpBlock* block, int value, int beta);

// The next root move for a helper at a root split, taken from the shared list into the
// parent's current_move[1] under root_lock (the caller holds the parent's split lock):
// PICK_ROOT, or PICK_DONE when the iteration has no further move or must stop.
int PickSharedRootMove(SmpBlock* parent, SmpBlock* helper, int wtm);
// The nodes a helper spent on a shared root move, into that move's entry.
void RecordSharedRootNodes(MoveWord move, std::uint64_t nodes);
// A helper's root score above alpha: adopted when it beats root_best_score.
void OfferSharedRootBest(SmpBlock* helper, int value, int beta);
// A root move interrupted by a halt counts as not searched.
void ReleaseSharedRootMove(MoveWord move);

// 1 when the remaining root moves may be shared with idle threads.
int CheckRootSplitPolicy();

}  // namespace tolvex
