// Move text in and out: SAN, long algebraic, coordinates.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

// The legal moves of the pondered position, prepared by the pondering driver.
extern MoveWord legal_reply_moves[MAX_MOVES_PER_POSITION];
extern int legal_reply_count;

// Text of move for side wtm with the status of ply; the buffer is per thread.
const char* RenderMoveText(SmpBlock* block, MoveWord move, int ply, int wtm);
MoveWord ParseMoveText(int ply, SmpBlock* block, const char* text, int wtm, int silent, int use_list);
MoveWord ParseCoordinateMoveText(SmpBlock* block, const char* text, int ply, int wtm, int silent,
                                 int use_list);
int ResolveTextMovePiece(int wtm, SmpBlock* block, const char* text, int ply);
// A move, 0 for a token that is no move, -1 for "exit".
int DecodeGameMoveToken(SmpBlock* block, const char* text, int ply, int wtm);

}  // namespace tolvex
