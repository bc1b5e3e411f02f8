// Input that arrives while the engine searches: status requests, "move now", the move
// number, commands the search may run, and, while pondering, the opponent's move.
#include "control/search_input.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "board/move_text.h"
#include "common/control_block.h"
#include "common/format.h"
#include "common/game_state.h"
#include "common/input.h"
#include "common/print.h"
#include "common/search_hooks.h"
#include "common/words.h"
#include "control/command_support.h"
#include "control/interpreter.h"
#include "platform/clock.h"

namespace tolvex {

namespace {

constexpr std::uint8_t ROOT_MOVE_TAKEN = 0x80;

int RootMovesLeft(const ControlBlock* cb) {
  int left = 0;
  for (int i = 0; i < cb->root_move_count; ++i) left += (cb->root_move_list[i].flags & ROOT_MOVE_TAKEN) == 0;
  return left;
}

// The moves listed for ply p and the list's length; a list the search has not built in
// this search (its bounds are stale) counts as empty.
void CountPlyMoves(const SmpBlock* block, int ply, int* nonzero, int* length) {
  *nonzero = *length = 0;
  const MoveWord* first = block->ply_list_start[ply];
  const MoveWord* end = block->ply_list_start[ply + 1];
  const MoveWord* store = block->move_store;
  if (first == nullptr || end == nullptr || first < store || end > store + MOVE_STORE_SIZE || end < first ||
      end - first > MAX_MOVES_PER_POSITION)
    return;
  *length = static_cast<int>(end - first);
  for (const MoveWord* move = first; move < end; ++move) *nonzero += *move != 0;
}

__attribute__((format(printf, 4, 5))) void Append(char* line, std::size_t size, std::size_t* used,
                                                  const char* format, ...) {
  if (*used + 1 >= size) return;
  va_list args;
  va_start(args, format);
  const int written = std::vsnprintf(line + *used, size - *used, format, args);
  va_end(args);
  if (written > 0) *used = std::min(size - 1, *used + static_cast<std::size_t>(written));
}

void StopSearch(int code) {
  control_block->stop_search.store(1);
  if (code != 0) ponder_input_code = code;
}

// The end of input can arrive while a search runs: the search stops, and whoever reads next
// meets the end itself.
bool InputHasEnded() { return PollPendingInput() != 0 && !RefillInputBuffer(); }

void WriteStatusLine(ControlBlock* cb, SmpBlock* root, int ply) {
  cb->display_time = ReadCentiseconds();
  const std::uint32_t elapsed = cb->display_time - cb->search_start_time;
  if (xboard_mode) {
    WriteDirect("stat01: %d %" PRIu64 " %d %d %d\n", static_cast<int>(elapsed), root->node_count,
                cb->search_iteration, RootMovesLeft(cb), cb->root_move_count);
    return;
  }
  WriteDirect("time:%s ", FormatSearchTime(elapsed));
  WriteDirect("nodes:%" PRIu64 "\n", root->node_count);
  ShowSearchTreeProgress(root, 1, 0, ply);
}

// While pondering, a line that is no command is the opponent's move. True when the
// handling of input goes on.
bool TakeOpponentMove(ControlBlock* cb, SmpBlock* root) {
  command_word_count = BreakLineIntoWords(command_line, " \t;", command_words);
  char word[COMMAND_WORD_SIZE];
  CopyBounded(word, sizeof(word), command_words[0]);
  const MoveWord move = ParseMoveText(0, root, word, !cb->root_side, 1, 1);
  if (move != 0 && (move & MOVE_WHOLE_MASK) == (ponder_move & MOVE_WHOLE_MASK)) {
    ++predicted_count;
    ponder_input_code = 1;
    cb->ponder_search.store(0);
    cb->own_move_search.store(1);
    cb->command_time = cb->move_start_time = ReadCentiseconds();
    EmitMessage(SHOW_GENERAL, "predicted move made.\n");
    return true;
  }
  if (move != 0) {
    StopSearch(2);
    return false;
  }
  if (std::strcmp(word, "SP") == 0) {
    StopSearch(0);
    return false;
  }
  EmitMessage(SHOW_ALWAYS, "Illegal move: %s\n", word);
  return true;
}

// Runs a line the search did not answer itself. True when the handling of input goes on.
bool RunLineUnderSearch(ControlBlock* cb, SmpBlock* root) {
  const bool lowered = !game_wtm && !analyzing;
  if (lowered) --cb->game_move_number;
  const int result = InterpretCommand(root);
  if (lowered) ++cb->game_move_number;
  const bool own_search = cb->own_move_search.load() != 0;
  switch (result) {
    case CMD_REFUSED:
    case CMD_STOP_SEARCH:
      if (!own_search || result == CMD_STOP_SEARCH) {
        StopSearch(2);
        return false;
      }
      EmitMessage(SHOW_GENERAL, "command not legal now.\n");
      return true;
    case CMD_DONE:
      return true;
    case CMD_START_SEARCH:
      if (!analyzing) return true;
      StopSearch(2);
      return false;
    default:
      break;
  }
  if (analyzing) {
    StopSearch(2);
    return false;
  }
  if (cb->ponder_search.load() == 0) {
    command_word_count = BreakLineIntoWords(command_line, " \t;", command_words);
    EmitMessage(SHOW_ALWAYS, "unrecognized/illegal command: %s\n", command_words[0]);
    return true;
  }
  return TakeOpponentMove(cb, root);
}

// Handles one waiting line; true when the next one is to be handled too.
bool ServiceOneLine(ControlBlock* cb, SmpBlock* root, int ply) {
  const int taken = TakeInputLine(command_line, 0);
  if (taken != 1) {
    if (InputHasEnded()) StopSearch(0);
    return false;
  }
  command_word_count = BreakLineIntoWords(command_line, " \t;", command_words);
  if (command_word_count == 0) {
    EmitMessage(SHOW_GENERAL, "ok.\n");
    return false;
  }
  const char* word = command_words[0];
  if (std::strcmp(word, ".") != 0) {
    if (game_wtm) {
      EmitMessage(SHOW_GENERAL, "White(%d): %s\n", cb->game_move_number, command_line);
    } else {
      EmitMessage(SHOW_GENERAL, "Black(%d): %s\n", cb->game_move_number - 1, command_line);
    }
  }
  if (std::strcmp(word, ".") == 0) {
    WriteStatusLine(cb, root, ply);
    return !xboard_mode;
  }
  if (std::strcmp(word, "mn") == 0) {
    if (command_word_count == 2) {
      cb->game_move_number = WordToInteger(command_words[1]);
      EmitMessage(SHOW_GENERAL, "move number set to %d\n", cb->game_move_number);
    }
    return true;
  }
  if (std::strcmp(word, "?") == 0) {
    if (cb->own_move_search.load() != 0) {
      cb->time_stop_count.store(1);
      cb->stop_search.store(1);
    }
    return true;
  }
  return RunLineUnderSearch(cb, root);
}

}  // namespace

void ServiceInputWhileSearching(int ply) {
  ControlBlock* cb = control_block;
  SmpBlock* root = cb->block_table[0];
  if (cb->puzzle_search.load() != 0) {
    // The short search for a move to ponder gives way to any input; the game loop reads it.
    cb->stop_search.store(1);
  } else {
    while (ServiceOneLine(cb, root, ply)) {
    }
  }
  if (log_stream != nullptr) std::fflush(log_stream);
}

void ShowSearchTreeProgress(SmpBlock* block, int first_ply, int indent, int last_ply) {
  const ControlBlock* cb = control_block;
  char line[1024];
  std::size_t used = 0;
  line[0] = 0;
  const bool root = first_ply == 1;
  int ply = 2;
  if (root) {
    Append(line, sizeof(line), &used, "%d:%d/%d  ", 1, RootMovesLeft(cb), cb->root_move_count);
  } else {
    for (int blank = 0; blank < indent - 6 && used + 1 < sizeof(line); ++blank) line[used++] = ' ';
    line[used] = 0;
    Append(line, sizeof(line), &used, "[p%2d] ", block->owner_thread);
    if (first_ply > ply) ply = first_ply;
  }
  const bool split_here = block->active_helpers > 1;
  int helper_indent = static_cast<int>(used);
  if (last_ply > MAX_SEARCH_PLY) last_ply = MAX_SEARCH_PLY;
  for (; ply <= last_ply; ++ply) {
    int nonzero = 0;
    int length = 0;
    CountPlyMoves(block, ply, &nonzero, &length);
    Append(line, sizeof(line), &used, "%d:%d/%d  ", ply, nonzero, length);
    if (ply % 8 == 0) Append(line, sizeof(line), &used, "\n");
    if (split_here && ply == block->split_ply) {
      helper_indent = static_cast<int>(used);
      break;
    }
    if (!root) break;
  }
  WriteDirect("%s\n", line);
  if (!root || !split_here) return;
  for (int thread = 0; thread < cb->thread_count && thread < CPUS; ++thread) {
    SmpBlock* helper = block->helper_blocks[thread];
    if (helper != nullptr) ShowSearchTreeProgress(helper, block->split_ply + 1, helper_indent, last_ply);
  }
}

}  // namespace tolvex
