// The recursive alpha-beta search below the root.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

// Score of the block's position at ply from wtm's view; 0 means nothing after a stop.
int SearchInteriorNode(SmpBlock* block, int alpha, int beta, int wtm, int depth, int ply,
                       int do_null);

// Depth change of the move just made at ply by wtm: an extension (0..4) or -reduce_value.
// Sets ply_in_check[ply + 1] and single_reply.
int ChooseDepthAdjustment(SmpBlock* block, int ply, int wtm, int depth, int mate_threat);

// A move after the first at ply (just made, with its depth change): a null-window search
// with futility and the reduction, searched again in the window when it may be better.
int SearchLaterMove(SmpBlock* block, int alpha, int beta, int wtm, int depth, int ply, int change);

// A stop flag that makes every search routine unwind.
bool SearchStopped(const SmpBlock* block);

// Thread 0's periodic clock and input check; returns true when the search must stop.
bool RunTimeCheck(SmpBlock* block, int ply);

}  // namespace tolvex
