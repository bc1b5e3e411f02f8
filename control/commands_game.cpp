// Starting and ending games, choosing sides, the move number and the root move filter.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "board/attacks.h"
#include "board/move_text.h"
#include "book/book_files.h"
#include "book/book_learning.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "common/input.h"
#include "common/print.h"
#include "control/command_handlers.h"
#include "control/command_support.h"
#include "control/game_files.h"
#include "control/interpreter.h"
#include "search/helper_threads.h"

namespace tolvex {

namespace {

// A side may not get the move while the other side's king stands in check: it could take
// the king.
void HandSideToMove(SmpBlock* root, int wtm) {
  ClearPonderState();
  if (game_wtm != wtm) {
    if (SideInCheck(root, 1 - wtm)) {
      EmitMessage(SHOW_ALWAYS, "ERROR side not on move is in check!\n");
    } else {
      TogglePassRecord();
      DropForeignEnPassant(root);
    }
  }
  force_mode = 0;
}

void CloseStream(std::FILE*& stream) {
  if (stream != nullptr) std::fclose(stream);
  stream = nullptr;
}

}  // namespace

int HandleNew(SmpBlock*) {
  // Under an interface a new game ends the depth limit of "sd"; at the console it stays.
  if (xboard_mode) depth_limit = 0;
  new_game_pending = 1;
  if (SearchIsRunning()) return CMD_STOP_SEARCH;
  EndHelperThreads();
  StartFreshGame();
  return CMD_STOP_SEARCH;
}

int HandleWhite(SmpBlock* root) {
  HandSideToMove(root, 1);
  return CMD_DONE;
}

int HandleBlack(SmpBlock* root) {
  HandSideToMove(root, 0);
  return CMD_DONE;
}

int HandleGo(SmpBlock*) {
  // The interface's analysis has no move to play.
  if (analyzing && xboard_mode) {
    RefuseCommandLine();
    return CMD_DONE;
  }
  // A game that mate or stalemate has ended has no move left to find.
  if (game_over_result != nullptr) {
    EmitMessage(SHOW_ALWAYS, "%s\n", game_over_result);
    return CMD_DONE;
  }
  // The engine now plays the side to move: its name belongs on that side of the PGN tags.
  const char* mover_name = game_wtm ? tag_white : tag_black;
  if (std::strncmp(mover_name, "Tolvex", 6) != 0) std::swap(tag_white, tag_black);
  force_mode = 0;
  return CMD_START_SEARCH;
}

int HandlePlayOther(SmpBlock*) {
  force_mode = 0;
  return CMD_DONE;
}

int HandleSearch(SmpBlock* root) {
  if (command_word_count < 2) {
    WriteDirect("usage:  search <move>\n");
    return CMD_DONE;
  }
  char text[COMMAND_WORD_SIZE];
  CopyBounded(text, sizeof(text), command_words[1]);
  MoveWord move = ParseMoveText(root, 0, text, game_wtm, SILENT_ILLEGAL, GENERATED_MOVES);
  if (move == 0) {
    // The other side reads its move without the en passant square, which is not its own;
    // the status of ply 1 is free while no search runs.
    root->ply_status[1] = root->ply_status[0];
    root->ply_status[1].enpassant_square = 0;
    move = ParseMoveText(root, 1, text, 1 - game_wtm, SILENT_ILLEGAL, GENERATED_MOVES);
  }
  if (move == 0) EmitMessage(SHOW_ALWAYS, "illegal move.\n");
  root_move_filter = static_cast<std::int32_t>(move);
  return CMD_DONE;
}

int HandleMoveNumber(SmpBlock*) {
  if (command_word_count < 2 || !SetGameMoveNumber(command_words[1])) WriteDirect("usage:  mn <number>\n");
  return CMD_DONE;
}

int HandleEnd(SmpBlock*) {
  ControlBlock& control = *control_block;
  control.stop_search = 1;
  control.threads_exit = 1;
  if (control.engine_plays_white == 0) played_move_score = -played_move_score;
  if (control.moves_since_book != 0) LearnBook(played_move_score, 0, 0, LEARN_AT_GAME_END);
  CloseBookFiles();
  CloseStream(game_history_stream);
  CloseStream(log_stream);
  control.stop_search = 1;
  control.threads_exit = 1;
  std::fflush(stdout);
  std::exit(0);
}

int HandleExit(SmpBlock*) {
  if (analyzing) return CMD_NOT_COMMAND;
  CloseCommandFile();
  EmitMessage(SHOW_GENERAL, "\n");
  return CMD_DONE;
}

}  // namespace tolvex
