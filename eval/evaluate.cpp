#include "eval/evaluate.h"

namespace tolvex {

// Material only: the balance the position record keeps up to date, seen by the side to move.
int RatePosition(SmpBlock* block, int, int wtm, int, int) {
  ++block->eval_count;
  const int material = block->board_state.material_evaluation;
  return wtm ? material : -material;
}

}  // namespace tolvex
