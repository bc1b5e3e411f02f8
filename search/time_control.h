// The time budget of a search, the periodic stop decision, and the two clocks.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

// A search for the move to play, or the short search for a move to ponder on.
enum SearchType : int { SEARCH_FOR_MOVE = 1, SEARCH_FOR_PONDER_MOVE = 2, SEARCH_FOR_ANNOTATION = 4 };

// Sets target_time and hard_time_limit for the coming search and prints the time line.
void BudgetMoveTime(SearchType search_type);

// 1 when the search must stop now. at_root is 1 between root moves.
int DecideSearchStop(SmpBlock* block, int at_root);

// mode 0: charge the program's move (side 0) or the opponent's (side not 0); mode 1: apply a
// reached control without charging; any other mode charges the opponent.
void ChargeClockAfterMove(int time_used, int side, int mode);

// Writes the head of the status line of the root move being searched; the caller holds
// output_lock.
void WriteStatusLine(SmpBlock* block, int iteration, std::uint32_t elapsed);

}  // namespace tolvex
