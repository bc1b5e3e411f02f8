// Counting the leaves of the legal-move tree.
#pragma once

#include <cstdint>

#include "common/smp_block.h"

namespace tolvex {

extern std::uint64_t perft_total;

// Adds the leaves below ply to perft_total. Every move is made and unmade; one that may have
// exposed the mover's king is tested after it is made, and an illegal one is not counted or
// searched below. Counts nothing when the side to move could take the enemy king.
void CountPerftLeaves(SmpBlock* tree, int ply, int depth, int wtm);

}  // namespace tolvex
