#include "control/game_loop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/make_move.h"
#include "board/move_text.h"
#include "board/position_audit.h"
#include "common/control_block.h"
#include "common/format.h"
#include "common/game_state.h"
#include "common/input.h"
#include "common/print.h"
#include "common/words.h"
#include "control/game_files.h"
#include "control/interpreter.h"
#include "platform/clock.h"

namespace tolvex {

namespace {

// The search stores its path after the game keys (up to 66 more plies), so the game part
// of the list is kept short: only the last 100 reversible plies can ever repeat before the
// fifty-move rule applies, and the oldest keys are dropped well after that.
constexpr int REPETITION_GAME_KEYS = 160;
constexpr int REPETITION_KEPT_KEYS = 128;

void LogInputLine(const char* line) {
  if (log_stream == nullptr) return;
  std::fprintf(log_stream, game_wtm ? "White(%d): %s\n" : "Black(%d): %s\n", control_block->game_move_number,
               line);
  std::fflush(log_stream);
}

[[noreturn]] void EndOfInput(SmpBlock* root) {
  std::snprintf(command_line, COMMAND_LINE_SIZE, "%s", "end");
  InterpretCommand(root);
  std::exit(0);
}

// Reads lines until one is a move of the opponent (returned) or a command that asks the
// engine to think (0). Commands are run as they come.
MoveWord ReadOpponentMove(SmpBlock* root) {
  ControlBlock* control = control_block;
  for (;;) {
    if (pending_ping) {
      EmitMessage(SHOW_ALWAYS, "pong %d\n", pending_ping);
      pending_ping = 0;
    }
    display_board_state = root->board_state;
    if (!ics_mode && !xboard_mode)
      WriteDirect(game_wtm ? "White(%d): " : "Black(%d): ", control->game_move_number);
    const int taken = TakeInputLine(command_line, 1);
    LogInputLine(command_line);
    if (taken < 0) EndOfInput(root);
    control->command_time = ReadCentiseconds();
    const int result = InterpretCommand(root);
    if (result != CMD_NOT_COMMAND) {
      ponder_input_code = 0;
      if (result > 0) continue;
      root->ply_status[1] = root->ply_status[0];
      return 0;
    }
    command_word_count = BreakLineIntoWords(command_line, " \t;", command_words);
    const MoveWord move = ParseMoveText(0, root, command_words[0], game_wtm, 0, 0);
    if (move == 0) continue;
    previous_pv.path_moves[1] = 0;
    return move;
  }
}

void RecordOpponentMove(SmpBlock* root, MoveWord move) {
  ControlBlock* control = control_block;
  WriteGameRecord(GameRecordIndex(control->game_move_number, game_wtm), RenderMoveText(root, move, 0, game_wtm));
  CommitGameMove(game_wtm, root, move);
  game_has_moves = 1;
  prior_opponent_move = move;
  game_wtm = !game_wtm;
  if (game_wtm) control->game_move_number += 1;
  opponent_time_used = static_cast<int>(control->command_time - control->wait_start_time);
  if (!force_mode)
    EmitMessage(SHOW_TIME, "              time used: %s\n",
                FormatSearchTime(static_cast<std::uint32_t>(opponent_time_used)));
}

}  // namespace

void CommitGameMove(int wtm, SmpBlock* block, MoveWord move) {
  ApplyMove(move, block, 0, wtm);
  PlyStatus& after = block->ply_status[1];
  // The count is a byte: after 256 reversible plies it reads 0 again without any pawn
  // move or capture, and such a wrap must not cut the list.
  const bool irreversible = MoveCaptured(move) != 0 || MovePiece(move) == PIECE_PAWN;
  if (after.fifty_move_count == 0 && irreversible) block->repetition_count = -1;
  if (after.white_castling < 0) after.white_castling = 0;
  if (after.black_castling < 0) after.black_castling = 0;
  if (block->repetition_count + 1 >= REPETITION_GAME_KEYS) {
    const int dropped = REPETITION_GAME_KEYS - REPETITION_KEPT_KEYS;
    std::memmove(block->repetition_keys, block->repetition_keys + dropped,
                 sizeof(block->repetition_keys[0]) * static_cast<std::size_t>(block->repetition_count + 1 - dropped));
    block->repetition_count -= dropped;
  }
  block->repetition_count += 1;
  block->ply_status[0] = after;
  block->repetition_keys[block->repetition_count] = block->board_state.hash_key;
}

void RunGameLoop() {
  SmpBlock* root = RootBlock();
  for (;;) {
    ControlBlock* control = control_block;
    if (new_game_pending) StartFreshGame();
    control->wait_start_time = ReadCentiseconds();
    ponder_input_code = 0;
    display_board_state = root->board_state;
    if (xboard_mode && !features_sent) {
      features_sent = 1;
      EmitMessage(SHOW_GENERAL, "feature done=1\n");
    }
    const MoveWord move = ReadOpponentMove(root);
    if (move != 0) RecordOpponentMove(root, move);
    AuditBoardState(root, move, "Main(1)");
    // The engine's own move comes with the search; until then it waits for the next line.
  }
}

}  // namespace tolvex
