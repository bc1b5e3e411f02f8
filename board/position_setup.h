// Establishing a position from outside: the start position, FEN, re-derivation, set-up rules.
#pragma once

#include "common/board_state.h"

namespace tolvex {

void SetUpStartPosition(PlyStatus* status);
void LoadPositionFromFen(PlyStatus* status, int word_count, char** words, int keep);
void RederiveBoardState(PlyStatus* status);
int ReportSetUpFaults(const BoardState* position);

}  // namespace tolvex
