// Building a book file from a PGN collection: sorted runs of move records, merged into
// clusters.
#pragma once

#include <cstdint>

#include "common/smp_block.h"

namespace tolvex {

constexpr int BOOK_SORT_RECORDS = 4000000;
constexpr int BOOK_MERGE_RECORDS = 1000;
constexpr int BOOK_MAX_SORT_FILES = 99;
constexpr int BOOK_SORT_RECORD_BYTES = 10;

// Records per sorted run; tests make it small to reach several runs with little input.
extern int book_sort_run_records;

struct BookSortRecord {
  std::uint64_t book_key;
  std::uint8_t game_flags;    // annotation marks and the game's result bits
  std::uint8_t mover_weight;  // 128 for a white move, plus the move's "play" weight
};

// -1, 0 or 1 by book_key as unsigned numbers.
int CompareSortRecords(const BookSortRecord& a, const BookSortRecord& b);

// "<name> create <pgn> maxply [minplay] [win/lose%]".
void CreateBookFromPgn(char** words, int word_count, SmpBlock* root);

}  // namespace tolvex
