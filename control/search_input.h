// Input handled while a search runs (the handler itself is declared in common/search_hooks.h).
#pragma once

#include "common/smp_block.h"

namespace tolvex {

// The console's answer to ".": one line per block with the moves searched and listed at
// each ply, a helper's line starting under the ply where it joined.
void ShowSearchTreeProgress(SmpBlock* block, int first_ply, int indent, int last_ply);

}  // namespace tolvex
