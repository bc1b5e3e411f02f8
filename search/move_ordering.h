// Handing out the moves of a node one at a time, in phases, generating lazily.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

enum PickPhase : int {
  PICK_DONE = 0,
  PICK_HASH_MOVE = 1,
  PICK_GEN_CAPTURES = 2,
  PICK_GOOD_CAPTURES = 3,
  PICK_KILLER_1 = 4,
  PICK_KILLER_2 = 5,
  PICK_GEN_QUIET = 6,
  PICK_SORT_EVASIONS = 7,
  PICK_REMAINING = 8,
  PICK_ROOT = 9,
};

// The next move of a node not in check in current_move[ply]; returns the phase that produced
// it, or PICK_DONE. The caller sets next_status[ply].phase = PICK_HASH_MOVE and
// ply_list_start[ply + 1] = ply_list_start[ply] first.
int SelectNextMove(SmpBlock* block, int ply, int wtm);

// The same for a side in check, over the exact evasion list.
int SelectNextEvasion(SmpBlock* block, int ply, int wtm);

// Sort key of a capture or evasion: victim minus attacker when the victim is worth more,
// else the static exchange value.
int OrderingKey(const SmpBlock* block, MoveWord move, int wtm);

}  // namespace tolvex
