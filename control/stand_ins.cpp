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

void BuildBoardTables() {}
void SetUpStartPosition(PlyStatus* status) {
  static const std::int8_t back[8] = {6, 2, 5, 7, 3, 5, 2, 6};
  BoardState& board = RootBlock()->board_state;
  board = BoardState{};
  for (int f = 0; f < 8; ++f) {
    board.board[f] = back[f];
    board.board[8 + f] = 1;
    board.board[48 + f] = -1;
    board.board[56 + f] = static_cast<std::int8_t>(-back[f]);
  }
  *status = PlyStatus{0, 3, 3, 0};
}
void ApplyMove(MoveWord move, SmpBlock* block, int ply, int) {
  BoardState& board = block->board_state;
  board.board[MoveTo(move)] = board.board[MoveFrom(move)];
  board.board[MoveFrom(move)] = 0;
  block->ply_status[ply + 1] = block->ply_status[ply];
}
const char* RenderMoveText(SmpBlock*, MoveWord move, int, int) {
  static thread_local char text[16];
  text[0] = static_cast<char>('a' + MoveFrom(move) % 8);
  text[1] = static_cast<char>('1' + MoveFrom(move) / 8);
  text[2] = static_cast<char>('a' + MoveTo(move) % 8);
  text[3] = static_cast<char>('1' + MoveTo(move) / 8);
  text[4] = 0;
  return text;
}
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
void AuditBoardState(SmpBlock*, MoveWord, const char*) {}


}  // namespace tolvex
