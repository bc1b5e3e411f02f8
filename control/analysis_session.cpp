// Analyze mode: the engine searches the current position without end until a line
// arrives, then plays an entered move, steps back, runs a command or leaves.
#include "control/analysis_session.h"

#include <cstdio>
#include <cstring>

#include "board/move_text.h"
#include "common/control_block.h"
#include "common/display.h"
#include "common/format.h"
#include "common/game_state.h"
#include "common/input.h"
#include "common/print.h"
#include "common/words.h"
#include "control/command_handlers.h"
#include "control/command_support.h"
#include "control/game_files.h"
#include "control/game_loop.h"
#include "control/interpreter.h"
#include "control/speech.h"
#include "search/iterative_deepening.h"

namespace tolvex {

namespace {

void WriteAnalyzePrompt() {
  if (xboard_mode) return;
  WriteDirect(game_wtm ? "analyze.White(%d): " : "analyze.Black(%d): ", control_block->game_move_number);
}

void AnalyseUntilInput(SmpBlock* root) {
  ControlBlock* cb = control_block;
  cb->ponder_search.store(1);
  previous_pv.pathl = 0;
  previous_pv.path_depth = 0;
  ponder_input_code = 0;
  root->ply_status[1] = root->ply_status[0];
  DriveIterativeDeepening(game_wtm, SEARCH_FOR_MOVE, 0);
  cb->ponder_search.store(0);
  if (book_move_played) cb->moves_since_book = 0;
}

// The line to act on, in command_line and command_words; false at the end of input.
bool TakeAnalysisLine() {
  if (ponder_input_code != 0) {
    command_word_count = BreakLineIntoWords(command_line, " \t;", command_words);
    return true;
  }
  for (;;) {
    if (TakeInputLine(command_line, 1) < 0) return false;
    command_word_count = BreakLineIntoWords(command_line, " \t;", command_words);
    EmitMessage(SHOW_GENERAL, "%s\n", FormatTypedText(command_line));
    // The interface's clock reports mean nothing to an analysis.
    if (std::strstr(command_words[0], "timeleft") == nullptr) return true;
    WriteAnalyzePrompt();
  }
}

void StepBack(SmpBlock* root) {
  ControlBlock* cb = control_block;
  int steps = command_word_count > 1 ? WordToInteger(command_words[1]) : 1;
  if (steps <= 0) return;
  // Move 1 with white to move is as far back as a game goes.
  for (; steps > 0 && !(game_wtm && cb->game_move_number <= 1); --steps) {
    if (game_wtm) --cb->game_move_number;
    game_wtm = !game_wtm;
  }
  if (cb->game_move_number <= 0) {
    cb->game_move_number = 1;
    game_wtm = 1;
  }
  char line[32];
  std::snprintf(line, sizeof(line), "reset %d", cb->game_move_number);
  RunCommandLine(root, line);
}

// Plays the line as a move of the side to move; false when it is none.
bool PlayEnteredMove(SmpBlock* root) {
  ControlBlock* cb = control_block;
  if (game_over_result != nullptr) return false;
  const MoveWord move = ParseMoveText(root, 0, command_line, game_wtm, SILENT_ILLEGAL, GENERATED_MOVES);
  if (move == 0) return false;
  char text[32];
  CopyBounded(text, sizeof(text), RenderMoveText(root, move, 0, game_wtm));
  WriteGameRecord(GameRecordIndex(cb->game_move_number, game_wtm), text);
  EmitMessage(SHOW_GENERAL, game_wtm ? "White(%d): " : "Black(%d): ", cb->game_move_number);
  EmitMessage(SHOW_GENERAL, "%s\n", text);
  SpeakWord(text);
  CommitGameMove(root, game_wtm, move);
  game_has_moves = 1;
  display_board_state = root->board_state;
  last_mate_score = 0;
  RenderBoardDiagram(DiagramTarget::kLog, root->board_state);
  game_wtm = !game_wtm;
  if (game_wtm) ++cb->game_move_number;
  return true;
}

// False when the line leaves analyze mode. Its own words come before the keyword table.
bool ActOnLine(SmpBlock* root) {
  const char* word = command_words[0];
  if (std::strcmp(word, "exit") == 0) return false;
  if (word[0] != 0 && TestKeywordAbbreviation("back", word)) {
    StepBack(root);
  } else if (!PlayEnteredMove(root) && InterpretCommand(root) == CMD_NOT_COMMAND) {
    WriteDirect("illegal move: %s\n", FormatTypedText(command_line));
  }
  display_board_state = root->board_state;
  return true;
}

}  // namespace

void RunAnalysisSession() {
  ControlBlock* cb = control_block;
  SmpBlock* root = RootBlock();
  const int saved_swindle = swindle_on;
  swindle_on = 0;
  ponder_move = 0;
  analyzing = 1;
  if (!xboard_mode) cb->display_mask |= SHOW_TIME | SHOW_CHANGES | SHOW_VARIATION;
  WriteDirect("Analyze Mode: type \"exit\" to terminate.\n");
  for (;;) {
    AnalyseUntilInput(root);
    WriteAnalyzePrompt();
    if (!TakeAnalysisLine() || !ActOnLine(root)) break;
  }
  analyzing = 0;
  WriteDirect("analyze complete.\n");
  cb->ponder_search.store(0);
  swindle_on = saved_swindle;
}

int HandleAnalyze(SmpBlock*) {
  // Inside a session the line only restarts its search, which the session does after every
  // line: a second session would need a second "exit".
  if (!analyzing) RunAnalysisSession();
  return CMD_DONE;
}

}  // namespace tolvex
