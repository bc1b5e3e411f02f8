// Folding the merged move records into one book record per key, cluster by cluster.
#include "book/book_merge.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "book/book_records.h"
#include "common/control_block.h"
#include "common/print.h"

namespace tolvex {

namespace {

// Writes a book as an index, then one cluster per slot, each a count followed by its records, and
// last the version word. MergeRunsIntoBook draws records from the merger and passes them to a
// BookWriter, which folds equal keys in current_ and finishes a key when the next one arrives.
// This works only if equal keys, and keys of the same slot, arrive next to each other. Counts and
// index entries are known late, so they are filled in by seeking back.
constexpr int PROGRESS_RECORDS = 100000;
constexpr int PROGRESS_LINE_RECORDS = 6000000;
constexpr std::uint8_t WHITE_MOVER = 0x80;
constexpr std::uint8_t PLAY_WEIGHT_BITS = 0x7F;

// One key's records folded together.
struct FoldedMove {
  std::uint64_t key = 0;
  std::uint64_t count = 0;
  std::uint32_t status = 0;
  int wins = 0;
  int losses = 0;
};

class BookWriter {
 public:
  BookWriter(std::FILE* output, BookKind kind, const MergeFilters& filters, MergeCounts& counts)
      : output_(output), kind_(kind), filters_(filters), counts_(counts) {
    // Slots that get no cluster keep -1, which readers take as empty.
    index_.fill(-1);
  }

  void Start(const BookSortRecord& first) {
    // The first cluster starts behind the space for the index, which End fills in.
    StartCluster(first, BOOK_INDEX_BYTES);
    Take(first);
  }

  void Add(const BookSortRecord& record) {
    if (record.book_key == current_.key) {
      Fold(record);
      return;
    }
    Finish();
    // A slot that came back later would get a second cluster, and its index entry would lose the
    // first.
    if (BookSlot(record.book_key) != slot_) {
      CloseCluster();
      // CloseCluster leaves the stream at the end of the file, so ftell gives the place of the new
      // cluster.
      StartCluster(record, std::ftell(output_));
    }
    Take(record);
  }

  // Must be called once, after the last Add: the last key and its cluster are still open until
  // then. It also returns false if an earlier write failed.
  bool End(std::int32_t version) {
    Finish();
    CloseCluster();
    unsigned char bytes[BOOK_INDEX_BYTES];
    for (int slot = 0; slot < BOOK_INDEX_SLOTS; ++slot)
      EncodeLittleEndian32(static_cast<std::uint32_t>(index_[static_cast<std::size_t>(slot)]), bytes + 4 * slot);
    Seek(0, SEEK_SET);
    Write(bytes, sizeof(bytes));
    Seek(0, SEEK_END);
    EncodeLittleEndian32(static_cast<std::uint32_t>(version), bytes);
    Write(bytes, BOOK_VERSION_BYTES);
    ok_ = std::fflush(output_) == 0 && ok_;
    return ok_;
  }

  bool Ok() const { return ok_; }

 private:
  // After the first failure Write and Seek do nothing, so callers need not check each step and End
  // can still be called.
  void Write(const unsigned char* bytes, std::size_t size) {
    if (ok_ && std::fwrite(bytes, 1, size, output_) != size) ok_ = false;
  }
  void Seek(long offset, int whence) {
    if (ok_ && std::fseek(output_, offset, whence) != 0) ok_ = false;
  }

  void StartCluster(const BookSortRecord& record, long offset) {
    slot_ = BookSlot(record.book_key);
    cluster_start_ = offset;
    cluster_count_ = 0;
    index_[static_cast<std::size_t>(slot_)] = static_cast<std::int32_t>(offset);
    Seek(offset, SEEK_SET);
    // Holds the place of the count until CloseCluster knows it.
    const unsigned char placeholder[BOOK_COUNT_BYTES] = {};
    Write(placeholder, BOOK_COUNT_BYTES);
  }

  void CloseCluster() {
    unsigned char bytes[BOOK_COUNT_BYTES];
    EncodeLittleEndian32(static_cast<std::uint32_t>(cluster_count_), bytes);
    Seek(cluster_start_, SEEK_SET);
    Write(bytes, BOOK_COUNT_BYTES);
    Seek(0, SEEK_END);
  }

  void Take(const BookSortRecord& record) {
    current_ = {record.book_key, 0, 0, 0, 0};
    Fold(record);
  }

  // Flags and play weights of all games are joined by OR, not added: weights 5 and 2 give 7. Wins
  // and losses are seen from the side that made the move, and a record with both win bits adds one
  // to each.
  void Fold(const BookSortRecord& record) {
    current_.count += 1;
    current_.status |= static_cast<std::uint32_t>(record.game_flags) << BOOK_FLAGS_SHIFT;
    if (kind_ == BookKind::kPlayWeights) current_.status |= record.mover_weight & PLAY_WEIGHT_BITS;
    const bool white = (record.mover_weight & WHITE_MOVER) != 0;
    const int won = white ? BOOK_WON_BY_WHITE : BOOK_WON_BY_BLACK;
    const int lost = white ? BOOK_WON_BY_BLACK : BOOK_WON_BY_WHITE;
    current_.wins += (record.game_flags & won) ? 1 : 0;
    current_.losses += (record.game_flags & lost) ? 1 : 0;
  }

  // Decides whether the folded key enters the book. With a fraction of 0.5, 4 losses need at least
  // 2 wins. A dropped key does not raise the cluster's count, so a cluster can end up with a count
  // of 0.
  void Finish() {
    if (current_.count < static_cast<std::uint64_t>(filters_.minplay)) {
      counts_.discarded_minplay += 1;
      return;
    }
    if (current_.losses * filters_.win_lose_fraction > current_.wins) {
      counts_.discarded_win_lose += 1;
      return;
    }
    counts_.unique_positions += 1;
    cluster_count_ += 1;
    counts_.longest_cluster = std::max(counts_.longest_cluster, cluster_count_);
    std::uint32_t status = current_.status;
    if (kind_ == BookKind::kPlayCounts) {
      if (current_.count > BOOK_PLAY_COUNT_MASK) counts_.clamped_counts += 1;
      // Play counts are capped at the mask, and the capped keys are counted for the final report.
      status += static_cast<std::uint32_t>(std::min<std::uint64_t>(current_.count, BOOK_PLAY_COUNT_MASK));
    }
    unsigned char bytes[BOOK_RECORD_BYTES];
    EncodeBookRecord({current_.key, status, 0.0f}, bytes);
    Write(bytes, BOOK_RECORD_BYTES);
  }

  std::FILE* output_;
  BookKind kind_;
  MergeFilters filters_;
  MergeCounts& counts_;
  std::array<std::int32_t, BOOK_INDEX_SLOTS> index_;
  FoldedMove current_;
  int slot_ = -1;
  long cluster_start_ = 0;
  int cluster_count_ = 0;
  bool ok_ = true;
};

void ShowMergeProgress(long long taken) {
  if (taken % PROGRESS_RECORDS != 0) return;
  WriteDirect(".");
  if (taken % PROGRESS_LINE_RECORDS == 0) WriteDirect(" (%lldk)\n", taken / 1000);
}

}  // namespace

bool MergeRunsIntoBook(SortRunMerger& merger, std::FILE* output, BookKind kind, const MergeFilters& filters,
                       std::int32_t version, MergeCounts& counts) {
  BookSortRecord record{};
  // A merge without a single record fails before anything is written.
  if (!merger.Next(record)) return false;
  auto writer = std::make_unique<BookWriter>(output, kind, filters, counts);
  writer->Start(record);
  long long taken = 1;
  while (writer->Ok() && merger.Next(record)) {
    writer->Add(record);
    ShowMergeProgress(++taken);
  }
  const bool written = writer->End(version);
  if (!written) EmitMessage(SHOW_ALWAYS, "ERROR!  write failed, disk probably full.\n");
  // Next returns false both at the end and on a read error, so Failed has to be asked before the
  // book counts as whole.
  if (merger.Failed()) EmitMessage(SHOW_ALWAYS, "ERROR!  a sort file could not be read back.\n");
  return written && !merger.Failed();
}

}  // namespace tolvex
