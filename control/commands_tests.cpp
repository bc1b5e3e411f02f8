// "test" and "evtest": the test suites and the mobility test of a file of positions.
#include <cstring>

#include "board/position_setup.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "common/print.h"
#include "common/words.h"
#include "control/command_handlers.h"
#include "control/command_support.h"
#include "control/game_files.h"
#include "control/game_snapshot.h"
#include "control/interpreter.h"
#include "tools/test_suites.h"

namespace tolvex {

namespace {

// The file name of both commands keeps its '/' characters.
bool TakeTestFileName(char* name, std::size_t size) {
  command_word_count = BreakLineIntoWords(command_line, "\t ;=", command_words);
  if (command_word_count < 2) return false;
  CopyBounded(name, size, command_words[1]);
  return true;
}

}  // namespace

int HandleTest(SmpBlock*) {
  char name[COMMAND_WORD_SIZE];
  if (!TakeTestFileName(name, sizeof(name))) {
    WriteDirect("usage:  test <filename> [exitcnt]\n");
    return CMD_DONE;
  }
  if (RefuseOwnGameFile(name)) return CMD_DONE;
  if (command_word_count > 2) test_exit_count = WordToInteger(command_words[2]);
  RunPositionTestFile(name);
  ClearPonderState();
  return CMD_DONE;
}

int HandleEvtest(SmpBlock* root) {
  char name[COMMAND_WORD_SIZE];
  if (!TakeTestFileName(name, sizeof(name))) {
    WriteDirect("usage:  evtest <filename> [exitcnt]\n");
    return CMD_DONE;
  }
  if (RefuseOwnGameFile(name)) return CMD_DONE;
  // The positions are set up only to be rated: the game goes on from its own.
  const GamePositionSnapshot game(root);
  RunMobilityTest(name);
  game.Restore(root);
  ClearPonderState();
  return CMD_DONE;
}

}  // namespace tolvex
