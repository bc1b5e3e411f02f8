#include "common/pending_file.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/file_access.h"
#include "platform/file_lock.h"

namespace tolvex {

namespace {

constexpr int TEMPORARY_NAME_ATTEMPTS = 100;
constexpr const char* TEMPORARY_SUFFIX = ".partial";

std::string TemporaryName(const std::string& target, int attempt) {
  return target + TEMPORARY_SUFFIX + (attempt ? std::to_string(attempt) : "");
}

// A writer holds the lock of its temporary from the moment it is made until it is renamed,
// so a temporary whose lock is free was left by a writer that is gone.
void RemoveAbandonedTemporaries(const std::string& target) {
  for (int attempt = 0; attempt < TEMPORARY_NAME_ATTEMPTS; ++attempt)
    RemoveAbandonedFile(TemporaryName(target, attempt).c_str());
}

// A link is replaced by writing beside the file it names, not by replacing the link.
std::string ReplacedFile(const std::string& name) {
  std::error_code error;
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(name, error))) return name;
  const std::filesystem::path named = std::filesystem::canonical(name, error);
  return error ? name : named.string();
}

}  // namespace

PendingFile::PendingFile(const std::string& name) : target_(ReplacedFile(name)) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(target_, error);
  const bool exists = std::filesystem::exists(status);
  // A file the user may not write is kept as it is, though the folder would take a new one.
  if (exists && !FileIsWritable(target_.c_str())) return;
  if (exists && !std::filesystem::is_regular_file(status)) {
    file_ = OpenInPlaceForWriting(target_.c_str());
    return;
  }
  RemoveAbandonedTemporaries(target_);
  for (int attempt = 0; attempt < TEMPORARY_NAME_ATTEMPTS && file_ == nullptr; ++attempt) {
    temporary_ = TemporaryName(target_, attempt);
    file_ = CreateLockedFile(temporary_.c_str());
    if (file_ == nullptr && errno != EEXIST) break;
  }
  if (file_ == nullptr) {
    temporary_.clear();
    return;
  }
  if (exists)
    std::filesystem::permissions(temporary_, status.permissions(), std::filesystem::perm_options::replace, error);
}

// The temporary is removed while its lock is still held: once the lock is free, its name may
// already be another writer's.
PendingFile::~PendingFile() {
  if (!temporary_.empty()) std::remove(temporary_.c_str());
  if (file_ != nullptr) std::fclose(file_);
}

// Called while the temporary's lock is held.
bool PendingFile::PutInPlace(bool written) {
  if (temporary_.empty()) return written;
  const bool placed = written && std::rename(temporary_.c_str(), target_.c_str()) == 0;
  if (!placed) std::remove(temporary_.c_str());
  temporary_.clear();
  return placed;
}

bool PendingFile::Commit() {
  if (file_ == nullptr) return false;
  // The stream is closed, and its close checked, before the rename; the lock stays until then.
  const HeldFileLock lock(file_);
  bool written = std::fflush(file_) == 0 && std::ferror(file_) == 0;
  written = std::fclose(file_) == 0 && written;
  file_ = nullptr;
  return PutInPlace(written);
}

std::FILE* PendingFile::CommitKeepingOpen() {
  if (file_ == nullptr) return nullptr;
  if (!PutInPlace(std::fflush(file_) == 0 && std::ferror(file_) == 0)) return nullptr;
  std::FILE* kept = file_;
  file_ = nullptr;
  return kept;
}

}  // namespace tolvex
