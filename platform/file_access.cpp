/*
 * Opens files through descriptors and checks what was opened before a stream is built on it. Both
 * open routines use O_NONBLOCK so that a FIFO cannot stall them, then clear the flag so that later
 * reads and writes block as usual. On failure they close the descriptor themselves; on success the
 * stream owns it.
 */
#include "platform/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tolvex {

RegularFileOpening OpenRegularFileForReading(const char* name) {
  RegularFileOpening opening;
  // Without O_NONBLOCK, opening a FIFO would wait for a writer before the type is known.
  const int descriptor = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    opening.error = errno;
    return opening;
  }
  // The type is read from the open descriptor, not from the name, so a name replaced meanwhile
  // cannot change which file was checked.
  struct stat status {};
  const bool regular = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
  const int flags = fcntl(descriptor, F_GETFL);
  if (!regular || flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    opening.not_regular = !regular;
    // errno is saved before close can overwrite it; a wrong file type reports error 0.
    opening.error = regular ? errno : 0;
    close(descriptor);
    return opening;
  }
  opening.stream = fdopen(descriptor, "r");
  if (opening.stream == nullptr) {
    opening.error = errno;
    close(descriptor);
  }
  return opening;
}

std::FILE* OpenInPlaceForWriting(const char* name) {
  // Without O_CREAT a missing name fails instead of becoming a new file.
  const int descriptor = open(name, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  const int flags = fcntl(descriptor, F_GETFL);
  std::FILE* stream = nullptr;
  if (flags >= 0 && fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0) stream = fdopen(descriptor, "w");
  if (stream == nullptr) close(descriptor);
  return stream;
}

bool FileIsWritable(const char* name) { return access(name, W_OK) == 0; }

bool DirectoryIsWritable(const char* path) {
  struct stat status {};
  return stat(path, &status) == 0 && S_ISDIR(status.st_mode) && access(path, W_OK | X_OK) == 0;
}

}  // namespace tolvex
