// Telling whether a path names the very file behind an open stream.
#pragma once

#include <cstdio>

namespace tolvex {

// True when name is the file the stream has open, by whatever path (links, "./", other
// directories); false when either cannot be examined.
bool NamesOpenFile(const char* name, std::FILE* stream);
// True when name now names a file other than the one the stream has open (it was replaced,
// say by a rename); false when it is the same file or either cannot be examined.
bool NamesAnotherFile(const char* name, std::FILE* stream);

}  // namespace tolvex
