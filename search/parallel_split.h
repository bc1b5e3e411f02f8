// Sharing a node with idle threads: the split, the idle loop, the move loop at a split point
// and the halt after a cutoff.
#pragma once

#include <cstdint>

#include "common/smp_block.h"

namespace tolvex {

// The thread slot value that tells a helper to leave its idle loop and end.
inline SmpBlock* ExitSlotValue() { return reinterpret_cast<SmpBlock*>(static_cast<std::intptr_t>(-1)); }

// Hands the remaining moves of the block's split node to idle threads and searches them with
// them; returns 1 when the node was shared (result in split_best_value), else 0. The caller
// has stored the split arguments in the block.
int ShareNodeWithIdleThreads(SmpBlock* block);

// The idle loop of thread tid: spins until its slot hands it a split block, searches and
// merges it, and repeats; returns when waiting's split is finished (waiting != nullptr) or
// when the thread must end.
void ServeSplitWork(SmpBlock* waiting, int tid);

// Searches moves of the split node (block's parent) until none is left or a stop; returns
// the best value this helper block found.
int SearchSharedNodeMoves(SmpBlock* block, int alpha, int beta, int value, int wtm, int depth, int ply,
                          int mate_threat);

// Stops a block and every block helping below it. The caller holds smp_lock.
void HaltSplitSubtree(SmpBlock* block);

// Readiness the launched helpers must reach before a search may split.
extern std::atomic<std::int32_t> threads_ready_goal;

// Spins until every helper launched for this search has cleared its blocks.
void AwaitAllThreadsReady();

}  // namespace tolvex
