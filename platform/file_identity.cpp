/*
 * Compares a path with an open stream by device and inode number, the pair that identifies a file
 * whatever its path.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

namespace tolvex {

namespace {

// kUnknown makes both public questions answer false, so one being false does not prove the other
// true.
enum class Identity { kSame, kOther, kUnknown };

Identity CompareWithOpenFile(const char* name, std::FILE* stream) {
  if (name == nullptr || stream == nullptr) return Identity::kUnknown;
  const int descriptor = fileno(stream);
  if (descriptor < 0) return Identity::kUnknown;
  struct stat named {};
  struct stat open {};
  // stat follows symbolic links, so a link to the open file compares as kSame.
  if (stat(name, &named) != 0 || fstat(descriptor, &open) != 0) return Identity::kUnknown;
  return named.st_dev == open.st_dev && named.st_ino == open.st_ino ? Identity::kSame : Identity::kOther;
}

}  // namespace

bool NamesOpenFile(const char* name, std::FILE* stream) { return CompareWithOpenFile(name, stream) == Identity::kSame; }

bool NamesAnotherFile(const char* name, std::FILE* stream) {
  return CompareWithOpenFile(name, stream) == Identity::kOther;
}

}  // namespace tolvex
