/*
 * Turns a position into FEN text by appending to a caller's buffer. The private writers take the
 * current output pointer and return the one after their last character, so WriteFen can chain them
 * in FEN field order and put the terminating zero at the end. Nothing checks the buffer length.
 */
#include "board/fen_writer.h"

namespace tolvex {

namespace {

constexpr char PIECE_LETTERS[] = " PNK BRQ";

}  // namespace

char PieceLetter(int code) {
  const int kind = code < 0 ? -code : code;
  // The array size includes the terminating zero, so the test admits codes up to 7. The blank at 4
  // is a gap in the numbering and is refused like an empty square.
  if (kind == PIECE_NONE || kind >= static_cast<int>(sizeof(PIECE_LETTERS)) - 1 || PIECE_LETTERS[kind] == ' ')
    return 0;
  const char letter = PIECE_LETTERS[kind];
  return code < 0 ? static_cast<char>(letter - 'A' + 'a') : letter;
}

namespace {

char* WritePlacement(const BoardState& position, char* out) {
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const char letter = PieceLetter(position.board[rank * 8 + file]);
      if (letter == 0) {
        ++empty;
        continue;
      }
      // The pending run must be written before the letter: a lone white king on e1 gives 4K3.
      if (empty) *out++ = static_cast<char>('0' + empty);
      empty = 0;
      *out++ = letter;
    }
    if (empty) *out++ = static_cast<char>('0' + empty);
    if (rank > 0) *out++ = '/';
  }
  return out;
}

char* WriteCastling(const PlyStatus& status, char* out) {
  // A negative right records a castling made: no right left.
  const int white = status.white_castling > 0 ? status.white_castling : 0;
  // Without this clamp, -1 would have all its bits set and print both black rights.
  const int black = status.black_castling > 0 ? status.black_castling : 0;
  if (white & CASTLE_KING_SIDE) *out++ = 'K';
  if (white & CASTLE_QUEEN_SIDE) *out++ = 'Q';
  if (black & CASTLE_KING_SIDE) *out++ = 'k';
  if (black & CASTLE_QUEEN_SIDE) *out++ = 'q';
  if (white == 0 && black == 0) *out++ = '-';
  return out;
}

}  // namespace

void WriteFen(const SmpBlock* block, int ply, int wtm, char* fen) {
  WriteFen(block->board_state, block->ply_status[ply], wtm, fen);
}

void WriteFen(const BoardState& position, const PlyStatus& status, int wtm, char* fen) {
  char* out = WritePlacement(position, fen);
  *out++ = ' ';
  *out++ = wtm ? 'w' : 'b';
  *out++ = ' ';
  out = WriteCastling(status, out);
  const int square = status.enpassant_square;
  // Square 0 means none, which loses nothing because a1 can never be an en passant square. Square
  // 20 prints as e3.
  if (square > 0 && square < 64) {
    *out++ = ' ';
    *out++ = static_cast<char>('a' + FileOf(square));
    *out++ = static_cast<char>('1' + RankOf(square));
  }
  *out = 0;
}

}  // namespace tolvex
