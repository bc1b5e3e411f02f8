#include "platform/unnamed_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace tolvex {

namespace {

constexpr mode_t OWNER_ONLY = 0600;

// Where the file system has no unnamed files, a fresh name is removed at once.
int CreateAndUnlink(const char* directory) {
  std::string name = std::string(directory) + "/tolvex-XXXXXX";
  const int descriptor = mkostemp(name.data(), O_CLOEXEC);
  if (descriptor >= 0) unlink(name.c_str());
  return descriptor;
}

}  // namespace

std::FILE* CreateUnnamedFile(const char* directory) {
  int descriptor = open(directory, O_TMPFILE | O_RDWR | O_CLOEXEC, OWNER_ONLY);
  if (descriptor < 0) descriptor = CreateAndUnlink(directory);
  if (descriptor < 0) return nullptr;
  std::FILE* file = fdopen(descriptor, "w+b");
  if (file == nullptr) close(descriptor);
  return file;
}

}  // namespace tolvex
