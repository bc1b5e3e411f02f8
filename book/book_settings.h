// Book settings that every new game restores.
#pragma once

namespace tolvex {

extern int book_width;      // number of best book moves to choose from
extern int learning_flags;  // bit 0 book learning, bit 1 result learning

// Weights of the play count, the learned value and the static evaluation in a book move's
// sort value.
extern float frequency_weight;
extern float learn_weight;
extern float evaluation_weight;
// The book move choice prints its candidate table.
extern int show_book_statistics;
// Learning thresholds set by "learn" (centipawns).
extern int learn_trigger;
extern int learn_cutoff;

}  // namespace tolvex
