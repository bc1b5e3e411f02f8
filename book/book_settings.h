// Book settings, and the "book" command that switches the files and changes the settings.
#pragma once

#include <cstdint>

#include "common/smp_block.h"

namespace tolvex {

extern int book_width;      // number of best book moves to choose from
extern int learning_flags;  // bit 0 book learning, bit 1 result learning
constexpr int LEARN_BOOK = 1;
constexpr int LEARN_RESULT = 2;

// Weights of the play count, the learned value and the static evaluation in a book move's
// sort value.
extern float frequency_weight;
extern float learn_weight;
extern float evaluation_weight;
// The book move choice prints its candidate table.
extern int show_book_statistics;

extern std::uint32_t book_accept_mask;  // flags that make a move eligible for the class choice
extern std::uint32_t book_reject_mask;  // flags shown as rejected in the statistics
extern int book_selection_mode;         // 0 search among the book moves, else random by weight
extern int book_trigger;                // tournament mode searches below this play count

// Learning thresholds in centipawns, set by "learn".
extern int learn_trigger;
extern int learn_cutoff;

// The status bits of annotation symbols: "??" 0x01, "?" 0x02, "=" 0x04, "!" 0x08, "!!" 0x10.
int ParseAnnotationMarks(const char* text);

// The "book" command and every line whose word 1 is "create"; words as the line splits
// at blanks, tabs and ';'.
void ExecuteBookCommand(char** words, int word_count, SmpBlock* root);

}  // namespace tolvex
