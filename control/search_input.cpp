// Lines typed while a search runs: status requests, "move now", and commands the search may
// run; a line that needs the search stopped is left in command_line for the game loop.
#include <algorithm>
#include <cinttypes>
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
#include "search/pondering.h"
#include "search/time_control.h"

namespace tolvex {

namespace {

// Each comparison adds 0 or 1, so a root move counts while bit 0x80 of its flags is clear.
int UntakenRootMoves(const ControlBlock& control) {
  int untaken = 0;
  for (int i = 0; i < control.root_move_count; ++i) untaken += (control.root_move_list[i].flags & 0x80) == 0;
  return untaken;
}

// A bounded line buffer for the tree display.
struct LineText {
  static constexpr std::size_t SIZE = 1024;
  char text[SIZE] = {};
  std::size_t used = 0;

  void Add(const char* format, int a, int b, int c) {
    // One byte stays reserved for the terminator; a full line drops further pieces.
    if (used + 1 >= SIZE) return;
    const int written = std::snprintf(text + used, SIZE - used, format, a, b, c);
    // snprintf returns the length it wanted, not the length it stored, so a cut piece must not
    // push used past the terminator.
    if (written > 0) used = std::min(used + static_cast<std::size_t>(written), SIZE - 1);
  }
  void AddText(const char* piece) {
    for (; *piece && used + 1 < SIZE; ++piece) text[used++] = *piece;
    text[used] = 0;
  }
};

// The call with first_ply 1 walks down the plies until last_ply or the split, then calls itself
// once for each helper block, starting one ply below the split. A helper's call shows at most one
// ply and goes no deeper.
void ShowSearchTreeProgress(SmpBlock* block, int first_ply, int indent, int last_ply) {
  const ControlBlock& control = *control_block;
  LineText line;
  const bool root = first_ply == 1;
  int ply = first_ply;
  if (root) {
    // Ply 1 is counted from the root move list rather than from the block's lists, so the loop
    // below starts at 2.
    line.Add("%d:%d/%d  ", 1, UntakenRootMoves(control), control.root_move_count);
    ply = 2;
  } else {
    // The label takes six columns, as in "[p 3] ", so an indent of 30 gives 24 spaces and the
    // helper's first ply starts at column 30.
    for (int i = 0; i < indent - 6; ++i) line.AddText(" ");
    char label[16];
    std::snprintf(label, sizeof(label), "[p%2d] ", block->owner_thread);
    line.AddText(label);
    if (ply < 2) ply = 2;
  }
  int helper_indent = 0;
  for (int p = ply; p <= last_ply && p <= MAX_SEARCH_PLY; ++p) {
    const MoveWord* begin = block->ply_list_start[p];
    const MoveWord* end = block->ply_list_start[p + 1];
    int listed = 0;
    int nonzero = 0;
    // A ply's list ends where the next ply's begins; missing or reversed bounds show as 0/0.
    if (begin != nullptr && end != nullptr && end >= begin) {
      listed = static_cast<int>(end - begin);
      for (const MoveWord* m = begin; m < end; ++m) nonzero += *m != 0;
    }
    line.Add("%d:%d/%d  ", p, nonzero, listed);
    if (p % 8 == 0) line.AddText("\n");
    // Below the split the helpers carry on, so the length reached here becomes their indent.
    if (block->active_helpers > 1 && p == block->split_ply) {
      helper_indent = static_cast<int>(line.used);
      break;
    }
    if (!root) break;
  }
  WriteDirect("%s\n", line.text);
  if (!root || block->active_helpers <= 1) return;
  for (int t = 0; t < control.thread_count && t < CPUS; ++t)
    if (block->helper_blocks[t] != nullptr)
      ShowSearchTreeProgress(block->helper_blocks[t], block->split_ply + 1, helper_indent, last_ply);
}

void ShowStatus(SmpBlock* root, int ply) {
  ControlBlock& control = *control_block;
  control.display_time = ReadCentiseconds();
  const std::uint32_t elapsed = control.display_time - control.search_start_time;
  if (xboard_mode) {
    // This is the xboard protocol's reply to ".": time, nodes, depth, moves left and moves in
    // total, in that order.
    WriteDirect("stat01: %u %" PRIu64 " %d %d %d\n", elapsed, root->node_count, control.search_iteration,
                UntakenRootMoves(control), control.root_move_count);
    return;
  }
  WriteDirect("time:%s ", FormatSearchTime(elapsed));
  WriteDirect("nodes:%" PRIu64 "\n", root->node_count);
  ShowSearchTreeProgress(root, 1, 0, ply);
}

// A line that would make the engine play for the side to move ("go", "move").
bool AsksForEngineMove() {
  const char* keyword = MatchCommandKeyword(command_words[0], command_words[1]);
  return keyword != nullptr && (std::strcmp(keyword, "go") == 0 || std::strcmp(keyword, "move") == 0);
}

// The 2 tells a line that ended the search from the 1 of a correctly predicted move. command_line
// is not touched, so the line can still be run afterwards.
void StopForLine() {
  control_block->stop_search.store(1, std::memory_order_relaxed);
  ponder_input_code = 2;
}

// Runs a command line under the search; true when the handling of input must end.
bool RunCommandUnderSearch(SmpBlock* root) {
  ControlBlock& control = *control_block;
  // Commands see the game's own move number, not the one the ponder search has reached.
  const bool lowered = PonderRaisedMoveNumber();
  if (lowered) control.game_move_number -= 1;
  const int result = InterpretCommand(root);
  if (lowered) control.game_move_number += 1;
  const bool own_search = control.own_move_search.load(std::memory_order_relaxed) != 0;
  switch (result) {
    case CMD_REFUSED:
    case CMD_STOP_SEARCH:
      // The interface's analysis has no move to play: a request for one is refused, not
      // kept for after the analysis.
      if (result == CMD_REFUSED && xboard_mode && analyzing && AsksForEngineMove()) {
        RefuseCommandLine();
        return false;
      }
      if (!own_search || result == CMD_STOP_SEARCH) {
        StopForLine();
        return true;
      }
      RefuseCommandLine();
      return false;
    case CMD_DONE:
      // A command that stopped the search ("result" while pondering) leaves the next lines
      // to the game loop.
      return control.stop_search.load(std::memory_order_relaxed) != 0;
    case CMD_START_SEARCH:
      if (analyzing) {
        StopForLine();
        return true;
      }
      return false;
    default:
      break;
  }
  if (analyzing) {
    StopForLine();
    return true;
  }
  if (!control.ponder_search.load(std::memory_order_relaxed)) {
    EmitMessage(SHOW_ALWAYS, "unrecognized/illegal command: %s\n", FormatTypedText(command_words[0]));
    return false;
  }
  // While pondering, the line is the opponent's move.
  command_word_count = BreakLineIntoWords(command_line, " \t;", command_words);
  char word[COMMAND_WORD_SIZE];
  CopyBounded(word, sizeof(word), command_words[0]);
  const MoveWord move = ParseMoveText(root, 0, word, control.root_side ? 0 : 1, SILENT_ILLEGAL, PONDER_REPLY_LIST);
  if (move != 0 && (move & MOVE_WHOLE_MASK) == (ponder_move & MOVE_WHOLE_MASK)) {
    predicted_count += 1;
    ponder_input_code = 1;
    control.ponder_search.store(0, std::memory_order_relaxed);
    control.own_move_search.store(1, std::memory_order_relaxed);
    control.command_time = control.move_start_time = ReadCentiseconds();
    EmitMessage(SHOW_GENERAL, "predicted move made.\n");
    // The search is now the engine's own: its time comes from the clock as it stands, the
    // time spent pondering counted as spent.
    BudgetMoveTime(SEARCH_FOR_MOVE);
    return false;
  }
  if (move != 0) {
    StopForLine();
    return true;
  }
  if (std::strcmp(word, "SP") == 0) {
    control.stop_search.store(1, std::memory_order_relaxed);
    return true;
  }
  EmitMessage(SHOW_ALWAYS, "Illegal move: %s\n", FormatTypedText(word));
  return false;
}

int GameMoveNumber(const ControlBlock& control) {
  return PonderRaisedMoveNumber() ? control.game_move_number - 1 : control.game_move_number;
}

// The side and number of the game as it stands: once the opponent has played the predicted
// move, the engine is on move, though the game loop records that move only after the search.
void EchoLine(const ControlBlock& control) {
  const bool predicted = PredictedMoveMade();
  const int wtm = predicted ? !game_wtm : game_wtm;
  const int number = predicted ? control.game_move_number : GameMoveNumber(control);
  EmitMessage(SHOW_GENERAL, wtm ? "White(%d): %s\n" : "Black(%d): %s\n", number, FormatTypedText(command_line));
}

// "mn" names the game's move number; the ponder search keeps its own one more.
void SetMoveNumberUnderSearch(ControlBlock& control) {
  if (SetGameMoveNumber(command_words[1]) && PonderRaisedMoveNumber()) control.game_move_number += 1;
}

// Analyze mode's own words come before the keyword table: "b 3" steps back, it runs no
// "batch". The analysis runs them once the search has stopped.
bool IsAnalysisWord(const char* word) {
  return analyzing && (std::strcmp(word, "exit") == 0 || TestKeywordAbbreviation("back", word));
}

// Takes the waiting lines one by one until none is left or one ends the handling.
void HandleWaitingLines(SmpBlock* root, int ply) {
  ControlBlock& control = *control_block;
  for (;;) {
    if (TakeInputLine(command_line, 0) <= 0) {
      // The end of input can arrive while a search runs: the search stops, and whoever reads
      // next meets the end itself.
      if (PollPendingInput() != 0 && !RefillInputBuffer()) control.stop_search.store(1, std::memory_order_relaxed);
      return;
    }
    command_word_count = BreakLineIntoWords(command_line, " \t;", command_words);
    if (command_word_count == 0) {
      EmitMessage(SHOW_GENERAL, "ok.\n");
      return;
    }
    const char* first = command_words[0];
    if (std::strcmp(first, ".") != 0) EchoLine(control);
    if (std::strcmp(first, ".") == 0) {
      ShowStatus(root, ply);
      if (xboard_mode) return;
      continue;
    }
    if (std::strcmp(first, "mn") == 0) {
      // During a search a bad number is passed over without a usage line.
      if (command_word_count == 2) SetMoveNumberUnderSearch(control);
      continue;
    }
    if (IsAnalysisWord(first)) {
      StopForLine();
      return;
    }
    if (std::strcmp(first, "?") == 0) {
      if (control.own_move_search.load(std::memory_order_relaxed)) {
        control.time_stop_count.store(1, std::memory_order_relaxed);
        control.stop_search.store(1, std::memory_order_relaxed);
      }
      continue;
    }
    if (RunCommandUnderSearch(root)) return;
  }
}

}  // namespace

// A puzzle search is stopped without reading anything, so the waiting line stays pending for the
// next reader. The log is flushed on either path.
void ServiceInputWhileSearching(int ply) {
  ControlBlock& control = *control_block;
  if (control.puzzle_search.load(std::memory_order_relaxed)) {
    control.stop_search.store(1, std::memory_order_relaxed);
  } else {
    HandleWaitingLines(RootBlock(), ply);
  }
  if (log_stream != nullptr) std::fflush(log_stream);
}

}  // namespace tolvex
