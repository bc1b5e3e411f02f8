// Annotation marks and the "book" sub-commands' messages and settings.
#include "book/book_settings.h"

#include <gtest/gtest.h>

#include "book/book_files.h"
#include "common/game_state.h"
#include "common/words.h"
#include "tests/book/book_fixture.h"
#include "tests/control/transcript_support.h"

namespace tolvex::testing {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// Marks are collected as bits, and a doubled sign is taken as a pair before a single one: "!!!"
// gives 0x10 for the pair plus 0x08 for the remaining sign, 0x18 in all. Order does not matter for
// "?!" and "!?", and other characters, as in "x?y", are skipped.
TEST(BookSettings, AnnotationMarks) {
  const struct {
    const char* text;
    int marks;
  } cases[] = {{"", 0},      {"!", 0x08}, {"!!", 0x10},  {"?", 0x02},   {"??", 0x01}, {"?!", 0x0A},
               {"!?", 0x0A}, {"=", 0x04}, {"!!!", 0x18}, {"x?y", 0x02}, {"???", 0x03}};
  for (const auto& c : cases) EXPECT_EQ(ParseAnnotationMarks(c.text), c.marks) << c.text;
}

class BookCommandTest : public BookTest {
 protected:
  // The line is split before the capture starts, so the returned text is just what the command
  // itself printed. Each call has its own word buffers, and no argument can linger from an earlier
  // line.
  std::string Run(const char* line) {
    WordBuffers words;
    const int count = BreakLineIntoWords(line, " \t;", words.words);
    CaptureStdout();
    ExecuteBookCommand(words.words, count, RootBlock());
    return GetCapturedStdout();
  }
};

TEST_F(BookCommandTest, MessagesAndSettings) {
  const struct {
    const char* line;
    const char* output;
  } cases[] = {
      {"book", "usage:  book [option] [filename] [maxply] [minplay]\n"},
      {"book nonsense", "usage:  book [option] [filename] [maxply] [minplay]\n"},
      {"book mask", "usage:  book mask accept|reject value\n"},
      {"book mask both !", "usage:  book mask accept|reject value\n"},
      {"book random", "usage:  book random <n>\n"},
      {"book random 0", "play best book line after search.\n"},
      {"book random 1", "choose from book moves randomly (using weights.)\n"},
      {"book random 2", "valid options are 0-1.\n"},
      {"book trigger", "usage:  book trigger <n>\n"},
      {"book trigger 10", "search book moves if the most popular was not played\nat least 10 times.\n"},
      {"book width", "usage:  book width <n>\n"},
      {"book width 3", "choose from 3 best moves.\n"},
      {"book width -2", "ERROR!  book width must not be negative.\n"},
  };
  // The lines run in order against the same global settings, so the values checked afterwards
  // depend on the sequence in the table.
  for (const auto& c : cases) EXPECT_EQ(Run(c.line), c.output) << c.line;
  EXPECT_EQ(book_selection_mode, 2);
  EXPECT_EQ(book_trigger, 10);
  // The refused "book width -2" came last, and the 3 set before it must still stand.
  EXPECT_EQ(book_width, 3);
}

TEST_F(BookCommandTest, MasksTakeTheirBitsFromEachOther) {
  Run("book mask accept !");
  EXPECT_EQ(book_accept_mask, 0x08u);
  EXPECT_EQ(book_reject_mask, 3u);
  Run("book mask reject ??");
  // The new value replaces the old mask instead of being added to it: 3 becomes 1, not 3 again.
  EXPECT_EQ(book_reject_mask, 0x01u);
  EXPECT_EQ(book_accept_mask, 0x08u);
  Run("book mask accept ?!");
  EXPECT_EQ(book_accept_mask, 0x0Au);
  EXPECT_EQ(book_reject_mask, 0x01u);
  Run("book mask nothing ?");
  // A word other than accept or reject must leave the masks as they were.
  EXPECT_EQ(book_accept_mask, 0x0Au);
}

TEST_F(BookCommandTest, OffClosesEveryFileAndOnReopensThem) {
  // "book on" opens the files by path, so the global path has to name the test's directory before
  // the command runs.
  std::snprintf(bookpath, PATH_SIZE, "%s", directory_.path().c_str());
  OpenBook("book.bin", LayOutBook({}), book_bin_stream);
  OpenBook("books.bin", LayOutBook({}), books_bin_file);
  // Both pointers now name one open stream, so "book off" has to clear both or one would be left
  // dangling.
  active_books_stream = books_bin_file;
  EXPECT_EQ(Run("book off"), "book file disabled.\n");
  EXPECT_EQ(book_bin_stream, nullptr);
  EXPECT_EQ(active_books_stream, nullptr);
  EXPECT_EQ(books_bin_file, nullptr);
  EXPECT_EQ(Run("book on"), "book file enabled.\n");
  EXPECT_NE(book_bin_stream, nullptr);
  EXPECT_NE(active_books_stream, nullptr);
  // Reopening fills only the active stream; books_bin_file stays null.
  EXPECT_EQ(books_bin_file, nullptr);
  // With the book already open the command has nothing to do and prints nothing.
  EXPECT_EQ(Run("book on"), "");
  Run("book off");
  // The file is removed only after "book off" has closed it, so the next "book on" must really try
  // to open it and fail.
  std::remove(directory_.File("book.bin").c_str());
  const std::string failed = Run("book on");
  EXPECT_EQ(failed, "unable to open book file [" + directory_.path().string() + "/book.bin].\nbook is disabled\n");
  EXPECT_EQ(book_bin_stream, nullptr);
  // The path is global and would otherwise keep naming this test's directory.
  std::snprintf(bookpath, PATH_SIZE, ".");
}

}  // namespace
}  // namespace tolvex::testing
