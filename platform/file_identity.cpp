/*
 * Compares what the system reports for a path and for an open stream.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

namespace tolvex {

bool NamesOpenFile(const char* name, std::FILE* stream) {
  if (name == nullptr || stream == nullptr) return false;
  const int descriptor = fileno(stream);
  if (descriptor < 0) return false;
  struct stat named {};
  struct stat open {};
  if (stat(name, &named) != 0 || fstat(descriptor, &open) != 0) return false;
  // Inode numbers are unique only within one device, so both must match.
  return named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

}  // namespace tolvex
