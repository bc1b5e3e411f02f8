// Establishing a position from outside: the start position, FEN, re-derivation, set-up rules.
#pragma once

#include "common/board_state.h"

namespace tolvex {

void SetUpStartPosition(PlyStatus* status);
void LoadPositionFromFen(PlyStatus* status, int word_count, char** words, int keep);

// What became of a FEN: taken, its placement unreadable, or read but illegal.
enum class FenLoad { kLoaded, kUnread, kIllegal };
// LoadPositionFromFen without the fallback: a FEN that is not taken leaves the position,
// its status and the side to move as they were.
FenLoad ReadFenPosition(PlyStatus* status, int word_count, char** words, int keep);
void RederiveBoardState(PlyStatus* status);
int ReportSetUpFaults(const BoardState* position);

}  // namespace tolvex
