/*
 * Brings the engine up inside the test process and passes command lines to it.
 * StartEngineInProcess puts the shared globals into a no-game state and then runs the start-up
 * initialisation, so a test calls it before its first RunLine.
 */
#include "tests/control/engine_fixture.h"

#include <cstdio>
#include <new>

#include "common/control_block.h"
#include "common/game_state.h"
#include "control/interpreter.h"
#include "control/startup.h"
#include "platform/page_memory.h"

namespace tolvex::command_tests {

namespace {

char word_storage[COMMAND_WORD_COUNT][COMMAND_WORD_SIZE];

}  // namespace

SmpBlock* StartEngineInProcess(const std::string& log_directory) {
  static SmpBlock* root = nullptr;
  // The record and the root block are created on the first call and reused later, so a second
  // start resets fields instead of replacing these objects.
  if (control_block == nullptr) control_block = new (AllocatePages(sizeof(ControlBlock))) ControlBlock();
  if (root == nullptr) root = new SmpBlock();
  control_block->block_table[0] = root;
  for (int i = 0; i < COMMAND_WORD_COUNT; ++i) {
    // Each word starts as an empty string, so nothing typed in an earlier test remains readable
    // through command_words.
    word_storage[i][0] = 0;
    command_words[i] = word_storage[i];
  }
  if (command_source == nullptr) command_source = stdin;
  std::snprintf(logpath, sizeof(logpath), "%s", log_directory.c_str());
  log_number = 0;
  // A test before this one may have left a game behind.
  start_fen[0] = 0;
  game_wtm = 1;
  game_finished = 0;
  force_mode = 0;
  new_game_pending = 0;
  game_has_moves = 0;
  analyzing = 0;
  xboard_mode = 0;
  ics_mode = 0;
  PrepareEngineAtStartup();
  return root;
}

int RunLine(const std::string& line) { return RunCommandLine(RootBlock(), line.c_str()); }

}  // namespace tolvex::command_tests
