#include "common/control_block.h"

#include <cstring>
#include <new>

namespace tolvex {

void ClearKillersAndRepetitions() {
  SmpBlock* root = RootBlock();
  std::memset(root->killer_moves, 0, sizeof(root->killer_moves));
  std::memset(root->repetition_keys, 0, sizeof(root->repetition_keys));
}

// The start-up values of the shared record; the root block stays in place.
void SetControlDefaults() {
  SmpBlock* root = RootBlock();
  new (control_block) ControlBlock();
  ControlBlock* control = control_block;
  control->block_table[0] = root;
  control->target_time = 100;
  control->time_check_interval = 1000000;
  control->current_nps = 1000000;
  control->display_mask = 0xcff;
  control->thread_count = 0;
  control->smp_min_depth_percent = 40;
  control->smp_group_limit = 4;
  control->smp_root_split = 1;
  control->noise_threshold = 200000;
  control->control_moves = 60;
  control->control_time = 180000;
  control->own_clock = 180000;
  control->opponent_clock = 180000;
  control->moves_to_control = 60;
  control->secondary_control_moves = 30;
  control->secondary_control_time = 90000;
  control->game_move_number = 1;
}

}  // namespace tolvex
