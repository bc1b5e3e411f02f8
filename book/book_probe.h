// Choosing a move from the opening book before a search.
#pragma once

#include "book/book_files.h"
#include "common/book_hooks.h"
#include "common/smp_block.h"

namespace tolvex {


}  // namespace tolvex
