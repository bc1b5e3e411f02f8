// Handing a node's state to a helper's split block and merging the helper back.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

// Claims beyond a thread's own blocks; the warnings stop after five.
extern int smp_block_warning_count;
// Blocks handed out and not yet merged, changed only under smp_lock. Counting them spares a
// look at every block (each on pages of its own) inside the lock at every claim.
extern int split_blocks_handed_out;

// A free split block, preferably one of thread's own, filled from parent; nullptr when none.
// The caller sets owner_thread and parent_block.
SmpBlock* ClaimSplitBlock(SmpBlock* parent, int thread);

// Merges a finished helper into its parent and frees it; the caller holds smp_lock and the
// parent's split_point_lock.
void FoldHelperResultIntoParent(SmpBlock* parent, SmpBlock* helper, int value);

}  // namespace tolvex
