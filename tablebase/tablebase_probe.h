// Probing the endgame tablebases from the search.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

// Most men of a table found at set-up (0: no tables), and the limit the search probes with.
extern int tb_max_pieces;
extern int tb_probe_limit;
// Set once "egtb" has found tables and sized the cache.
extern int egtb_enabled;

// 1 and the score from wtm's view when the position is in a table, else 0.
int LookUpTablebaseScore(SmpBlock* block, int ply, int wtm, int& score);

// A stored value as a search score: wins 2 v - 32766, losses 2 v + 32764, draws the draw
// score of the side to move.
int ConvertTablebaseValue(int value, int wtm);

}  // namespace tolvex
