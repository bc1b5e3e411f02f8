#include "book/book_settings.h"

namespace tolvex {

int book_width = 5;
int learning_flags = 7;
float frequency_weight = 1.0f;
float learn_weight = 1.0f;
float evaluation_weight = 0.1f;
int show_book_statistics = 0;
int learn_trigger = 0;
int learn_cutoff = 0;

}  // namespace tolvex
