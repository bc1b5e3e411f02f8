// Sorted run files of book creation, written and merged byte by byte.
#include "book/book_sort_runs.h"

#include <algorithm>
#include <string>

#include "common/control_block.h"
#include "common/print.h"
#include "common/scratch_file.h"

namespace tolvex {

namespace {

// Packs a record into ten bytes, the key lowest byte first, by shifts, so the layout depends on
// neither the machine's byte order nor struct padding. Key 0x0102 starts 02 01 00.
void EncodeSortRecord(const BookSortRecord& record, unsigned char* bytes) {
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(record.book_key >> (8 * i));
  bytes[8] = record.game_flags;
  bytes[9] = record.mover_weight;
}

BookSortRecord DecodeSortRecord(const unsigned char* bytes) {
  BookSortRecord record{0, bytes[8], bytes[9]};
  for (int i = 7; i >= 0; --i) record.book_key = (record.book_key << 8) | bytes[i];
  return record;
}

}  // namespace

// Compares instead of subtracting, since a 64-bit key difference does not fit an int; flags and
// weight play no part.
int CompareSortRecords(const BookSortRecord& a, const BookSortRecord& b) {
  if (a.book_key < b.book_key) return -1;
  return a.book_key > b.book_key ? 1 : 0;
}

// A SortRunMerger borrows these streams, so it must not read once this object is gone.
SortRunFiles::~SortRunFiles() {
  for (std::FILE* run : runs_) std::fclose(run);
}

std::FILE* SortRunFiles::AddRun() {
  std::FILE* run = CreateScratchFile();
  if (run != nullptr) runs_.push_back(run);
  return run;
}

std::FILE* SortRunFiles::Run(int number) const {
  if (number < 1 || number > static_cast<int>(runs_.size())) return nullptr;
  return runs_[static_cast<std::size_t>(number - 1)];
}

// Reorders the caller's array in place. An n of 0 still adds an empty run, which the merge skips
// as used up.
bool WriteBookSortFile(SortRunFiles& runs, BookSortRecord* records, int n) {
  std::sort(records, records + n,
            [](const BookSortRecord& a, const BookSortRecord& b) { return CompareSortRecords(a, b) < 0; });
  std::FILE* file = runs.AddRun();
  if (file == nullptr) {
    WriteDirect("ERROR.  unable to open sort output file\n");
    return false;
  }
  unsigned char bytes[BOOK_MERGE_RECORDS * BOOK_SORT_RECORD_BYTES];
  bool written = true;
  for (int done = 0; done < n && written;) {
    const int part = std::min(n - done, BOOK_MERGE_RECORDS);
    for (int i = 0; i < part; ++i) EncodeSortRecord(records[done + i], bytes + i * BOOK_SORT_RECORD_BYTES);
    const std::size_t size = static_cast<std::size_t>(part) * BOOK_SORT_RECORD_BYTES;
    written = std::fwrite(bytes, 1, size, file) == size;
    done += part;
  }
  // The flush stands first so that it runs even after a failed write; it brings out errors on
  // bytes still held in the stream's buffer.
  written = std::fflush(file) == 0 && written;
  if (!written) EmitMessage(SHOW_ALWAYS, "ERROR!  write failed, disk probably full.\n");
  return written;
}

SortRunMerger::SortRunMerger(const SortRunFiles& runs, int count) {
  readers_.resize(static_cast<std::size_t>(count));
  for (int number = 1; number <= count; ++number) {
    RunReader& reader = readers_[static_cast<std::size_t>(number - 1)];
    reader.file = runs.Run(number);
    // The stream stands at the end of what was written, so the seek must come before the first
    // read. A failure here leaves ready_ false.
    if (reader.file == nullptr || std::fseek(reader.file, 0, SEEK_SET) != 0) {
      WriteDirect("unable to open sort.%d file, may be too many files open.\n", number);
      return;
    }
    reader.buffer.resize(BOOK_MERGE_RECORDS);
    Refill(reader);
  }
  ready_ = true;
}

void SortRunMerger::Refill(RunReader& reader) {
  unsigned char bytes[BOOK_MERGE_RECORDS * BOOK_SORT_RECORD_BYTES];
  const std::size_t read = std::fread(bytes, BOOK_SORT_RECORD_BYTES, BOOK_MERGE_RECORDS, reader.file);
  // A short read is the end or an error, and Next treats both as the end of the run; only Failed()
  // tells a cut-off merge from a complete one.
  if (read < BOOK_MERGE_RECORDS && std::ferror(reader.file)) failed_ = true;
  for (std::size_t i = 0; i < read; ++i) reader.buffer[i] = DecodeSortRecord(bytes + i * BOOK_SORT_RECORD_BYTES);
  reader.remaining = static_cast<int>(read);
  reader.next = 0;
}

bool SortRunMerger::Next(BookSortRecord& record) {
  RunReader* smallest = nullptr;
  for (RunReader& reader : readers_) {
    if (reader.remaining <= 0) continue;
    // The strict comparison keeps the earlier run on equal keys: with heads 5, 3 and 3, run 2
    // supplies the record.
    if (smallest == nullptr || CompareSortRecords(reader.buffer[static_cast<std::size_t>(reader.next)],
                                                  smallest->buffer[static_cast<std::size_t>(smallest->next)]) < 0)
      smallest = &reader;
  }
  if (smallest == nullptr) return false;
  record = smallest->buffer[static_cast<std::size_t>(smallest->next++)];
  // Refilling at once means that remaining is 0 only for a run with nothing left to give; the
  // record was copied out before its buffer is overwritten.
  if (--smallest->remaining == 0) Refill(*smallest);
  return true;
}

}  // namespace tolvex
