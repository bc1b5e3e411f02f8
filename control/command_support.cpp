/*
 * Small steps shared by command handlers that change the game state or answer the user. The checks
 * on typed words return false after changing nothing, so a caller can simply stop. The rest edit
 * the shared globals, the control block or the root position in place.
 */
#include "control/command_support.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "board/position_setup.h"
#include "common/control_block.h"
#include "common/format.h"
#include "common/game_state.h"
#include "common/print.h"
#include "search/hash_sizing.h"

namespace tolvex {

void CopyBounded(char* destination, std::size_t size, const char* text) {
  if (size == 0) return;
  // The scan stops at size - 1 bytes, which leaves room for the terminator: with size 4, "abcdef"
  // becomes "abc". memmove lets text lie inside destination.
  const std::size_t length = strnlen(text, size - 1);
  std::memmove(destination, text, length);
  destination[length] = 0;
}

void RefuseCommandLine() {
  // xboard mode shows no general messages: the protocol's error line names the line.
  if (xboard_mode)
    EmitMessage(SHOW_ALWAYS, "Error (command not legal now): %s\n", FormatTypedText(command_line));
  else
    EmitMessage(SHOW_GENERAL, "command not legal now.\n");
}

void ClearPonderState() {
  ponder_move = 0;
  previous_pv.pathl = 0;
  previous_pv.path_depth = 0;
}

void DropForeignEnPassant(SmpBlock* root) {
  PlyStatus& status = root->ply_status[0];
  if (status.enpassant_square == 0) return;
  // Ranks count from 0, so White captures en passant onto rank 5 and Black onto rank 2.
  const int usable_rank = game_wtm ? 5 : 2;
  if (RankOf(status.enpassant_square) == usable_rank) return;
  status.enpassant_square = 0;
  RederiveBoardState(&status);
}

bool SetGameMoveNumber(const char* word) {
  // The game history file grows by 20 bytes a move number, and no game comes near this.
  constexpr int MOVE_NUMBER_LIMIT = 10000;
  const int number = WordToInteger(word);
  if (number < 1 || number > MOVE_NUMBER_LIMIT) return false;
  control_block->game_move_number = number;
  EmitMessage(SHOW_GENERAL, "move number set to %d\n", number);
  return true;
}

void RecountMovesToControl() {
  ControlBlock& control = *control_block;
  // With 40 moves, then 20 more per control, move 41 gives 40 - 41 + 1 = 0, which the loop lifts
  // to 20.
  control.moves_to_control = control.control_moves - control.game_move_number + 1;
  if (control.secondary_control_moves > 0) {
    while (control.moves_to_control <= 0) control.moves_to_control += control.secondary_control_moves;
  }
}

bool SizeWordUsable(const char* word) {
  if (SizeSuffixKnown(word)) return true;
  EmitMessage(SHOW_ALWAYS, "ERROR.  Unknown size suffix in %s, use K or M.\n", word);
  return false;
}

}  // namespace tolvex
