#include "book/book_settings.h"

namespace tolvex {

int book_width = 5;
int learning_flags = 7;

}  // namespace tolvex
