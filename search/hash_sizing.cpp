/*
 * Turns size words into byte counts and byte counts into power-of-two tables, then swaps the new
 * table into the globals that describe it. Both table kinds go through ResizeTable, with their
 * limits, messages and functions supplied by a TableKind. The old table is freed during the swap,
 * so no other thread may be using it then.
 */
#include "search/hash_sizing.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "common/control_block.h"
#include "common/format.h"
#include "common/print.h"
#include "eval/pawn_hash_table.h"
#include "search/transposition_table.h"

namespace tolvex {

namespace {

constexpr std::int64_t ENTRY_BYTES = 48;
constexpr int MAX_INDEX_BITS = 31;
constexpr std::int64_t SIZE_CEILING = (std::int64_t{1} << 40);

// Largest i (at most 31) with 2^i entries of 48 bytes fitting in bytes.
int IndexBitsFor(std::int64_t bytes) {
  // 49152 bytes hold 1024 entries, giving 10 bits; 1000 entries would give 9, since 1024 do not
  // fit.
  const std::int64_t entries = bytes / ENTRY_BYTES;
  int bits = 0;
  while (bits < MAX_INDEX_BITS && (std::int64_t{2} << bits) <= entries) ++bits;
  return bits;
}

// The largest table the index reaches: 2^31 entries of 48 bytes (96G).
constexpr std::int64_t MAX_TABLE_BYTES = (std::int64_t{1} << MAX_INDEX_BITS) * ENTRY_BYTES;


template <typename Entry>
Entry* AllocateEntries(std::uint64_t count) {
  return static_cast<Entry*>(std::calloc(count, sizeof(Entry)));
}

// Takes ownership of table, which must come from calloc because the next swap frees it. The count,
// mask and bits are set together: with 16 bits the count is 65536 and the mask 65535.
void InstallHashTable(HashBucket* table, int bits) {
  std::free(hash_memory);
  hash_memory = table;
  hash_index_bits = bits;
  hash_bucket_count = std::uint32_t{1} << bits;
  hash_index_mask = hash_bucket_count - 1;
  hash_memory_bytes = std::uint64_t{hash_bucket_count} * ENTRY_BYTES + 15;
}

void InstallPawnTable(PawnHashRecord* table, int bits) {
  std::free(pawn_hash_memory);
  pawn_hash_memory = table;
  pawn_index_bits = bits;
  pawn_record_count = std::uint32_t{1} << bits;
  pawn_index_mask = pawn_record_count - 1;
  pawn_hash_memory_bytes = std::uint64_t{pawn_record_count} * ENTRY_BYTES + 15;
}

// What differs between resizing the transposition table and the pawn table.
template <typename Entry>
struct TableKind {
  std::int64_t minimum_bytes;
  const char* too_small;
  const char* too_large;  // above MAX_TABLE_BYTES
  void (*install)(Entry*, int);
  void (*clear)();
  void (*report)();
};

// The new table is allocated while the old one still exists, so a refusal leaves the old one in
// use, but both need memory for a moment.
template <typename Entry>
void ResizeTable(std::int64_t bytes, const TableKind<Entry>& kind) {
  if (bytes < kind.minimum_bytes || bytes > MAX_TABLE_BYTES) {
    EmitMessage(SHOW_ALWAYS, "%s", bytes < kind.minimum_bytes ? kind.too_small : kind.too_large);
    return;
  }
  const int bits = IndexBitsFor(bytes);
  Entry* table = AllocateEntries<Entry>(std::uint64_t{1} << bits);
  if (table == nullptr) {
    EmitMessage(SHOW_ALWAYS, "malloc() failed, not enough memory.\n");
  } else {
    kind.install(table, bits);
    // The clear function is passed no table, so the new one has to be installed first.
    kind.clear();
  }
  kind.report();
}

}  // namespace

// "64M" gives 67108864, and a word holding both letters is multiplied by both, so "2KM" gives
// 2147483648.
std::int64_t ParseSizeWord(const char* word) {
  if (word == nullptr || !std::isdigit(static_cast<unsigned char>(word[0]))) return -1;
  std::int64_t value = 0;
  for (const char* p = word; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
    value = value * 10 + (*p - '0');
    // Capping at 2^40 + 1 after each digit keeps the next multiplication by ten within 64 bits.
    if (value > SIZE_CEILING) value = SIZE_CEILING + 1;
  }
  if (std::strpbrk(word, "Kk") != nullptr) value *= 1024;
  // Capped again before the M factor: 2^40 + 1 times 2^20 still fits, while a value already raised
  // by K might not.
  if (value > SIZE_CEILING) value = SIZE_CEILING + 1;
  if (std::strpbrk(word, "Mm") != nullptr) value *= 1048576;
  if (value > SIZE_CEILING || value < 0) value = SIZE_CEILING + 1;
  return value;
}

// The word must not be null. One without a leading digit passes, as there is no number whose
// suffix could be misread.
bool SizeSuffixKnown(const char* word) {
  if (!std::isdigit(static_cast<unsigned char>(word[0]))) return true;
  const char* rest = word;
  while (std::isdigit(static_cast<unsigned char>(*rest))) ++rest;
  return *rest == 0 || std::strpbrk(word, "KkMm") != nullptr;
}

void ReportHashTableSize() {
  // Counts the entries alone, without the 15 bytes that hash_memory_bytes adds.
  EmitMessage(SHOW_GENERAL, "hash table memory = %s bytes.\n",
              FormatMemorySize(std::uint64_t{hash_bucket_count} * ENTRY_BYTES, 1));
}

void ReportPawnHashTableSize() {
  EmitMessage(SHOW_GENERAL, "pawn hash table memory = %s bytes.\n",
              FormatMemorySize(std::uint64_t{pawn_record_count} * ENTRY_BYTES, 1));
}

void ResizeHashTable(std::int64_t bytes) {
  static constexpr TableKind<HashBucket> kind = {
      49152, "ERROR.  Minimum hash table size is 48K bytes.\n", "ERROR.  Maximum hash table size is 96G bytes.\n",
      InstallHashTable, [] { StripHashScores(1); }, ReportHashTableSize};
  ResizeTable(bytes, kind);
}

void ResizePawnHashTable(std::int64_t bytes) {
  // At the 16K minimum 341 records would fit, so the table gets 256.
  static constexpr TableKind<PawnHashRecord> kind = {
      16384, "ERROR.  Minimum pawn hash table size is 16K bytes.\n",
      "ERROR.  Maximum pawn hash table size is 96G bytes.\n", InstallPawnTable, ResetPawnHashRecords,
      ReportPawnHashTableSize};
  ResizeTable(bytes, kind);
}

void AllocateHashTablesAtStartup() {
  HashBucket* table = AllocateEntries<HashBucket>(std::uint64_t{1} << 16);
  PawnHashRecord* pawns = AllocateEntries<PawnHashRecord>(std::uint64_t{1} << 15);
  // Both allocations are checked before either is installed, so the globals never describe just
  // one of the two tables.
  if (table == nullptr || pawns == nullptr) {
    EmitMessage(SHOW_ALWAYS, "malloc() failed, not enough memory.\n");
    std::exit(1);
  }
  InstallHashTable(table, 16);
  InstallPawnTable(pawns, 15);
  WipeHashTables();
}

}  // namespace tolvex
