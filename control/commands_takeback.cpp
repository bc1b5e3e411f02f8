// Taking moves back and replacing the last one: every take-back rebuilds the game from its
// start position and the records of the game history file.
#include <cstring>

#include "board/attacks.h"
#include "board/move_text.h"
#include "board/position_setup.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "common/input.h"
#include "common/print.h"
#include "control/command_handlers.h"
#include "control/command_support.h"
#include "control/game_files.h"
#include "control/game_loop.h"
#include "control/interpreter.h"

namespace tolvex {

namespace {

constexpr int RECORD_TEXT_SIZE = 16;

void FlipSideToMove() { game_wtm = 1 - game_wtm; }

void PassTheMove(SmpBlock* root) {
  FlipSideToMove();
  if (game_wtm) ++control_block->game_move_number;
  DropForeignEnPassant(root);
}

// Whether the last count half-moves before the side to move's next record can be taken back:
// a pass (the one a set-up with black to move writes, or "white"/"black") never is, and
// with no move recorded since the set-up that began the record there is nothing to take.
bool CanTakeBack(int count) {
  const long next = GameRecordIndex(control_block->game_move_number, game_wtm);
  // Fewer half-moves than that were played: the game before move 1 cannot be reached.
  if (next < count) return false;
  bool any_move = false;
  for (long index = next - count; index < next; ++index) {
    if (IsPassRecord(index)) return false;
    any_move = any_move || IsMoveRecord(index);
  }
  return any_move;
}

// A pass is sound only while the side to move is not in check: after it, the other side
// could take that king. A stale pass from a longer game can come at any point of a replay.
bool PassIsLegal(const SmpBlock* root) { return SideInCheck(root, game_wtm) == 0; }

// Plays the first plies records of the game history file into the start position. Stops
// at a record that was never written, and with its error line at one that is no legal move.
void ReplayGameRecords(SmpBlock* root, long plies) {
  char text[RECORD_TEXT_SIZE];
  for (long index = 0; index < plies; ++index) {
    if (!ReadGameRecord(index, text, sizeof(text))) return;
    if (std::strcmp(text, "pass") == 0) {
      if (!PassIsLegal(root)) {
        EmitMessage(SHOW_ALWAYS, "ERROR!  move %s is illegal\n", text);
        return;
      }
    } else {
      DropForeignEnPassant(root);  // the start position may have been black's to move
      // Where the side not to move stands in check (a start position black had to move, a
      // stale record) no move is sound: the first legal-looking one could take the king.
      const MoveWord move =
          SideInCheck(root, 1 - game_wtm) ? 0 : ParseMoveText(root, 0, text, game_wtm, SILENT_ILLEGAL, GENERATED_MOVES);
      if (move == 0) {
        EmitMessage(SHOW_ALWAYS, "ERROR!  move %s is illegal\n", text);
        return;
      }
      CommitGameMove(root, game_wtm, move);
    }
    PassTheMove(root);
  }
}

// The replay may stop where the side not to move stands in check: in front of the pass that
// begins a game set up with black to move, or at a record that no longer fits a start
// position that "savepos *" replaced. The move then goes to the side in check, so that no
// king can be taken.
void SettleReplayedPosition(SmpBlock* root) {
  if (SideInCheck(root, 1 - game_wtm) && PassIsLegal(root)) PassTheMove(root);
  DropForeignEnPassant(root);
}

// The game up to move number (1 or more), with the side to move game_wtm has now.
void ResetGameToMove(SmpBlock* root, int number, bool announce) {
  ControlBlock& control = *control_block;
  ClearPonderState();
  last_mate_score = 0;
  game_finished = 0;
  game_over_result = nullptr;
  // A game taken back from its end goes on: its result is not known any more.
  CopyBounded(tag_result, TAG_SIZE, "*");
  long plies = GameRecordIndex(number, game_wtm);
  // The pass that begins a game set up with black to move belongs to the start position.
  if (plies == 0 && IsPassRecord(0)) plies = 1;
  control.root_side = 1 - game_wtm;
  SetUpStartPosition(&root->ply_status[0]);
  game_wtm = 1;
  control.game_move_number = 1;
  ReplayGameRecords(root, plies);
  SettleReplayedPosition(root);
  RecountMovesToControl();
  control.moves_since_book = 0;
  if (announce)
    EmitMessage(SHOW_GENERAL, "NOTICE: %d moves to next time control\n", control.moves_to_control);
}

// Console "force": takes the last half-move back and plays text in its place. Whatever
// happens, the board, the side to move and the move number stay consistent.
void ReplaceLastMove(SmpBlock* root, const char* text) {
  ControlBlock& control = *control_block;
  const int number = control.game_move_number;
  const int mover_number = game_wtm ? number - 1 : number;
  ClearPonderState();
  if (!IsMoveRecord(GameRecordIndex(number, game_wtm) - 1)) {
    if (ReadingStandardInput()) EmitMessage(SHOW_ALWAYS, "illegal move.\n");
    return;
  }
  const int mover = 1 - game_wtm;
  game_wtm = mover;
  ResetGameToMove(root, mover_number, true);
  if (game_wtm != mover || control.game_move_number != mover_number) return;  // replay broke off
  const MoveWord move = ParseMoveText(root, 0, text, game_wtm, SILENT_ILLEGAL, GENERATED_MOVES);
  if (move == 0) {
    // Put the old move back, so that the game is the one before the command.
    FlipSideToMove();
    ResetGameToMove(root, number, false);
    if (ReadingStandardInput()) EmitMessage(SHOW_ALWAYS, "illegal move.\n");
    return;
  }
  char rendered[RECORD_TEXT_SIZE];
  CopyBounded(rendered, sizeof(rendered), RenderMoveText(root, move, 0, game_wtm));
  if (!ReadingStandardInput()) EmitMessage(SHOW_GENERAL, "%s\n", rendered);
  WriteGameRecord(GameRecordIndex(mover_number, game_wtm), rendered);
  CommitGameMove(root, game_wtm, move);
  previous_pv.pathl = 0;
  previous_pv.path_depth = 0;
  FlipSideToMove();
  control.game_move_number = number;
}

}  // namespace

int HandleReset(SmpBlock* root) {
  // No game has a move before move 1: such a number would restart the move count on the
  // board the game has reached, and the record would no longer lead to it.
  const int number = command_word_count < 2 ? 0 : WordToInteger(command_words[1]);
  if (number < 1) {
    WriteDirect("usage:  reset <movenumber>\n");
    return CMD_DONE;
  }
  ResetGameToMove(root, number, true);
  return CMD_DONE;
}

int HandleUndo(SmpBlock* root) {
  ControlBlock& control = *control_block;
  if (!CanTakeBack(1)) return CMD_DONE;
  FlipSideToMove();
  if (game_wtm == 0) --control.game_move_number;
  ResetGameToMove(root, control.game_move_number, true);
  return CMD_DONE;
}

int HandleRemove(SmpBlock* root) {
  ControlBlock& control = *control_block;
  if (!CanTakeBack(2)) return CMD_DONE;
  --control.game_move_number;
  ResetGameToMove(root, control.game_move_number, true);
  return CMD_DONE;
}

int HandleForce(SmpBlock* root) {
  if (SearchIsRunning()) return CMD_STOP_SEARCH;
  if (xboard_mode) {
    force_mode = 1;
    return CMD_STOP_SEARCH;
  }
  if (command_word_count < 2) {
    WriteDirect("usage:  force <move>\n");
    return CMD_DONE;
  }
  char text[COMMAND_WORD_SIZE];
  CopyBounded(text, sizeof(text), command_words[1]);
  ReplaceLastMove(root, text);
  return CMD_DONE;
}

int HandleHistory(SmpBlock*) {
  WriteDirect("    white       black\n");
  const long played = GameRecordIndex(control_block->game_move_number, game_wtm);
  char text[RECORD_TEXT_SIZE];
  bool line_open = false;
  long index = 0;
  for (; index < played; ++index) {
    if (!ReadGameRecord(index, text, sizeof(text))) break;
    if (index % 2 == 0) WriteDirect("%3ld", index / 2 + 1);
    WriteDirect("  %-10s", text);
    line_open = index % 2 == 0;
    if (!line_open) WriteDirect("\n");
  }
  if (line_open) WriteDirect(index == played && game_wtm == 0 ? "  ...\n" : "\n");
  return CMD_DONE;
}

}  // namespace tolvex
