// A lock that marks a file as being written by a living process: it goes with the process,
// however that ends.
#pragma once

#include <cstdio>

namespace tolvex {

// Takes the exclusive lock of the open file without waiting; false when another open file
// holds it.
bool TakeFileLock(std::FILE* file);

}  // namespace tolvex
