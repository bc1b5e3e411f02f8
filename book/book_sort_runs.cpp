// Sorted run files of book creation, written and merged byte by byte.
#include "book/book_sort_runs.h"

#include <algorithm>
#include <random>
#include <string>

#include "common/control_block.h"
#include "common/print.h"

namespace tolvex {

namespace {

constexpr int DIRECTORY_ATTEMPTS = 100;

// The key goes out lowest byte first, then the flags and the weight. Shifting keeps struct padding
// and the host's byte order out of the file: key 0x0102 starts with bytes 02 01 00.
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

// Compares instead of subtracting, since a 64-bit difference would not fit the int result. Flags
// and weight play no part.
int CompareSortRecords(const BookSortRecord& a, const BookSortRecord& b) {
  if (a.book_key < b.book_key) return -1;
  return a.book_key > b.book_key ? 1 : 0;
}

// Tries random names under the system's temporary directory. On failure path_ stays empty, which
// Ready() reports and the destructor takes as nothing to remove.
SortRunDirectory::SortRunDirectory() {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) return;
  std::random_device seed;
  for (int attempt = 0; attempt < DIRECTORY_ATTEMPTS; ++attempt) {
    const std::filesystem::path candidate = base / ("tolvex-sort-" + std::to_string(seed()));
    // A directory that already exists yields false, so only one made here is adopted and later
    // deleted.
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = candidate;
      return;
    }
  }
}

SortRunDirectory::~SortRunDirectory() {
  if (path_.empty()) return;
  std::error_code ignored;
  // The runs go first because remove() deletes a directory only when it is empty.
  for (int number = 1; number <= highest_; ++number) std::filesystem::remove(RunPath(number), ignored);
  std::filesystem::remove(path_, ignored);
}

std::string SortRunDirectory::RunPath(int number) const {
  char name[32];
  std::snprintf(name, sizeof(name), "sort.%d", number);
  return (path_ / name).string();
}

bool WriteBookSortFile(SortRunDirectory& directory, BookSortRecord* records, int n, int number) {
  std::sort(records, records + n,
            [](const BookSortRecord& a, const BookSortRecord& b) { return CompareSortRecords(a, b) < 0; });
  // Noted before the open, so that a run cut short by a failed write is removed too.
  directory.NoteRun(number);
  std::FILE* file = std::fopen(directory.RunPath(number).c_str(), "wb+");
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
  // fclose stands first so that it also runs after a failed write. It flushes the stream's buffer,
  // so a full disk may show only here.
  written = std::fclose(file) == 0 && written;
  if (!written) EmitMessage(SHOW_ALWAYS, "ERROR!  write failed, disk probably full.\n");
  return written;
}

// Holds all runs open at once and loads a first buffer from each, so that Next can compare their
// heads right away. When one cannot be opened, ready_ stays false and the readers after it keep
// null files, which the destructor skips.
SortRunMerger::SortRunMerger(const SortRunDirectory& directory, int count) {
  readers_.resize(static_cast<std::size_t>(count));
  for (int number = 1; number <= count; ++number) {
    RunReader& reader = readers_[static_cast<std::size_t>(number - 1)];
    reader.file = std::fopen(directory.RunPath(number).c_str(), "rb");
    if (reader.file == nullptr) {
      WriteDirect("unable to open sort.%d file, may be too many files open.\n", number);
      return;
    }
    reader.buffer.resize(BOOK_MERGE_RECORDS);
    Refill(reader);
  }
  ready_ = true;
}

SortRunMerger::~SortRunMerger() {
  for (RunReader& reader : readers_)
    if (reader.file != nullptr) std::fclose(reader.file);
}

void SortRunMerger::Refill(RunReader& reader) {
  unsigned char bytes[BOOK_MERGE_RECORDS * BOOK_SORT_RECORD_BYTES];
  const std::size_t read = std::fread(bytes, BOOK_SORT_RECORD_BYTES, BOOK_MERGE_RECORDS, reader.file);
  // A short read is normal at the end of a run; ferror tells a read error from it. Next goes on
  // with what was read, so Failed() has to be asked once Next returns false.
  if (read < BOOK_MERGE_RECORDS && std::ferror(reader.file)) failed_ = true;
  for (std::size_t i = 0; i < read; ++i) reader.buffer[i] = DecodeSortRecord(bytes + i * BOOK_SORT_RECORD_BYTES);
  reader.remaining = static_cast<int>(read);
  reader.next = 0;
}

bool SortRunMerger::Next(BookSortRecord& record) {
  RunReader* smallest = nullptr;
  for (RunReader& reader : readers_) {
    if (reader.remaining <= 0) continue;
    // The strict comparison leaves a tie with the earlier run: heads 5, 3, 3 give the record of
    // run 2.
    if (smallest == nullptr || CompareSortRecords(reader.buffer[static_cast<std::size_t>(reader.next)],
                                                  smallest->buffer[static_cast<std::size_t>(smallest->next)]) < 0)
      smallest = &reader;
  }
  if (smallest == nullptr) return false;
  record = smallest->buffer[static_cast<std::size_t>(smallest->next++)];
  // Refilled as soon as it empties, so a reader with nothing remaining has no more to give.
  if (--smallest->remaining == 0) Refill(*smallest);
  return true;
}

}  // namespace tolvex
