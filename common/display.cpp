/*
 * Builds the whole board diagram in one local buffer, from the eighth rank down to the first, and
 * writes it with a single call to the console or the log. SquareText supplies the three characters
 * of each square, and a running length carries the write position from one snprintf to the next.
 */
#include "common/display.h"

#include <cstdio>

#include "common/print.h"

namespace tolvex {

namespace {

// Codes 0 and 4 have no text and, like codes outside -7 to 7, fall through to the shading of an
// empty square: a1 (0 + 0, even) gets the dot, b1 blanks.
const char* SquareText(int code, int square) {
  static const char* const white_men[8] = {"", "-P-", "-N-", "-K-", "", "-B-", "-R-", "-Q-"};
  static const char* const black_men[8] = {"", "<P>", "<N>", "<K>", "", "<B>", "<R>", "<Q>"};
  if (code > 0 && code < 8 && *white_men[code]) return white_men[code];
  if (code < 0 && code > -8 && *black_men[-code]) return black_men[-code];
  const bool dark = ((square & 7) + (square >> 3)) % 2 == 0;
  return dark ? " . " : "   ";
}

}  // namespace

void RenderBoardDiagram(DiagramTarget target, const BoardState& position) {
  static const char* const rule = "       +---+---+---+---+---+---+---+---+\n";
  // 19 lines of at most 42 characters.
  char text[1024];
  int used = std::snprintf(text, sizeof(text), "\n%s", rule);
  for (int rank = 7; rank >= 0; --rank) {
    used += std::snprintf(text + used, sizeof(text) - used, "   %2d  ", rank + 1);
    for (int file = 0; file < 8; ++file) {
      const int square = rank * 8 + file;
      used += std::snprintf(text + used, sizeof(text) - used, "|%s", SquareText(position.board[square], square));
    }
    used += std::snprintf(text + used, sizeof(text) - used, "|\n%s", rule);
  }
  std::snprintf(text + used, sizeof(text) - used, "         a   b   c   d   e   f   g   h\n\n");
  if (target == DiagramTarget::kConsole)
    WriteDirect("%s", text);
  else
    WriteToLog("%s", text);
}

}  // namespace tolvex
