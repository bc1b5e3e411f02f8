// Choosing a move from the opening book before a search.
#pragma once

#include "book/book_files.h"
#include "common/smp_block.h"

namespace tolvex {

// 1 when a book move was chosen (its line in pv_lines[1]), else 0.
int ChooseBookMove(SmpBlock* block, int wtm, int root_list_ready);

}  // namespace tolvex
