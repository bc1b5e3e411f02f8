// Book creation from PGN: parsing into sorted runs, then merging them into the book file.
#include "book/book_creation.h"

#include "common/print.h"

namespace tolvex {

void CreateBookFromPgn(char**, int, SmpBlock*) { WriteDirect("command not available yet\n"); }

}  // namespace tolvex
