// The book file layout: the 16-byte records, their clusters and the index, read with checks.
#pragma once

#include <cstdint>
#include <cstdio>

namespace tolvex {

constexpr int BOOK_INDEX_SLOTS = 32768;
constexpr long BOOK_INDEX_BYTES = BOOK_INDEX_SLOTS * 4L;
constexpr int BOOK_RECORD_BYTES = 16;
constexpr int BOOK_COUNT_BYTES = 4;
constexpr int BOOK_VERSION_BYTES = 4;
constexpr int BOOK_CLUSTER_CAPACITY = 8000;
constexpr int BOOK_SLOT_SHIFT = 49;
constexpr int BOOK_FLAGS_SHIFT = 24;
constexpr std::uint32_t BOOK_PLAY_COUNT_MASK = 0xFFFFFF;

// status_flags bits.
constexpr int BOOK_MARK_BLUNDER = 0x01;
constexpr int BOOK_MARK_MISTAKE = 0x02;
constexpr int BOOK_MARK_EQUAL = 0x04;
constexpr int BOOK_MARK_GOOD = 0x08;
constexpr int BOOK_MARK_BRILLIANT = 0x10;
constexpr int BOOK_WON_BY_BLACK = 0x20;
constexpr int BOOK_DRAWN = 0x40;
constexpr int BOOK_WON_BY_WHITE = 0x80;
constexpr int BOOK_MARKS_GOOD = BOOK_MARK_GOOD | BOOK_MARK_BRILLIANT;
constexpr int BOOK_MARKS_BAD = BOOK_MARK_BLUNDER | BOOK_MARK_MISTAKE;
constexpr int BOOK_RESULT_FLAGS = BOOK_WON_BY_BLACK | BOOK_DRAWN | BOOK_WON_BY_WHITE;

struct BookRecord {
  std::uint64_t book_key;
  std::uint32_t book_status;  // play_count in bits 0-23, status_flags in 24-31
  float learned_score;        // pawns, white's point of view
};

constexpr int PlayCount(const BookRecord& record) {
  return static_cast<int>(record.book_status & BOOK_PLAY_COUNT_MASK);
}
constexpr int StatusFlags(const BookRecord& record) { return static_cast<int>(record.book_status >> BOOK_FLAGS_SHIFT); }
constexpr int BookSlot(std::uint64_t key) { return static_cast<int>(key >> BOOK_SLOT_SHIFT); }

// The key of the move by side (1 white) from the position keyed key_before to key_after: the
// position's top 16 bits keep every move of one position in one cluster.
std::uint64_t ComposeBookKey(std::uint64_t key_before, std::uint64_t key_after, int side);

// The cluster last read by a probe (and the room the book move choice appends to).
extern BookRecord book_cluster_buffer[BOOK_CLUSTER_CAPACITY];

void EncodeBookRecord(const BookRecord& record, unsigned char* bytes);
BookRecord DecodeBookRecord(const unsigned char* bytes);
void EncodeLittleEndian32(std::uint32_t value, unsigned char* bytes);
std::uint32_t DecodeLittleEndian32(const unsigned char* bytes);

// Reads n records at the stream's position; false when fewer could be read.
bool ReadBookRecords(std::FILE* stream, int n, BookRecord* buffer);
// Writes n records at the current position of book_bin_stream; false on a short write.
bool WriteBookRecords(int n, const BookRecord* buffer);

enum class ClusterProbe { kFound, kAbsent, kCorrupt };

struct BookCluster {
  std::int32_t offset = 0;  // file offset of the record count; 0 when absent
  int count = 0;
};

// Reads the cluster of the position keyed position_key into book_cluster_buffer. Every offset
// and count is checked against the file's size first: a value that cannot belong to a
// well-formed book gives kCorrupt and reads nothing into the buffer.
ClusterProbe ProbeBookCluster(std::FILE* stream, std::uint64_t position_key, BookCluster& cluster);
// The same for a cluster whose offset is known (learning, clearing the learned values).
ClusterProbe ReadBookClusterAt(std::FILE* stream, std::int32_t offset, BookCluster& cluster);
// Reads the index offset of one slot; false on a short read.
bool ReadBookIndexEntry(std::FILE* stream, int slot, std::int32_t& offset);

// Index of the first record of the buffer with key, or -1.
int FindBookRecord(const BookRecord* records, int count, std::uint64_t key);

}  // namespace tolvex
