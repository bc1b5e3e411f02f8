// King safety (or king placement in endings) and development.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

// Both kings, white minus black; runs after the piece terms, whose tropism sums it reads.
// Leaves the clamped defect and tropism counts used in the block.
int RateKings(SmpBlock* block, int ply);
// White's development (zero or negative) and black's (zero or positive), white's view.
int RateWhiteDevelopment(SmpBlock* block, int ply);
int RateBlackDevelopment(SmpBlock* block, int ply);

}  // namespace tolvex
