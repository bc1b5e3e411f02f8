// A fresh empty directory for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace tolvex {

// Random names are drawn under the system's temporary directory until create_directory reports a
// new one, so an existing directory is never taken over; copying is forbidden because each object
// deletes its path when destroyed.
class TestDirectory {
 public:
  TestDirectory() {
    std::random_device seed;
    const auto base = std::filesystem::temp_directory_path();
    do {
      path_ = base / ("tolvex-test-" + std::to_string(seed()) + std::to_string(seed()));
    } while (!std::filesystem::create_directory(path_));
  }
  ~TestDirectory() {
    std::error_code ignored;
    // Removal needs owner access to the directory, and the error code keeps failures from throwing
    // out of the destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TestDirectory(const TestDirectory&) = delete;
  TestDirectory& operator=(const TestDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace tolvex
