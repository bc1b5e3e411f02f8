// Locks that mark a file as being written by a living process: a lock goes with the process,
// however that ends, so a file whose lock is free was left by a writer that is gone.
#pragma once

#include <cstdio>

namespace tolvex {

// Creates name as a new file, open for writing and reading, whose lock is held before any
// other process can find the name, so that a file just made is never taken for one left
// behind. Null when it cannot be made; errno is EEXIST when the name is taken.
std::FILE* CreateLockedFile(const char* name);

// Removes name when its writer is gone: its lock is free, and the name still names the
// file whose lock was taken (not one that a living writer has put there since).
void RemoveAbandonedFile(const char* name);

// The lock of an open file held on its own, so that the file's stream can be closed, and
// the close checked, while the lock still marks the file as being written.
class HeldFileLock {
 public:
  explicit HeldFileLock(std::FILE* file);
  ~HeldFileLock();
  HeldFileLock(const HeldFileLock&) = delete;
  HeldFileLock& operator=(const HeldFileLock&) = delete;

 private:
  int descriptor_ = -1;
};

}  // namespace tolvex
