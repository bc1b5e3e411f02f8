// Probing the endgame tablebases from the search.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

// Most men of a table found at set-up (0: no tables), and the limit the search probes with.
extern int tb_max_pieces;
extern int tb_probe_limit;
// Bytes of the tablebase block cache ("cache").
extern int egtb_cache_size;

// 1 and the score from wtm's view when the position is in a table, else 0.
int LookUpTablebaseScore(SmpBlock* block, int ply, int wtm, int& score);

}  // namespace tolvex
