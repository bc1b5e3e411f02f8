#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace tolvex {

namespace {

constexpr mode_t NEW_FILE_MODE = 0666;  // less the umask, as for any file the program makes

bool TakeLock(int descriptor) { return flock(descriptor, LOCK_EX | LOCK_NB) == 0; }

// Gives up a file being made: closes it, removing its name first when it has one, with errno
// left as the failure set it.
void Abandon(int descriptor, const char* name) {
  const int error = errno;
  if (name != nullptr) unlink(name);
  close(descriptor);
  errno = error;
}

std::string DirectoryOf(const char* name) {
  const std::string path = name;
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// An unnamed file is locked first and given its name after: no moment exists in which the
// name shows an unlocked file. -1 when the name is taken (errno EEXIST) or where the file
// system has no unnamed files or they cannot be named (errno otherwise).
int LinkLockedUnnamedFile(const char* name) {
  const int descriptor = open(DirectoryOf(name).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, NEW_FILE_MODE);
  if (descriptor < 0) return -1;
  const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
  if (TakeLock(descriptor) && linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0)
    return descriptor;
  Abandon(descriptor, nullptr);
  return -1;
}

// Elsewhere the lock is taken at once after the exclusive create.
int CreateThenLock(const char* name) {
  const int descriptor = open(name, O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, NEW_FILE_MODE);
  if (descriptor < 0) return -1;
  if (TakeLock(descriptor)) return descriptor;
  Abandon(descriptor, name);
  return -1;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

std::FILE* CreateLockedFile(const char* name) {
  int descriptor = LinkLockedUnnamedFile(name);
  if (descriptor < 0 && errno == EEXIST) return nullptr;
  if (descriptor < 0) descriptor = CreateThenLock(name);
  if (descriptor < 0) return nullptr;
  std::FILE* file = fdopen(descriptor, "w+");
  if (file == nullptr) Abandon(descriptor, name);
  return file;
}

void RemoveAbandonedFile(const char* name) {
  const int descriptor = open(name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return;
  struct stat locked {};
  struct stat named {};
  if (fstat(descriptor, &locked) == 0 && S_ISREG(locked.st_mode) && TakeLock(descriptor) &&
      lstat(name, &named) == 0 && SameFile(locked, named))
    unlink(name);
  close(descriptor);
}

HeldFileLock::HeldFileLock(std::FILE* file) : descriptor_(fcntl(fileno(file), F_DUPFD_CLOEXEC, 0)) {}

HeldFileLock::~HeldFileLock() {
  if (descriptor_ >= 0) close(descriptor_);
}

}  // namespace tolvex
