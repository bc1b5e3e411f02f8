// The sorted runs of book creation: their fresh directory, writing one run, and the merge
// that reads them back in key order a buffer at a time.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "book/book_creation.h"

namespace tolvex {

// A directory of its own for the run files "sort.%d", removed with them afterwards.
class SortRunDirectory {
 public:
  SortRunDirectory();
  ~SortRunDirectory();
  SortRunDirectory(const SortRunDirectory&) = delete;
  SortRunDirectory& operator=(const SortRunDirectory&) = delete;
  bool Ready() const { return !path_.empty(); }
  std::string RunPath(int number) const;
  // Run files up to number exist and are removed with the directory.
  void NoteRun(int number) { highest_ = number > highest_ ? number : highest_; }

 private:
  std::filesystem::path path_;
  int highest_ = 0;
};

// Sorts the n records and writes them as run number; false when the run could not be
// written whole (the message is printed).
bool WriteBookSortFile(SortRunDirectory& directory, BookSortRecord* records, int n, int number);

// Reads runs 1..count back merged in ascending key order (lowest run first on equal keys).
class SortRunMerger {
 public:
  SortRunMerger(const SortRunDirectory& directory, int count);
  ~SortRunMerger();
  SortRunMerger(const SortRunMerger&) = delete;
  SortRunMerger& operator=(const SortRunMerger&) = delete;
  bool Ready() const { return ready_; }
  // The next record, or false at the end of every run.
  bool Next(BookSortRecord& record);
  // A run that could not be read back whole.
  bool Failed() const { return failed_; }

 private:
  struct RunReader {
    std::FILE* file = nullptr;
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
