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

int InterpretCommand(SmpBlock*) {
  command_word_count = BreakLineIntoWords(command_line, " \t;=", command_words);
  if (command_word_count == 0 || command_words[0][0] == '#') return CMD_DONE;
  const char* word = command_words[0];
  if (!std::strcmp(word, "end") || !std::strcmp(word, "quit")) {
    CloseBookFiles();
    if (game_history_stream) std::fclose(game_history_stream);
    if (log_stream) std::fclose(log_stream);
    std::exit(0);
  }
  if (!std::strcmp(word, "exit")) {
    CloseCommandFile();
    EmitMessage(SHOW_GENERAL, "\n");
    return CMD_DONE;
  }
  if (!std::strcmp(word, "input")) {
    const int opened = OpenCommandFile(command_words[1]);
    if (opened == 0) EmitMessage(SHOW_GENERAL, "file does not exist.\n");
    return CMD_DONE;
  }
  if (!std::strcmp(word, "force")) {
    force_mode = 1;
    return CMD_STOP_SEARCH;
  }
  if (!std::strcmp(word, "new")) {
    new_game_pending = 1;
    return CMD_STOP_SEARCH;
  }
  if (!std::strcmp(word, "xboard")) {
    xboard_mode = 1;
    control_block->display_mask &= 0xf40;
    return CMD_DONE;
  }
  if (!std::strcmp(word, "log")) {
    if (log_number == 0) log_number = std::atoi(command_words[1]);
    return CMD_DONE;
  }
  if (!std::strcmp(word, "logpath")) {
    std::snprintf(logpath, PATH_SIZE, "%s", command_words[1]);
    return CMD_DONE;
  }
  if (!std::strcmp(word, "echo")) {
    EmitMessage(SHOW_GENERAL, "%s\n", command_line + 5);
    return CMD_DONE;
  }
  return CMD_NOT_COMMAND;
}

}  // namespace tolvex
