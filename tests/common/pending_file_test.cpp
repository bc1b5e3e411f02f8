// A file written beside its target and renamed over it only when whole.
#include "common/pending_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/control/transcript_support.h"

namespace tolvex {
namespace {

TEST(PendingFile, ReplacesTheTargetOnlyOnCommit) {
  TestDirectory directory;
  const std::string target = directory.File("saved.txt");
  WriteWholeFile(target, "old\n");
  {
    PendingFile abandoned(target);
    ASSERT_NE(abandoned.get(), nullptr);
    std::fputs("never committed\n", abandoned.get());
  }
  EXPECT_EQ(ReadWholeFile(target), "old\n");
  PendingFile file(target);
  ASSERT_NE(file.get(), nullptr);
  std::fputs("new\n", file.get());
  EXPECT_EQ(ReadWholeFile(target), "old\n");
  EXPECT_TRUE(file.Commit());
  EXPECT_EQ(ReadWholeFile(target), "new\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()), {}), 1);
}

// A temporary still held by a writer is left alone; one whose writer is gone is removed.
TEST(PendingFile, RemovesOnlyTheTemporariesOfWritersThatAreGone) {
  TestDirectory directory;
  const std::string target = directory.File("book.bin");
  WriteWholeFile(target + ".partial1", "left by a stopped writer");
  PendingFile first(target);
  ASSERT_NE(first.get(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(target + ".partial1"));
  PendingFile second(target);
  ASSERT_NE(second.get(), nullptr);
  EXPECT_TRUE(std::filesystem::exists(target + ".partial"));
  EXPECT_TRUE(std::filesystem::exists(target + ".partial1"));
  std::fputs("second\n", second.get());
  EXPECT_TRUE(second.Commit());
  std::fputs("first\n", first.get());
  EXPECT_TRUE(first.Commit());
  EXPECT_EQ(ReadWholeFile(target), "first\n");
}

// A link is followed: the file it names is replaced and the link stays a link.
TEST(PendingFile, WritesThroughALink) {
  TestDirectory directory;
  WriteWholeFile(directory.File("real.txt"), "old\n");
  std::filesystem::create_symlink("real.txt", directory.File("link.txt"));
  PendingFile file(directory.File("link.txt"));
  ASSERT_NE(file.get(), nullptr);
  std::fputs("new\n", file.get());
  EXPECT_TRUE(file.Commit());
  EXPECT_TRUE(std::filesystem::is_symlink(directory.File("link.txt")));
  EXPECT_EQ(ReadWholeFile(directory.File("real.txt")), "new\n");
}

}  // namespace
}  // namespace tolvex
