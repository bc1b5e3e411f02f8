// Book settings that every new game restores.
#pragma once

namespace tolvex {

extern int book_width;      // number of best book moves to choose from
extern int learning_flags;  // bit 0 book learning, bit 1 result learning

}  // namespace tolvex
