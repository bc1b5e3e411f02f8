// Passed pawns, pawn races and the king opposition test.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

// Passed, hidden, connected, outside and split passers (white's view).
int RatePassedPawns(SmpBlock* block);
// Pawn endings won by a king escort or by an unstoppable passer (white's view); wtm is the
// side to move of the evaluated position.
int RatePawnRaces(SmpBlock* block, int wtm);
// 1 when king_a keeps (or, with flag set, can take) the opposition against king_b.
int CheckKingOpposition(int king_a, int flag, int king_b);

}  // namespace tolvex
