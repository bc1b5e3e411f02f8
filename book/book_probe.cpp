#include "book/book_probe.h"

namespace tolvex {

std::FILE* book_bin_stream = nullptr;
std::FILE* active_books_stream = nullptr;

// No book is read yet: the search always thinks for itself.
int ChooseBookMove(SmpBlock*, int, int) { return 0; }

}  // namespace tolvex
