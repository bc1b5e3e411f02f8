#include "common/display.h"

namespace tolvex {

namespace {

const char* SquareText(int code, int square) {
  static const char* const white_men[8] = {"", "-P-", "-N-", "-K-", "", "-B-", "-R-", "-Q-"};
  static const char* const black_men[8] = {"", "<P>", "<N>", "<K>", "", "<B>", "<R>", "<Q>"};
  if (code > 0 && code < 8 && *white_men[code]) return white_men[code];
  if (code < 0 && code > -8 && *black_men[-code]) return black_men[-code];
  const bool dark = ((square & 7) + (square >> 3)) % 2 == 0;
  return dark ? " . " : "   ";
}

}  // namespace

void RenderBoardDiagram(std::FILE* stream, BoardState position) {
  static const char* const rule = "       +---+---+---+---+---+---+---+---+\n";
  std::fprintf(stream, "\n%s", rule);
  for (int rank = 7; rank >= 0; --rank) {
    std::fprintf(stream, "   %2d  ", rank + 1);
    for (int file = 0; file < 8; ++file) {
      const int square = rank * 8 + file;
      std::fprintf(stream, "|%s", SquareText(position.board[square], square));
    }
    std::fprintf(stream, "|\n%s", rule);
  }
  std::fprintf(stream, "         a   b   c   d   e   f   g   h\n\n");
  std::fflush(stream);
}

}  // namespace tolvex
