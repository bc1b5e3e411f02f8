// Move text in and out: SAN, long algebraic, coordinates.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

// The legal moves of the pondered position, prepared by the pondering driver.
extern MoveWord legal_reply_moves[MAX_MOVES_PER_POSITION];
extern int legal_reply_count;

// Whether a text that names no legal move is reported ("Illegal move: ...") or passed over.
enum MoveTextReport : int { REPORT_ILLEGAL = 0, SILENT_ILLEGAL = 1 };
// Where the candidate moves come from: generated for the position, or legal_reply_moves.
enum MoveCandidates : int { GENERATED_MOVES = 0, PONDER_REPLY_LIST = 1 };

// Text of move for side wtm with the status of ply; the buffer is per thread.
const char* RenderMoveText(SmpBlock* block, MoveWord move, int ply, int wtm);
MoveWord ParseMoveText(SmpBlock* block, int ply, const char* text, int wtm, MoveTextReport silent,
                       MoveCandidates use_list);
MoveWord ParseCoordinateMoveText(SmpBlock* block, const char* text, int ply, int wtm, MoveTextReport silent,
                                 MoveCandidates use_list);
int ResolveTextMovePiece(SmpBlock* block, int wtm, const char* text, int ply);
// A move, 0 for a token that is no move, -1 for "exit".
int DecodeGameMoveToken(SmpBlock* block, const char* text, int ply, int wtm);

}  // namespace tolvex
