#include "book/book_files.h"

#include "common/control_block.h"
#include "common/game_state.h"
#include "common/print.h"

namespace tolvex {

std::FILE* book_bin_stream = nullptr;
std::FILE* books_bin_file = nullptr;
std::FILE* active_books_stream = nullptr;
std::FILE* computer_book_file = nullptr;

namespace {

// The version word is the last four bytes, least significant first; a file too short to
// hold one counts as version 0.
std::int32_t ReadBookVersion(std::FILE* book) {
  unsigned char bytes[4];
  if (std::fseek(book, -4, SEEK_END) != 0 || std::fread(bytes, 1, 4, book) != 4) return 0;
  const std::uint32_t word = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                             (static_cast<std::uint32_t>(bytes[3]) << 24);
  return static_cast<std::int32_t>(word);
}

void CloseStream(std::FILE*& stream) {
  if (stream != nullptr) std::fclose(stream);
  stream = nullptr;
}

void CloseMainBooks() {
  if (active_books_stream == books_bin_file) active_books_stream = nullptr;
  CloseStream(book_bin_stream);
  CloseStream(books_bin_file);
  CloseStream(active_books_stream);
}

}  // namespace

bool BookVersionAccepted(std::int32_t version) {
  const int major = version >> 16;
  const int minor = version & 0xFFFF;
  return major > 20 || (major == 20 && minor >= 17);
}

void OpenBookFilesAtStartup() {
  char name[PATH_SIZE + 16];
  std::snprintf(name, sizeof(name), "%s/book.bin", bookpath);
  book_bin_stream = std::fopen(name, "rb+");
  if (book_bin_stream == nullptr) {
    book_bin_stream = std::fopen(name, "rb");
    if (book_bin_stream != nullptr) {
      EmitMessage(SHOW_GENERAL, "unable to open book file [%s/book.bin] for \"write\".\n", bookpath);
      EmitMessage(SHOW_GENERAL, "learning is disabled\n");
    } else {
      EmitMessage(SHOW_GENERAL, "unable to open book file [%s/book.bin].\n", bookpath);
      EmitMessage(SHOW_GENERAL, "book is disabled\n");
    }
  }
  std::snprintf(name, sizeof(name), "%s/books.bin", bookpath);
  books_bin_file = std::fopen(name, "rb");
  active_books_stream = books_bin_file;
  if (books_bin_file == nullptr)
    EmitMessage(SHOW_GENERAL, "unable to open book file [%s/books.bin].\n", bookpath);
  std::snprintf(name, sizeof(name), "%s/bookc.bin", bookpath);
  computer_book_file = std::fopen(name, "rb");
  if (computer_book_file != nullptr)
    EmitMessage(SHOW_GENERAL, "found computer opening book file [%s/bookc.bin].\n", bookpath);
  if (book_bin_stream != nullptr && !BookVersionAccepted(ReadBookVersion(book_bin_stream))) {
    EmitMessage(SHOW_ALWAYS, "\nERROR!  book.bin not made by version 20.17 or later\n");
    CloseMainBooks();
  }
}

namespace {
std::FILE* suspended_book = nullptr;
std::FILE* suspended_books = nullptr;
}  // namespace

void SuspendBooks() {
  suspended_book = book_bin_stream;
  suspended_books = active_books_stream;
  book_bin_stream = nullptr;
  active_books_stream = nullptr;
}

void ResumeBooks() {
  book_bin_stream = suspended_book;
  active_books_stream = suspended_books;
  suspended_book = nullptr;
  suspended_books = nullptr;
}

bool BookIsOpen() { return book_bin_stream != nullptr; }

void CloseBookFiles() {
  if (computer_book_file == active_books_stream || computer_book_file == books_bin_file)
    computer_book_file = nullptr;
  CloseMainBooks();
  CloseStream(computer_book_file);
}

}  // namespace tolvex
