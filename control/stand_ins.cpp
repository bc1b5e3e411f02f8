// Temporary stand-ins for the pieces other branches deliver; removed when they land.
#include <cstdlib>
#include <cstring>

#include "board/lookup_tables.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "board/position_audit.h"
#include "board/position_setup.h"
#include "book/book_files.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "common/input.h"
#include "common/print.h"
#include "common/words.h"
#include "control/game_files.h"
#include "control/interpreter.h"

namespace tolvex {

MoveWord legal_reply_moves[MAX_MOVES_PER_POSITION];
int legal_reply_count = 0;

// Writes the squares as coordinates, numbering them 0 to 63 along the ranks from a1: from 12 to 28
// gives "e2e4".
const char* RenderMoveText(SmpBlock*, MoveWord move, int, int) {
  // One buffer per thread: the next call on the same thread overwrites the text, so copy it if two
  // moves are needed at once.
  static thread_local char text[16];
  text[0] = static_cast<char>('a' + MoveFrom(move) % 8);
  text[1] = static_cast<char>('1' + MoveFrom(move) / 8);
  text[2] = static_cast<char>('a' + MoveTo(move) % 8);
  text[3] = static_cast<char>('1' + MoveTo(move) / 8);
  text[4] = 0;
  return text;
}
// Reads the same coordinates back into square numbers; 0 means no move, and the message has then
// already been printed.
MoveWord ParseMoveText(int, SmpBlock* block, const char* text, int, int, int) {
  if (std::strlen(text) != 4) {
    EmitMessage(SHOW_ALWAYS, "Illegal move: %s\n", text);
    return 0;
  }
  const int from = (text[0] - 'a') + 8 * (text[1] - '1');
  const int to = (text[2] - 'a') + 8 * (text[3] - '1');
  if (from < 0 || from > 63 || to < 0 || to > 63 || block->board_state.board[from] == 0) {
    EmitMessage(SHOW_ALWAYS, "Illegal move: %s\n", text);
    return 0;
  }
  return ComposeMove(from, to, 1);
}
// Checks nothing, so no board error is ever reported from here.
void AuditBoardState(SmpBlock*, MoveWord, const char*) {}
void RunPositionEditor() {}


}  // namespace tolvex
