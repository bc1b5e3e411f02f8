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
#include "control/interpreter.h"
#include "search/iterative_deepening.h"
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

// "evtest" sets up its positions only to rate them: the game goes on from its own position
// afterwards, with the repetition list and counts that belong to it.
class GamePositionSnapshot {
 public:
  explicit GamePositionSnapshot(const SmpBlock* root)
      : position_(root),
        root_side_(control_block->root_side),
        moves_since_book_(control_block->moves_since_book),
        last_mate_score_(last_mate_score),
        previous_pv_(previous_pv) {}

  void Restore(SmpBlock* root) const {
    position_.Restore(root);
    root->ply_status[1] = root->ply_status[0];
    control_block->root_side = root_side_;
    control_block->moves_since_book = moves_since_book_;
    last_mate_score = last_mate_score_;
    previous_pv = previous_pv_;
    root->pawn_record = PawnHashRecord{};
    RefreshTrojanCheck(root);
  }

 private:
  RootPositionSnapshot position_;
  int root_side_;
  int moves_since_book_;
  int last_mate_score_;
  PvLine previous_pv_;
};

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
  const GamePositionSnapshot game(root);
  RunMobilityTest(name);
  game.Restore(root);
  ClearPonderState();
  return CMD_DONE;
}

}  // namespace tolvex
