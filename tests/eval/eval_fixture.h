// An engine state for evaluation tests: the board fixture plus a pawn hash table, a zero
// draw score and the evaluation's shared settings at their start values.
#pragma once

#include <cstdlib>
#include <string>

#include "common/control_block.h"
#include "common/game_state.h"
#include "eval/evaluate.h"
#include "eval/pawn_hash_table.h"
#include "tests/board/board_fixture.h"

namespace tolvex::testing {

inline void EnsurePawnHashTable() {
  if (pawn_hash_memory != nullptr) return;
  pawn_index_bits = 10;
  pawn_record_count = 1u << pawn_index_bits;
  pawn_index_mask = pawn_record_count - 1;
  pawn_hash_memory = static_cast<PawnHashRecord*>(std::calloc(pawn_record_count, sizeof(PawnHashRecord)));
}

// Sets up the FEN for an evaluation: the game's side to move follows the position, nothing
// is cached from an earlier one, and the search's shared settings are neutral.
inline SmpBlock* EvalPosition(const std::string& fen) {
  SmpBlock* root = SetUpFen(fen);
  EnsurePawnHashTable();
  ResetPawnHashRecords();
  root->pawn_record = {};
  control_block->draw_value[0] = control_block->draw_value[1] = 0;
  control_block->trojan_check_on = 0;
  control_block->root_side = game_wtm;
  return root;
}

// The full evaluation of the position with the full window, from white's view.
inline int WhiteScore(SmpBlock* block, int wtm) {
  const int score = RatePosition(block, 1, wtm, -99999, 99999);
  return wtm ? score : -score;
}

}  // namespace tolvex::testing
