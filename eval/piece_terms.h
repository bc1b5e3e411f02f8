// The piece terms. Each returns white minus black; the four piece terms also add their
// pieces' closeness to the enemy king into the block's tropism sums.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

int RateKnights(SmpBlock* block);
int RateBishops(SmpBlock* block);
int RateRooks(SmpBlock* block);
int RateQueens(SmpBlock* block);
// Fixed patterns: blocked centre pawns, knights shutting in rooks, bishops on both wings.
int RateCombinedTerms(SmpBlock* block);

}  // namespace tolvex
