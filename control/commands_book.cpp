// The book settings that need no book file: "bookw" (the weights of the book move choice)
// and "learn" (the learning switches and thresholds).
#include <cstring>

#include "book/book_settings.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "common/print.h"
#include "control/command_handlers.h"
#include "control/command_support.h"
#include "control/interpreter.h"
#include "control/number_words.h"
#include "search/search_output.h"

namespace tolvex {

namespace {

// Weights beyond this change nothing more in the choice; thresholds stay clear of mate scores.
constexpr double WEIGHT_LIMIT = 1000.0;
constexpr double THRESHOLD_PAWNS = 300.0;

struct WeightWord {
  const char* word;
  float* weight;
};

constexpr WeightWord weight_words[] = {
    {"freq", &frequency_weight},
    {"eval", &evaluation_weight},
    {"learn", &learn_weight},
};

void SetLearningThresholds(const char* trigger_word, const char* cutoff_word) {
  double trigger = 0;
  double cutoff = 0;
  if (!ReadDecimalWord(trigger_word, -THRESHOLD_PAWNS, THRESHOLD_PAWNS, trigger) ||
      !ReadDecimalWord(cutoff_word, -THRESHOLD_PAWNS, THRESHOLD_PAWNS, cutoff))
    return;
  learn_trigger = static_cast<int>(trigger * 100);
  learn_cutoff = static_cast<int>(cutoff * 100);
  EmitMessage(SHOW_GENERAL, "learning trigger = %s\n", RenderScoreText(1, learn_trigger));
  EmitMessage(SHOW_GENERAL, "learning cutoff = %s\n", RenderScoreText(1, learn_cutoff));
}

void SetLearningFlags(const char* word) {
  learning_flags = WordToInteger(word);
  EmitMessage(SHOW_GENERAL, learning_flags & 1 ? "book learning enabled\n" : "book learning disabled\n");
  EmitMessage(SHOW_GENERAL, learning_flags & 2 ? "result learning enabled\n" : "result learning disabled\n");
}

}  // namespace

int HandleBookWeights(SmpBlock*) {
  if (command_word_count < 2) {
    ShowBookWeights();
    return CMD_DONE;
  }
  double value = 0;
  for (const WeightWord& entry : weight_words) {
    if (std::strcmp(command_words[1], entry.word) != 0) continue;
    if (ReadDecimalWord(command_words[2], -WEIGHT_LIMIT, WEIGHT_LIMIT, value)) *entry.weight = static_cast<float>(value);
  }
  return CMD_DONE;
}

int HandleLearn(SmpBlock* root) {
  if (command_word_count == 3) {
    SetLearningThresholds(command_words[1], command_words[2]);
  } else if (command_word_count == 2 && std::strcmp(command_words[1], "clear") == 0) {
    // Clearing the learned values rewrites "book.bin", which comes with the book code.
    HandleNotAvailable(root);
  } else if (command_word_count == 2) {
    SetLearningFlags(command_words[1]);
  }
  return CMD_DONE;
}

}  // namespace tolvex
