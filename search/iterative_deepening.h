// The one entry point of a search: iteration after iteration inside an aspiration window.
#pragma once

#include "common/smp_block.h"
#include "search/time_control.h"

namespace tolvex {

// Searches the root block's position with wtm to move; returns the score of the last completed
// iteration and leaves the best line in the root block's pv_lines[0]; skip_root_list means
// root_move_list is already filled.
int DriveIterativeDeepening(int wtm, SearchType search_type, int skip_root_list);

// New window bounds after a fail low / fail high, from the first root entry's flags.
int ExtendWindowDown(int flags, int bound);
int ExtendWindowUp(int flags, int bound);

// Decides whether the evaluation needs its trojan-horse test and strips stale table scores.
void RefreshTrojanCheck(SmpBlock* block);

}  // namespace tolvex
