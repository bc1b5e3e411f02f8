#include "common/control_block.h"

#include <cstring>

namespace tolvex {

void ClearKillersAndRepetitions() {
  SmpBlock* root = RootBlock();
  std::memset(root->killer_moves, 0, sizeof(root->killer_moves));
  std::memset(root->repetition_keys, 0, sizeof(root->repetition_keys));
}

}  // namespace tolvex
