// Files marked as being written: locked from the moment their name appears until the writer
// lets go, and removed as left behind only after that.
#include "platform/file_lock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "tests/control/test_directory.h"

namespace tolvex {
namespace {

TEST(LockedFiles, AreNeverTakenForLeftBehindWhileTheirWriterHoldsThem) {
  TestDirectory directory;
  const std::string name = directory.File("saved.partial");
  std::FILE* file = CreateLockedFile(name.c_str());
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(std::filesystem::exists(name));
  errno = 0;
  EXPECT_EQ(CreateLockedFile(name.c_str()), nullptr);
  EXPECT_EQ(errno, EEXIST);
  RemoveAbandonedFile(name.c_str());
  EXPECT_TRUE(std::filesystem::exists(name));
  {
    // The lock outlives the stream it was taken through.
    const HeldFileLock lock(file);
    std::fclose(file);
    RemoveAbandonedFile(name.c_str());
    EXPECT_TRUE(std::filesystem::exists(name));
  }
  RemoveAbandonedFile(name.c_str());
  EXPECT_FALSE(std::filesystem::exists(name));
}

TEST(LockedFiles, CannotBeMadeInAFolderThatIsMissing) {
  TestDirectory directory;
  errno = 0;
  EXPECT_EQ(CreateLockedFile(directory.File("missing/saved.partial").c_str()), nullptr);
  EXPECT_NE(errno, EEXIST);
}

}  // namespace
}  // namespace tolvex
