// The time budget of a search, the periodic stop decision, and the two clocks.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

// Sets target_time and hard_time_limit for the coming search and prints the time line;
// search_type 2 is the short search for a move to ponder on.
void BudgetMoveTime(int search_type);

// 1 when the search must stop now. at_root is 1 between root moves.
int DecideSearchStop(SmpBlock* block, int at_root);

// mode 0: charge the program's move (side 0) or the opponent's (side not 0); mode 1: apply a
// reached control without charging; any other mode charges the opponent.
void ChargeClockAfterMove(int time_used, int side, int mode);

// Writes the head of the status line of the root move being searched; the caller holds
// output_lock.
void WriteStatusLine(SmpBlock* block, int iteration, std::uint32_t elapsed);

}  // namespace tolvex
