// One position searched on its own, for the benchmark and the test suites.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

// Searches the root block's position as the program's own move, from cold tables and with no
// line left from the game; the node count stays in the root block, the times in the control
// record.
void SearchPositionAfresh(SmpBlock* root);

}  // namespace tolvex
