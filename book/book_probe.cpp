#include "book/book_probe.h"

namespace tolvex {

// No book is read yet: the search always thinks for itself.
int ChooseBookMove(SmpBlock*, int, int) { return 0; }

}  // namespace tolvex
