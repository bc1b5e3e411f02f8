// Counting the leaves of the legal-move tree.
#pragma once

#include <cstdint>

#include "common/smp_block.h"

namespace tolvex {

extern std::uint64_t perft_total;

// Adds the leaves below ply to perft_total; illegal moves are rejected lazily.
void CountPerftLeaves(SmpBlock* tree, int ply, int depth, int wtm);

}  // namespace tolvex
