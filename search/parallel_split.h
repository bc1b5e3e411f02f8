// Sharing a node with idle threads. Until helper threads exist no thread is ever idle, so
// the search never reaches these hooks; they keep the calls in their places.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

// Hands the remaining moves of the block's split node to idle threads and searches them with
// them; returns 1 when the node was shared (result in split_best_value), else 0.
int ShareNodeWithIdleThreads(SmpBlock* block);

}  // namespace tolvex
