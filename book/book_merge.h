// The merging stage of book creation: the sorted runs folded into clusters of a book file.
#pragma once

#include <cstdio>

#include "book/book_sort_runs.h"

namespace tolvex {

enum class BookKind { kPlayCounts, kPlayWeights };

struct MergeFilters {
  int minplay = 0;
  double win_lose_fraction = 0;
};

struct MergeCounts {
  int discarded_minplay = 0;
  int discarded_win_lose = 0;
  int unique_positions = 0;
  int longest_cluster = 0;
  int clamped_counts = 0;
};

// Writes the whole book (index, clusters, version word) into output; false on a failed
// read or write (its message printed).
bool MergeRunsIntoBook(SortRunMerger& merger, std::FILE* output, BookKind kind, const MergeFilters& filters,
                       std::int32_t version, MergeCounts& counts);

}  // namespace tolvex
