// The three generators, each in its fixed order (white scans high to low, black low to high).
#pragma once

#include "common/smp_block.h"

namespace tolvex {

MoveWord* ListCaptureMoves(SmpBlock* block, int ply, int wtm, MoveWord* list);
MoveWord* ListQuietMoves(SmpBlock* block, int ply, int wtm, MoveWord* list);
// Captures, then quiet moves: every pseudo-legal move of a side not in check.
MoveWord* ListAllMoves(SmpBlock* block, int ply, int wtm, MoveWord* list);
// Only for a side in check; an empty result means checkmate.
MoveWord* ListEscapesFromCheck(SmpBlock* block, int ply, int wtm, MoveWord* list);

}  // namespace tolvex
