// The book commands: "book" (and any "create" line), "bookw" and "learn".
#include <cstdlib>
#include <cstring>

#include "book/book_learning.h"
#include "book/book_settings.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "common/print.h"
#include "common/words.h"
#include "control/command_handlers.h"
#include "control/command_support.h"
#include "control/game_snapshot.h"
#include "control/interpreter.h"
#include "control/number_words.h"
#include "search/search_output.h"

namespace tolvex {

namespace {

constexpr double MAX_BOOK_WEIGHT = 1000000.0;
constexpr double MAX_LEARN_PAWNS = 1000.0;

// On failure the error names the word and weight keeps its old value, so callers need not check
// the result.
bool ReadWeight(const char* word, float& weight) {
  double value = 0;
  if (!ReadDecimalWord(word, -MAX_BOOK_WEIGHT, MAX_BOOK_WEIGHT, value)) {
    EmitMessage(SHOW_ALWAYS, "ERROR!  %s is not a number.\n", word);
    return false;
  }
  weight = static_cast<float>(value);
  return true;
}

void SetLearnThresholds() {
  double trigger = 0, cutoff = 0;
  // Both words are read into locals before either global is set, so a bad cutoff also leaves the
  // trigger as it was.
  if (!ReadDecimalWord(command_words[1], -MAX_LEARN_PAWNS, MAX_LEARN_PAWNS, trigger) ||
      !ReadDecimalWord(command_words[2], -MAX_LEARN_PAWNS, MAX_LEARN_PAWNS, cutoff)) {
    EmitMessage(SHOW_ALWAYS, "usage:  learn <trigger> <cutoff>\n");
    return;
  }
  // Pawns become hundredths and any further fraction is dropped: 0.5 is stored as 50, -0.255 as
  // -25. The bound of 1000 pawns keeps the product at 100000 or less.
  learn_trigger = static_cast<int>(trigger * 100);
  learn_cutoff = static_cast<int>(cutoff * 100);
  EmitMessage(SHOW_GENERAL, "learning trigger = %s\n", RenderScoreText(1, learn_trigger));
  EmitMessage(SHOW_GENERAL, "learning cutoff = %s\n", RenderScoreText(1, learn_cutoff));
}

void SetLearningFlags() {
  // The number is a set of bits tested separately, so one value can switch book and result
  // learning together.
  learning_flags = WordToInteger(command_words[1]);
  EmitMessage(SHOW_GENERAL, learning_flags & LEARN_BOOK ? "book learning enabled\n" : "book learning disabled\n");
  EmitMessage(SHOW_GENERAL, learning_flags & LEARN_RESULT ? "result learning enabled\n" : "result learning disabled\n");
}

}  // namespace

int HandleBook(SmpBlock* root) {
  WordBuffers words;
  const int count = BreakLineIntoWords(command_line, " \t;", words.words);
  // Other book commands run on the live game, without a snapshot or restore.
  if (count < 2 || std::strcmp(words.words[1], "create") != 0) {
    ExecuteBookCommand(words.words, count, root);
    return CMD_DONE;
  }
  // Creation replays the file's games on the root block, their tags and FEN set-ups
  // included: the game goes on afterwards as it was.
  const GameSnapshot game(root);
  // The snapshot must be taken before this call. The predicted reply and variation are cleared
  // after the restore, since they may not fit the restored position.
  ExecuteBookCommand(words.words, count, root);
  game.Restore(root);
  ClearPonderState();
  return CMD_DONE;
}

int HandleBookWeights(SmpBlock*) {
  if (command_word_count < 2) {
    ShowBookWeights();
    return CMD_DONE;
  }
  const char* sub = command_words[1];
  // An unknown sub-word leaves the pointer null, and the command then ends without changing a
  // weight.
  float* weight = std::strcmp(sub, "freq") == 0    ? &frequency_weight
                  : std::strcmp(sub, "eval") == 0  ? &evaluation_weight
                  : std::strcmp(sub, "learn") == 0 ? &learn_weight
                                                   : nullptr;
  if (weight != nullptr) ReadWeight(command_words[2], *weight);
  return CMD_DONE;
}

int HandleLearn(SmpBlock*) {
  // "clear" is tested before the number form, because both have two words. A bare "learn", or one
  // with more than three words, does nothing.
  if (command_word_count == 3)
    SetLearnThresholds();
  else if (command_word_count == 2 && std::strcmp(command_words[1], "clear") == 0)
    ClearLearnedValues();
  else if (command_word_count == 2)
    SetLearningFlags();
  return CMD_DONE;
}

}  // namespace tolvex
