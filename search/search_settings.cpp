/*
 * Sets the search's starting values and picks the null move's reduction by depth and material.
 */
#include "search/search_settings.h"

#include "common/types.h"

namespace tolvex {

int check_extension = DEPTH_PER_PLY;
int onerep_extension = 3;
int mate_extension = 3;
int null_depth_min = 3 * DEPTH_PER_PLY;
int null_depth_max = 4 * DEPTH_PER_PLY;
int reduce_mindepth = DEPTH_PER_PLY;
int reduce_value = DEPTH_PER_PLY;

int tb_swindle_root = 0;
int tb_root_untrusted = 0;
int trojan_check_previous = 0;

int NullMoveReduction(const SmpBlock* block, int wtm, int depth) {
  const int units = wtm ? block->board_state.white_pieces : block->board_state.black_pieces;
  // Both limits are strict: at exactly 6 plies, or with 9 units, the smaller reduction still
  // applies.
  return depth > 6 * DEPTH_PER_PLY && units > 9 ? null_depth_max : null_depth_min;
}

}  // namespace tolvex
