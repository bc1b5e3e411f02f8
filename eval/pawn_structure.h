// The pawn structure term and the pawn facts the other terms reuse.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

// The pawn-structure score (white's view); leaves the complete record in block->pawn_record
// and in the pawn hash table. Needs block->both_pawns set.
int RatePawnFormation(SmpBlock* block);

// The block's cached record describes the position's pawns with the current terms.
bool PawnRecordCurrent(const SmpBlock* block);

}  // namespace tolvex
