// Opening a file that a command reads: only a regular file is read, and a file that is
// there but cannot be read is told apart from one that is missing.
#pragma once

#include <cstdio>

namespace tolvex {

// The open stream, or null. A name that is no regular file, or a file that cannot be
// opened, is reported here; for a file that does not exist missing is set and the message
// is the caller's, since each command words it its own way.
std::FILE* OpenInputFile(const char* name, bool& missing);
// OpenInputFile for a command that words no message of its own: a missing file is reported
// with its reason too.
std::FILE* OpenReportedInputFile(const char* name);
// Opens name with mode, silently, only when it is a regular file: for a file the engine
// finds by its own name, where anything else is as good as missing (a FIFO would block).
std::FILE* OpenRegularFile(const char* name, const char* mode);
// True when name now names a file other than the one the stream has open: the file was
// replaced (renamed over, say) since it was opened.
bool NameNowNamesAnotherFile(const char* name, std::FILE* stream);

}  // namespace tolvex
