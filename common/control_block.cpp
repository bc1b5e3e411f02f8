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
  control_block->block_table[0] = root;
}

}  // namespace tolvex
