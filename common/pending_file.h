// A file written under a temporary name beside its final one and renamed over it only when
// every write succeeded: a failed, full or stopped write leaves the old file as it was.
#pragma once

#include <cstdio>
#include <string>

namespace tolvex {

class PendingFile {
 public:
  // Opens a fresh temporary beside name, after removing the temporaries that writers which
  // are gone left there; a device or other target that is no regular file is written in
  // place, since there is nothing to replace. get() is null when nothing could be opened,
  // and when name exists but the user may not write it.
  explicit PendingFile(const std::string& name);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  std::FILE* get() const { return file_; }
  // Checks every write and the close, then renames; false when any of them failed (the
  // temporary is removed).
  bool Commit();
  // The same for a file that is read on after it is written: the stream stays open and is
  // returned, or null when a write or the rename failed.
  std::FILE* CommitKeepingOpen();

 private:
  bool PutInPlace(bool written);
  std::string target_;
  std::string temporary_;  // empty when the target is written in place
  std::FILE* file_ = nullptr;
};

}  // namespace tolvex
