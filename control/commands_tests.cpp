// "test" and "evtest": the test suites and the mobility test of a file of positions.
#include <algorithm>
#include <cstring>
#include <iterator>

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
      : board_(root->board_state),
        status_(root->ply_status[0]),
        wtm_(game_wtm),
        root_side_(control_block->root_side),
        repetition_count_(root->repetition_count),
        moves_since_book_(control_block->moves_since_book),
        last_mate_score_(last_mate_score),
        previous_pv_(previous_pv) {
    std::copy(std::begin(root->repetition_keys), std::end(root->repetition_keys), repetition_keys_);
  }

  void Restore(SmpBlock* root) const {
    root->board_state = board_;
    root->ply_status[0] = status_;
    root->ply_status[1] = status_;
    game_wtm = wtm_;
    control_block->root_side = root_side_;
    root->repetition_count = repetition_count_;
    std::copy(std::begin(repetition_keys_), std::end(repetition_keys_), root->repetition_keys);
    control_block->moves_since_book = moves_since_book_;
    last_mate_score = last_mate_score_;
    previous_pv = previous_pv_;
    root->pawn_record = PawnHashRecord{};
    RefreshTrojanCheck(root);
  }

 private:
  BoardState board_;
  PlyStatus status_;
  int wtm_;
  int root_side_;
  std::int32_t repetition_count_;
  decltype(SmpBlock::repetition_keys) repetition_keys_;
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
