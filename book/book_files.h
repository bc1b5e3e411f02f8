// The book files: their handles, opening them at start-up with the version check, closing.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/book_hooks.h"

namespace tolvex {

// major << 16 | minor of the program version that writes a book.
constexpr std::int32_t BOOK_VERSION = (21 << 16) | 6;

extern std::FILE* book_bin_stream;      // "book.bin", read and written
extern std::FILE* books_bin_file;       // "books.bin"
extern std::FILE* active_books_stream;  // the books-format file in use
extern std::FILE* computer_book_file;   // "bookc.bin"
extern std::FILE* special_books_file;   // a special player's own books file

// Opens the three files from bookpath, printing what is missing, and refuses a "book.bin"
// older than 20.17.
void OpenBookFilesAtStartup();
// Accepts a version word of 20.17 or later.
bool BookVersionAccepted(std::int32_t version);
// BookVersionAccepted for the version of a "book.bin"; a refused one is reported.
bool MainBookVersionAccepted(std::FILE* book);
// The version word of a book: its last four bytes; 0 for a file too short to hold one.
std::int32_t ReadBookVersion(std::FILE* book);
// Closes stream once and clears every handle that refers to it.
void CloseBookStream(std::FILE* stream);
// A book whose index or cluster does not fit its size: says so and stops using it.
void DisableCorruptBook(std::FILE* stream);
// After book creation renamed the new file built to name: when name is the file that one of
// bookpath's books is read from ("book.bin", "books.bin", "bookc.bin"), that book alone
// reads built from then on; otherwise built is closed and every book stays as it was.
void AdoptCreatedBook(const char* name, std::FILE* built);
// Reopens each open book whose name in bookpath now names another file (another program
// renamed a new book into place), so that book moves and learning use the new file.
void ReopenReplacedBooks();
// A new game looks for replaced books at once and again before its first book probe.
void ReviewBooksAtNewGame();
void ReviewBooksBeforeFirstProbe();

}  // namespace tolvex
