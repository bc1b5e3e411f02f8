// Scratch files: working data in the temporary folder ($TMPDIR or the system's), which is
// gone once its stream closes or the program ends, however it ends.
#pragma once

#include <cstdio>

namespace tolvex {

// A new empty scratch file open for writing and reading back; null when none can be made.
std::FILE* CreateScratchFile();

}  // namespace tolvex
