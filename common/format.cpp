#include "common/format.h"

#include "common/control_block.h"
#include "common/print.h"

namespace tolvex {

void DumpMoveFields(MoveWord move) {
  EmitMessage(SHOW_ALWAYS, "%s  piece=%d, from=%d, to=%d, captured=%d, promote=%d\n", "move=",
              MovePiece(move), MoveFrom(move), MoveTo(move), MoveCaptured(move),
              MovePromote(move));
}

namespace {

// One rank's byte of a set, from its highest bit (file h) down.
void RankText(std::uint64_t set, int rank, char* text) {
  const unsigned byte = static_cast<unsigned>(set >> (8 * rank)) & 0xff;
  for (int bit = 7; bit >= 0; --bit) {
    *text++ = (byte >> bit) & 1 ? 'X' : '-';
    *text++ = ' ';
  }
  *text = 0;
}

}  // namespace

void DumpTwoBitboards(std::uint64_t first, std::uint64_t second) {
  char left[17];
  char right[17];
  for (int rank = 7; rank >= 0; --rank) {
    RankText(first, rank, left);
    RankText(second, rank, right);
    WriteDirect("%s    %s\n", left, right);
  }
}

}  // namespace tolvex
