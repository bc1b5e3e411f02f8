// The pawn structure term and the pawn facts the other terms reuse.
#pragma once

#include "common/smp_block.h"
#include "eval/eval_terms.h"

namespace tolvex {

// The pawn-structure score (white's view); leaves the complete record in block->pawn_record
// and in the pawn hash table. Needs block->both_pawns set.
int RatePawnFormation(SmpBlock* block);

// The outside-passer and outside-candidate flags of the block's record for the current
// kings: a race between outside passers depends on where the kings stand, which the pawn key
// does not hold, so a record kept or found for the same pawns gets them anew. Records whose
// flags follow from the pawns alone keep the flags they were made with (inline: every
// evaluation asks).
void SettleKingRaces(SmpBlock* block);
inline void SettleOutsideRaces(SmpBlock* block) {
  if (block->pawn_record.kings_decide_outside) SettleKingRaces(block);
}

// The block's cached record describes the position's pawns with the current terms (inline:
// every evaluation asks).
inline bool PawnRecordCurrent(const SmpBlock* block) {
  return block->pawn_record.pawn_key == block->board_state.pawn_hash_key &&
         block->pawn_record.term_generation == pawn_term_generation;
}

}  // namespace tolvex
