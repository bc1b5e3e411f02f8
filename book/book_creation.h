// Building a book file from a PGN collection.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

// "<name> create <pgn> maxply [minplay] [win/lose%]".
void CreateBookFromPgn(char** words, int word_count, SmpBlock* root);

}  // namespace tolvex
