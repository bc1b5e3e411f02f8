// The capture-only search at the leaves.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

int SearchQuiescence(SmpBlock* block, int alpha, int beta, int wtm, int ply);

}  // namespace tolvex
