// The sorted runs of book creation: their files, writing one run, and the merge that reads
// them back in key order a buffer at a time.
#pragma once

#include <cstdio>
#include <memory>
#include <vector>

#include "book/book_creation.h"

namespace tolvex {

// The run files of one creation: files without names in the temporary folder, so that no
// run is left behind however the creation or the program ends.
class SortRunFiles {
 public:
  SortRunFiles() = default;
  ~SortRunFiles();
  SortRunFiles(const SortRunFiles&) = delete;
  SortRunFiles& operator=(const SortRunFiles&) = delete;
  // A new empty run, the next number; null when none can be made.
  std::FILE* AddRun();
  // Run number (from 1), or null when there is no such run.
  std::FILE* Run(int number) const;

 private:
  std::vector<std::FILE*> runs_;
};

// Sorts the n records and writes them as a new run; false when the run could not be
// written whole (the message is printed).
bool WriteBookSortFile(SortRunFiles& runs, BookSortRecord* records, int n);

// Reads runs 1..count back merged in ascending key order (lowest run first on equal keys).
class SortRunMerger {
 public:
  SortRunMerger(const SortRunFiles& runs, int count);
  SortRunMerger(const SortRunMerger&) = delete;
  SortRunMerger& operator=(const SortRunMerger&) = delete;
  bool Ready() const { return ready_; }
  // The next record, or false at the end of every run.
  bool Next(BookSortRecord& record);
  // A run that could not be read back whole.
  bool Failed() const { return failed_; }

 private:
  struct RunReader {
    std::FILE* file = nullptr;  // the run's own, not closed here
    std::vector<BookSortRecord> buffer;
    int remaining = 0;
    int next = 0;
  };
  void Refill(RunReader& reader);
  std::vector<RunReader> readers_;
  bool ready_ = false;
  bool failed_ = false;
};

}  // namespace tolvex
