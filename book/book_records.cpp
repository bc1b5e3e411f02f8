// Encoding and decoding of book records byte by byte, and the checked cluster reads.
#include "book/book_records.h"

#include <bit>
#include <cstring>

#include "board/hash_keys.h"
#include "book/book_files.h"

namespace tolvex {

// Converts book records to and from their little-endian bytes and reads clusters with bounds
// checks. A probe goes from the position key to an index slot, from there to a file offset, and
// then to a record count and the records, which land in the shared book_cluster_buffer. The next
// successful probe replaces them, so callers must copy what they want to keep. The file calls
// share each stream's position, so a seek has to come before each read.
BookRecord book_cluster_buffer[BOOK_CLUSTER_CAPACITY];

namespace {

constexpr std::uint64_t LOW_48_BITS = 0x0000FFFFFFFFFFFFull;
constexpr int BYTE_BITS = 8;

void EncodeLittleEndian64(std::uint64_t value, unsigned char* bytes) {
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (BYTE_BITS * i));
}

std::uint64_t DecodeLittleEndian64(const unsigned char* bytes) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << BYTE_BITS) | bytes[i];
  return value;
}

// Leaves the stream at its end, so callers must seek before they read. A failure gives -1, which
// the size checks below treat as a corrupt file.
long StreamSize(std::FILE* stream) {
  if (std::fseek(stream, 0, SEEK_END) != 0) return -1;
  return std::ftell(stream);
}

// Records per read or write call: the record buffer of one cluster.
constexpr int RECORDS_PER_CALL = BOOK_CLUSTER_CAPACITY;

}  // namespace

// Takes the low 48 bits from the position after the move and the top 16 from the one before, so
// the moves of one position share their top bits.
std::uint64_t ComposeBookKey(std::uint64_t key_before, std::uint64_t key_after, int side) {
  return ((key_after ^ key_side_to_move[side]) & LOW_48_BITS) | (key_before & ~LOW_48_BITS);
}

void EncodeLittleEndian32(std::uint32_t value, unsigned char* bytes) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (BYTE_BITS * i));
}

std::uint32_t DecodeLittleEndian32(const unsigned char* bytes) {
  // The top byte is widened to unsigned first, because a byte of 128 or more shifted by 24 would
  // not fit in a signed int.
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Layout: key at byte 0, status at 8, score at 12. The score is stored as its raw float bits, so
// it survives the round trip exactly.
void EncodeBookRecord(const BookRecord& record, unsigned char* bytes) {
  EncodeLittleEndian64(record.book_key, bytes);
  EncodeLittleEndian32(record.book_status, bytes + 8);
  EncodeLittleEndian32(std::bit_cast<std::uint32_t>(record.learned_score), bytes + 12);
}

BookRecord DecodeBookRecord(const unsigned char* bytes) {
  return {DecodeLittleEndian64(bytes), DecodeLittleEndian32(bytes + 8),
          std::bit_cast<float>(DecodeLittleEndian32(bytes + 12))};
}

// Reads from the current position in batches that fit the static byte buffer. After a failure,
// buffer may already hold the earlier batches.
bool ReadBookRecords(std::FILE* stream, int n, BookRecord* buffer) {
  static unsigned char bytes[RECORDS_PER_CALL * BOOK_RECORD_BYTES];
  for (int done = 0; done < n;) {
    const int part = n - done < RECORDS_PER_CALL ? n - done : RECORDS_PER_CALL;
    const std::size_t size = static_cast<std::size_t>(part) * BOOK_RECORD_BYTES;
    if (std::fread(bytes, 1, size, stream) != size) return false;
    for (int i = 0; i < part; ++i) buffer[done + i] = DecodeBookRecord(bytes + i * BOOK_RECORD_BYTES);
    done += part;
  }
  return true;
}

bool WriteBookRecords(int n, const BookRecord* buffer) {
  static unsigned char bytes[RECORDS_PER_CALL * BOOK_RECORD_BYTES];
  if (book_bin_stream == nullptr) return false;
  for (int done = 0; done < n;) {
    const int part = n - done < RECORDS_PER_CALL ? n - done : RECORDS_PER_CALL;
    for (int i = 0; i < part; ++i) EncodeBookRecord(buffer[done + i], bytes + i * BOOK_RECORD_BYTES);
    const std::size_t size = static_cast<std::size_t>(part) * BOOK_RECORD_BYTES;
    if (std::fwrite(bytes, 1, size, book_bin_stream) != size) return false;
    done += part;
  }
  return true;
}

bool ReadBookIndexEntry(std::FILE* stream, int slot, std::int32_t& offset) {
  unsigned char bytes[4];
  // Entries are 4 bytes each, so slot 3 starts at byte 12.
  if (std::fseek(stream, 4L * slot, SEEK_SET) != 0 || std::fread(bytes, 1, 4, stream) != 4) return false;
  offset = static_cast<std::int32_t>(DecodeLittleEndian32(bytes));
  return true;
}

ClusterProbe ReadBookClusterAt(std::FILE* stream, std::int32_t offset, BookCluster& cluster) {
  cluster = {};
  const long size = StreamSize(stream);
  // The version word closes the file, so the records must end before it.
  const long records_end = size - BOOK_VERSION_BYTES;
  if (offset < BOOK_INDEX_BYTES || offset + static_cast<long>(BOOK_COUNT_BYTES) > records_end)
    return ClusterProbe::kCorrupt;
  unsigned char bytes[4];
  if (std::fseek(stream, offset, SEEK_SET) != 0 || std::fread(bytes, 1, 4, stream) != 4) return ClusterProbe::kCorrupt;
  const std::int32_t count = static_cast<std::int32_t>(DecodeLittleEndian32(bytes));
  // Must come before the read, as book_cluster_buffer has room for just this many records.
  if (count < 0 || count > BOOK_CLUSTER_CAPACITY) return ClusterProbe::kCorrupt;
  if (offset + BOOK_COUNT_BYTES + static_cast<long>(count) * BOOK_RECORD_BYTES > records_end)
    return ClusterProbe::kCorrupt;
  if (!ReadBookRecords(stream, count, book_cluster_buffer)) return ClusterProbe::kCorrupt;
  cluster.offset = offset;
  cluster.count = count;
  return ClusterProbe::kFound;
}

ClusterProbe ProbeBookCluster(std::FILE* stream, std::uint64_t position_key, BookCluster& cluster) {
  cluster = {};
  if (StreamSize(stream) < BOOK_INDEX_BYTES + BOOK_VERSION_BYTES) return ClusterProbe::kCorrupt;
  std::int32_t offset = 0;
  if (!ReadBookIndexEntry(stream, BookSlot(position_key), offset)) return ClusterProbe::kCorrupt;
  // An offset of 0 or less marks a slot without a cluster, which is a normal result and not
  // corruption.
  if (offset <= 0) return ClusterProbe::kAbsent;
  return ReadBookClusterAt(stream, offset, cluster);
}

int FindBookRecord(const BookRecord* records, int count, std::uint64_t key) {
  for (int i = 0; i < count; ++i)
    if (records[i].book_key == key) return i;
  return -1;
}

}  // namespace tolvex
