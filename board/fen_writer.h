// Writing a position out as FEN text.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

// Placement (at most 71), side, castling, en passant: a buffer of this size always holds it.
constexpr int FEN_TEXT_SIZE = 100;

// The FEN letter of a board code (capitals for white); 0 for an empty square or a code that
// names no piece.
char PieceLetter(int code);

// The block's position with the side wtm to move and the castling and en passant status of
// ply: placement, side, castling rights ("-" for none), then the en passant square only
// when there is one. fen must hold FEN_TEXT_SIZE characters.
void WriteFen(const SmpBlock* block, int ply, int wtm, char* fen);
// The same for a position kept apart from any block (the game position during a search).
void WriteFen(const BoardState& position, const PlyStatus& status, int wtm, char* fen);

}  // namespace tolvex
