// The book files: their handles, and opening them at start-up with the version check.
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

// Opens the three files from bookpath, printing what is missing, and refuses a "book.bin"
// older than 20.17.
void OpenBookFilesAtStartup();
// Accepts a version word of 20.17 or later.
bool BookVersionAccepted(std::int32_t version);

}  // namespace tolvex
