// The position validator and the position editor.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

// Cross-checks every derived field of the block's position; returns only when it is sound.
void AuditBoardState(SmpBlock* block, MoveWord move, const char* caller);
// Reads editing lines until "end" or ".". False when an illegal edit was refused (xboard
// mode), the position left as it was before the edit.
bool RunPositionEditor();

}  // namespace tolvex
