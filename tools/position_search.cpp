/*
 * Wipes the hash tables and the remembered line, then runs iterative deepening for game_wtm.
 */
#include "tools/position_search.h"

#include "common/control_block.h"
#include "common/game_state.h"
#include "search/iterative_deepening.h"
#include "search/transposition_table.h"

namespace tolvex {

void SearchPositionAfresh(SmpBlock* root) {
  ControlBlock* cb = control_block;
  WipeHashTables();
  cb->own_move_search.store(1, std::memory_order_relaxed);
  previous_pv.path_depth = 0;
  previous_pv.pathl = 0;
  // The caller must have put the position in ply 0; this overwrites ply 1.
  root->ply_status[1] = root->ply_status[0];
  DriveIterativeDeepening(game_wtm, SEARCH_FOR_MOVE, 0);
  cb->own_move_search.store(0, std::memory_order_relaxed);
}

}  // namespace tolvex
