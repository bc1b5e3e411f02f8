// Opening, checking and closing the book files; every handle that shares a stream is cleared
// with it, so no handle is ever left on a closed file.
#include "book/book_files.h"

#include <array>
#include <filesystem>
#include <string>

#include "book/book_records.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "common/input_file.h"
#include "common/print.h"

namespace tolvex {

// Keeps the shared handles to the book files in step. Two handles can name one stream, as
// books_bin_file and active_books_stream do after start-up, so streams are closed through
// CloseBookStream, which clears each handle in AllHandles that matches. SuspendBooks and
// ResumeBooks park two of the handles without closing them, and the parked ones are in that list
// too.
std::FILE* book_bin_stream = nullptr;
std::FILE* books_bin_file = nullptr;
std::FILE* active_books_stream = nullptr;
std::FILE* computer_book_file = nullptr;
std::FILE* special_books_file = nullptr;

namespace {

std::FILE* suspended_book = nullptr;
std::FILE* suspended_books = nullptr;

// A new handle variable has to be added here, or it would keep pointing at a stream closed through
// another handle.
std::array<std::FILE**, 7> AllHandles() {
  return {&book_bin_stream,    &books_bin_file, &active_books_stream, &computer_book_file,
          &special_books_file, &suspended_book, &suspended_books};
}

// Finds the name by comparing handles, so it works only while the stream is still open and
// registered.
const char* BookFileName(std::FILE* stream) {
  if (stream == book_bin_stream || stream == suspended_book) return "book.bin";
  if (stream == books_bin_file) return "books.bin";
  if (stream == computer_book_file) return "bookc.bin";
  return "books file";
}

// The books read from bookpath, each by its own handle.
struct BookpathBook {
  const char* file_name;
  std::FILE** handle;
};

std::array<BookpathBook, 3> BookpathBooks() {
  return {{{"book.bin", &book_bin_stream}, {"books.bin", &books_bin_file}, {"bookc.bin", &computer_book_file}}};
}

std::string BookpathName(const char* file_name) { return std::string(bookpath) + "/" + file_name; }

bool review_pending = true;  // the first book probe of the game has not looked yet

// Puts stream in the book's place, and in the place of the books file in use when the
// book was that one (a books file that was missing was the one in use).
void ReplaceBook(const BookpathBook& book, std::FILE* stream) {
  const bool in_use = book.handle != &book_bin_stream && active_books_stream == *book.handle &&
                      (*book.handle != nullptr || book.handle == &books_bin_file);
  CloseBookStream(*book.handle);
  *book.handle = stream;
  if (in_use) active_books_stream = stream;
}

// A replaced book opened as start-up opens it: the main book for writing when it may be;
// null when it cannot be opened at all.
std::FILE* OpenReplacement(const BookpathBook& book, const char* path) {
  if (book.handle != &book_bin_stream) return OpenRegularFile(path, "rb");
  std::FILE* stream = OpenRegularFile(path, "rb+");
  return stream != nullptr ? stream : OpenRegularFile(path, "rb");
}

}  // namespace

// Moves the file position to the end, so callers must seek before they read on.
std::int32_t ReadBookVersion(std::FILE* book) {
  unsigned char bytes[BOOK_VERSION_BYTES];
  if (std::fseek(book, -BOOK_VERSION_BYTES, SEEK_END) != 0 ||
      std::fread(bytes, 1, BOOK_VERSION_BYTES, book) != BOOK_VERSION_BYTES)
    return 0;
  return static_cast<std::int32_t>(DecodeLittleEndian32(bytes));
}

bool BookVersionAccepted(std::int32_t version) {
  // 20.17 is 20 * 65536 + 17 = 1310737 and passes; 20.16 fails and 21.0 passes. The 0 read from a
  // file that is too short fails as well.
  const int major = version >> 16;
  const int minor = version & 0xFFFF;
  return major > 20 || (major == 20 && minor >= 17);
}

bool MainBookVersionAccepted(std::FILE* book) {
  if (BookVersionAccepted(ReadBookVersion(book))) return true;
  EmitMessage(SHOW_ALWAYS, "\nERROR!  book.bin not made by version 20.17 or later\n");
  return false;
}

// The parameter is a copy, so it stays valid while the handles are cleared. Null does nothing,
// which lets callers pass handles that may already be cleared.
void CloseBookStream(std::FILE* stream) {
  if (stream == nullptr) return;
  std::fclose(stream);
  for (std::FILE** handle : AllHandles())
    if (*handle == stream) *handle = nullptr;
}

void DisableCorruptBook(std::FILE* stream) {
  // The message must come before the close, which clears the handles the name is found by.
  EmitMessage(SHOW_ALWAYS, "ERROR!  %s is corrupt or truncated, it is disabled.\n", BookFileName(stream));
  CloseBookStream(stream);
}

void OpenBookFilesAtStartup() {
  char name[PATH_SIZE + 16];
  std::snprintf(name, sizeof(name), "%s/book.bin", bookpath);
  book_bin_stream = OpenRegularFile(name, "rb+");
  if (book_bin_stream == nullptr) {
    book_bin_stream = OpenRegularFile(name, "rb");
    if (book_bin_stream != nullptr) {
      EmitMessage(SHOW_GENERAL, "unable to open book file [%s/book.bin] for \"write\".\n", bookpath);
      EmitMessage(SHOW_GENERAL, "learning is disabled\n");
    } else {
      EmitMessage(SHOW_GENERAL, "unable to open book file [%s/book.bin].\n", bookpath);
      EmitMessage(SHOW_GENERAL, "book is disabled\n");
    }
  }
  std::snprintf(name, sizeof(name), "%s/books.bin", bookpath);
  books_bin_file = OpenRegularFile(name, "rb");
  active_books_stream = books_bin_file;
  if (books_bin_file == nullptr) EmitMessage(SHOW_GENERAL, "unable to open book file [%s/books.bin].\n", bookpath);
  std::snprintf(name, sizeof(name), "%s/bookc.bin", bookpath);
  computer_book_file = OpenRegularFile(name, "rb");
  if (computer_book_file != nullptr)
    EmitMessage(SHOW_GENERAL, "found computer opening book file [%s/bookc.bin].\n", bookpath);
  if (book_bin_stream != nullptr && !MainBookVersionAccepted(book_bin_stream)) {
    CloseBookStream(book_bin_stream);
    CloseBookStream(active_books_stream);
    CloseBookStream(books_bin_file);
  }
}

void SuspendBooks() {
  suspended_book = book_bin_stream;
  suspended_books = active_books_stream;
  book_bin_stream = nullptr;
  active_books_stream = nullptr;
}

// Must follow a SuspendBooks call; without one, it would set both handles to null and lose the
// open streams.
void ResumeBooks() {
  book_bin_stream = suspended_book;
  active_books_stream = suspended_books;
  suspended_book = nullptr;
  suspended_books = nullptr;
}

void AdoptCreatedBook(const char* name, std::FILE* built) {
  for (const BookpathBook& book : BookpathBooks()) {
    std::error_code error;
    if (!std::filesystem::equivalent(name, BookpathName(book.file_name), error)) continue;
    ReplaceBook(book, built);
    return;
  }
  std::fclose(built);
}

void ReopenReplacedBooks() {
  for (const BookpathBook& book : BookpathBooks()) {
    const std::string path = BookpathName(book.file_name);
    if (!NameNowNamesAnotherFile(path.c_str(), *book.handle)) continue;
    std::FILE* fresh = OpenReplacement(book, path.c_str());
    // The old file stays when the new one cannot be read: it is the only book there is.
    if (fresh == nullptr) continue;
    if (book.handle == &book_bin_stream && !MainBookVersionAccepted(fresh)) {
      std::fclose(fresh);
      fresh = nullptr;
    }
    ReplaceBook(book, fresh);
  }
}

void ReviewBooksAtNewGame() {
  ReopenReplacedBooks();
  review_pending = true;
}

void ReviewBooksBeforeFirstProbe() {
  if (!review_pending) return;
  review_pending = false;
  ReopenReplacedBooks();
}

bool BookIsOpen() { return book_bin_stream != nullptr; }

void CloseBookFiles() {
  // A stream shared by two handles is closed once, since the second handle is already null when
  // the loop gets to it.
  for (std::FILE** handle : AllHandles()) CloseBookStream(*handle);
}

}  // namespace tolvex
