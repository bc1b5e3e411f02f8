// A file without a name: only its open stream reaches it, and it is gone when that closes,
// however the program ends, so nothing of it can be left behind.
#pragma once

#include <cstdio>

namespace tolvex {

// A new empty file in directory, open for writing and reading back; null when none can be
// made there.
std::FILE* CreateUnnamedFile(const char* directory);

}  // namespace tolvex
