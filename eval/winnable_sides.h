// Which side can still win, and the bare-king mating endings.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

// Bit 0: white can still win; bit 1: black can. For positions with fewer than 13 piece
// units on each side.
int FindWinnableSides(SmpBlock* block);
// Pawnless positions with more than 3 piece units on a side: drive the lone king to the
// edge (or the right corner for bishop and knight) and bring the kings together.
int RateBareKingMate(SmpBlock* block);

}  // namespace tolvex
