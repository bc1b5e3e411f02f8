// Opening files that are what they seem: a command or game file is read only when it is a
// regular file, so that a FIFO without a writer or a directory never blocks or ends the
// program; and whether a file may be written or a directory can take new files.
#pragma once

#include <cstdio>

namespace tolvex {

struct RegularFileOpening {
  std::FILE* stream = nullptr;
  bool not_regular = false;  // the name is there but is no regular file
  int error = 0;             // the system's error number of an open that failed
};

// Opens name for reading, without waiting for a writer, when it is a regular file.
RegularFileOpening OpenRegularFileForReading(const char* name);

// Opens an existing name that is no regular file (a device, a FIFO) for writing in place,
// without waiting: a FIFO that nobody reads is refused instead of blocking.
std::FILE* OpenInPlaceForWriting(const char* name);

// True when this process may write the existing file name.
bool FileIsWritable(const char* name);

// True when path is a directory in which this process may create files.
bool DirectoryIsWritable(const char* path);

}  // namespace tolvex
