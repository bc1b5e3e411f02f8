// Reading and checking the header section of a compressed tablebase part.
#include "tablebase/compressed_file_header.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "tablebase/block_checksum.h"

namespace tolvex {

// Loads the header section of a compressed part in stages, each relying on the one before: the
// fixed 80 bytes are checked, the whole section is read and its checksum compared, the directory
// is shown to fit, and then the fields are parsed. Parsing yields the decode table, the distances
// and a two-level block directory, which CompressedBlockOffset later turns back into file offsets.
// Each header handed out adds its size to tb_decoder_bytes, and freeing it takes the same amount
// off.
std::int64_t tb_decoder_bytes = 0;

namespace {

constexpr int SMALL_CODE_SYMBOLS = 64;
constexpr int SMALL_CODE_INDEX_BITS = 8;
constexpr int FLAT_FORM_LIMIT = 128;
constexpr int FLAT_WIDTH_BITS = 5;
constexpr int ZERO_RUN_BITS = 4;
constexpr int LITERAL_LENGTH_LIMIT = 31;   // symbols of alphabet A up to here are lengths
constexpr int SHORT_REPEAT_LIMIT = 31;     // symbols of alphabet B up to here repeat b + 2 times
// Stands for every length above 31. A flat field can be up to 31 bits wide, and 256 cast straight
// to a byte would turn into 0, an unused symbol.
constexpr int TOO_LONG = MAX_CODE_LENGTH + 1;

std::uint32_t BigEndian32(const std::uint8_t* bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
         bytes[3];
}

std::int64_t RemainingFileBytes(std::FILE* file) {
  // Measures by seeking to the end and back, so the caller's next read continues where it was. A
  // failure gives -1, which the caller's comparison treats as too short.
  const long here = std::ftell(file);
  if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(file);
  if (std::fseek(file, here, SEEK_SET) != 0 || end < here) return -1;
  return end - here;
}

// Lengths are stored in fields of one common width. A zero is followed by a 4-bit count of further
// zeros, so 0 with count 5 clears six symbols. The count is read even after a zero for the last
// symbol and must then be 0.
bool ReadFlatLengths(BitReader& reader, std::uint8_t* lengths, int symbols) {
  const int width = static_cast<int>(TakeBits(reader, FLAT_WIDTH_BITS));
  for (int s = 0; s < symbols && !reader.failed;) {
    const std::uint32_t length = TakeBits(reader, width);
    lengths[s++] = static_cast<std::uint8_t>(std::min<std::uint32_t>(length, TOO_LONG));
    if (length != 0) continue;
    const int run = static_cast<int>(TakeBits(reader, ZERO_RUN_BITS));
    if (s + run > symbols) return false;
    std::fill(lengths + s, lengths + s + run, std::uint8_t{0});
    s += run;
  }
  return !reader.failed;
}

bool ReadTwoLevelLengths(BitReader& reader, std::uint8_t* lengths, int symbols) {
  std::uint8_t small[FLAT_FORM_LIMIT];
  // The 128 lengths take the flat form, so this call back into ReadCodeLengths goes no deeper. The
  // first 64 belong to alphabet A, the other 64 to alphabet B.
  if (!ReadCodeLengths(reader, small, FLAT_FORM_LIMIT)) return false;
  std::int16_t table_a[DecodeTableEntries(SMALL_CODE_SYMBOLS, SMALL_CODE_INDEX_BITS)];
  std::int16_t table_b[DecodeTableEntries(SMALL_CODE_SYMBOLS, SMALL_CODE_INDEX_BITS)];
  if (BuildDecodeTable(table_a, small, SMALL_CODE_SYMBOLS, SMALL_CODE_INDEX_BITS) != 0 ||
      BuildDecodeTable(table_b, small + SMALL_CODE_SYMBOLS, SMALL_CODE_SYMBOLS, SMALL_CODE_INDEX_BITS) != 0) {
    return false;
  }
  for (int s = 0; s < symbols && !reader.failed;) {
    const int a = DecodeSymbol(reader, table_a, SMALL_CODE_INDEX_BITS);
    if (a <= LITERAL_LENGTH_LIMIT) {
      lengths[s++] = static_cast<std::uint8_t>(a);
      continue;
    }
    // Symbols of A from 32 up repeat the length a - 32, and B tells how often: a = 37, b = 3
    // writes length 5 five times.
    const int b = DecodeSymbol(reader, table_b, SMALL_CODE_INDEX_BITS);
    std::int64_t count = b + 2;
    if (b > SHORT_REPEAT_LIMIT) {
      const int extra = b - (SHORT_REPEAT_LIMIT + 1);
      // Continues where the short counts end at 33: b = 32 gives 34, b = 33 gives 35 or 36, b = 34
      // gives 37 to 40. With up to 31 extra bits the sum needs 64 bits, and it is compared with
      // the room left before it is narrowed.
      count = (std::int64_t{1} << extra) + TakeBits(reader, extra) + 33;
    }
    if (s + count > symbols) return false;
    std::fill(lengths + s, lengths + s + count, static_cast<std::uint8_t>(a - (LITERAL_LENGTH_LIMIT + 1)));
    s += static_cast<int>(count);
  }
  return !reader.failed;
}

// Offsets of blocks 0..N from the compressed lengths, starting behind the header section.
void FillBlockDirectory(CompressedFileHeader& header, const std::vector<std::uint32_t>& lengths,
                        std::uint64_t section_end) {
  const std::int64_t n = header.block_count;
  std::vector<std::uint64_t> offsets(n + 1);
  offsets[0] = section_end;
  for (std::int64_t k = 0; k < n; ++k) offsets[k + 1] = offsets[k] + lengths[k];
  // Every slot starts as the end of the data, so an anchor at group + 1 exists even for the last
  // group. With n = 20 the three anchors are the offsets of blocks 0, 16 and 20.
  header.block_anchors.assign(n / BLOCKS_PER_ANCHOR + 2, offsets[n]);
  for (std::int64_t k = 0; k <= n; k += BLOCKS_PER_ANCHOR) header.block_anchors[k / BLOCKS_PER_ANCHOR] = offsets[k];
  header.block_deltas.resize(n + 1);
  for (std::int64_t k = 0; k <= n; ++k) {
    const std::int64_t group = k / BLOCKS_PER_ANCHOR;
    // Measuring from the nearer anchor spans at most eight blocks, or 8 x 65536 bytes, which fits
    // in 32 bits. CompressedBlockOffset must choose the anchor by the same bit.
    header.block_deltas[k] = static_cast<std::uint32_t>(
        (k & 8) == 0 ? offsets[k] - header.block_anchors[group] : header.block_anchors[group + 1] - offsets[k]);
  }
}

int CheckFixedHeader(const std::uint8_t* fixed) {
  if (std::memcmp(fixed, COMPRESSED_FILE_IDENTIFICATION.data(), IDENTIFICATION_BYTES) != 0) {
    return ERROR_IDENTIFICATION;
  }
  const std::uint32_t section = BigEndian32(fixed + 64);
  const int block_log = fixed[70];
  // The minimum of 84 bytes keeps the later subtractions of the fixed part and the checksum from
  // wrapping.
  if (block_log > MAX_BLOCK_LOG || block_log == 0 || section < MIN_HEADER_SECTION) return ERROR_HEADER_GEOMETRY;
  if (fixed[71] != MATCH_DISTANCES) return ERROR_DISTANCE_COUNT;
  if (!std::equal(FORMAT_WORD.begin(), FORMAT_WORD.end(), fixed + 76)) return ERROR_FORMAT_WORD;
  return 0;
}

// The block checksums and the directory must fit in front of the code lengths and the checksum.
int CheckSectionFits(const std::vector<std::uint8_t>& section) {
  const std::uint64_t blocks = BigEndian32(section.data() + 72);
  // Computed in 64 bits, so a huge block count cannot wrap. Block log 13 with 100 blocks takes (13
  // x 125 + 7) / 8 = 204 bytes, so the section needs at least 80 + 800 + 204 + 4 = 1088.
  const std::uint64_t directory = (std::uint64_t{section[70]} * (blocks + 1 + MATCH_DISTANCES) + 7) / 8;
  const bool fits = FIXED_HEADER_BYTES + 8 * blocks + directory <= section.size() - HEADER_CHECKSUM_BYTES;
  return blocks != 0 && fits ? 0 : ERROR_HEADER_GEOMETRY;
}

// Everything behind the fixed 80 bytes of a checked section.
int ParseHeaderSection(const std::vector<std::uint8_t>& section, CompressedFileHeader& header) {
  const int block_log = section[70];
  const std::uint32_t block_units = 1u << block_log;
  const std::int64_t n = BigEndian32(section.data() + 72);
  std::vector<std::uint32_t> lengths;
  try {
    lengths.resize(n + 1);
  } catch (const std::bad_alloc&) {
    return ERROR_WORK_MEMORY;
  }
  // Steps over the block checksums, eight bytes per block, which are not kept in the header.
  const std::uint8_t* directory = section.data() + FIXED_HEADER_BYTES + 8 * n;
  const std::uint8_t* code_end = section.data() + section.size() - HEADER_CHECKSUM_BYTES;
  BitReader reader;
  StartBitReader(reader, directory, code_end);
  for (std::int64_t k = 0; k <= n; ++k) {
    const std::uint32_t field = TakeBits(reader, block_log);
    // A field of block_log bits cannot hold the full block size, so 0 stands for it: 8192 at block
    // log 13. CheckSectionFits has already shown that these bits exist.
    lengths[k] = field == 0 ? block_units : field;
  }
  for (std::int32_t& distance : header.distances) distance = -static_cast<std::int32_t>(TakeBits(reader, block_log));
  const std::int64_t directory_bytes = (block_log * (n + 1 + MATCH_DISTANCES) + 7) / 8;
  // The code lengths begin on a byte boundary, hence a fresh start behind the rounded-up
  // directory.
  StartBitReader(reader, directory + directory_bytes, code_end);
  std::uint8_t code_lengths[CODE_SYMBOLS];
  if (!ReadCodeLengths(reader, code_lengths, CODE_SYMBOLS)) return ERROR_CODE_LENGTHS;
  if (BuildDecodeTable(header.decode_table.data(), code_lengths, CODE_SYMBOLS, CODE_INDEX_BITS) != 0) {
    return ERROR_CODE_TABLE;
  }
  header.block_size = static_cast<std::int32_t>(block_units);
  header.block_count = static_cast<std::int32_t>(n);
  // The extra entry n is not a stored length; FillBlockDirectory sums just the first n.
  header.last_block_size = static_cast<std::int32_t>(lengths[n]);
  try {
    FillBlockDirectory(header, lengths, section.size());
  } catch (const std::bad_alloc&) {
    return ERROR_RECORD_MEMORY;
  }
  return 0;
}

std::int64_t HeaderBytes(const CompressedFileHeader& header) {
  return static_cast<std::int64_t>(sizeof(CompressedFileHeader) + header.block_anchors.size() * sizeof(std::uint64_t) +
                                   header.block_deltas.size() * sizeof(std::uint32_t));
}

}  // namespace

bool ReadCodeLengths(BitReader& reader, std::uint8_t* lengths, int symbols) {
  if (TakeBits(reader, 1) == 1) {
    std::fill(lengths, lengths + symbols, std::uint8_t{0});
    return !reader.failed;
  }
  return symbols <= FLAT_FORM_LIMIT ? ReadFlatLengths(reader, lengths, symbols)
                                    : ReadTwoLevelLengths(reader, lengths, symbols);
}

// Accepts 0 to block_count; the latter gives the end of the data, so the stored size of block k is
// the offset of k + 1 minus that of k.
std::uint64_t CompressedBlockOffset(const CompressedFileHeader& header, std::int64_t block) {
  const std::int64_t group = block / BLOCKS_PER_ANCHOR;
  return (block & 8) == 0 ? header.block_anchors[group] + header.block_deltas[block]
                          : header.block_anchors[group + 1] - header.block_deltas[block];
}

int ReadCompressedFileHeader(CompressedFileHeader** result, std::FILE* file) {
  if (result == nullptr) return ERROR_NO_RESULT_PLACE;
  std::uint8_t fixed[FIXED_HEADER_BYTES];
  if (file == nullptr || std::fread(fixed, 1, FIXED_HEADER_BYTES, file) != FIXED_HEADER_BYTES) {
    return ERROR_SHORT_FIXED_HEADER;
  }
  if (const int fault = CheckFixedHeader(fixed)) return fault;
  const std::uint32_t section_size = BigEndian32(fixed + 64);
  // A section longer than the file is refused before its memory is asked for.
  if (RemainingFileBytes(file) < std::int64_t{section_size} - FIXED_HEADER_BYTES) return ERROR_SHORT_SECTION;
  std::vector<std::uint8_t> section;
  try {
    section.resize(section_size);
  } catch (const std::bad_alloc&) {
    return ERROR_SECTION_MEMORY;
  }
  // The checksum covers the fixed bytes too, so they go back in front of the rest.
  std::memcpy(section.data(), fixed, FIXED_HEADER_BYTES);
  const std::size_t rest = section_size - FIXED_HEADER_BYTES;
  if (std::fread(section.data() + FIXED_HEADER_BYTES, 1, rest, file) != rest) return ERROR_SHORT_SECTION;
  const std::size_t summed = section_size - HEADER_CHECKSUM_BYTES;
  if (ComputeBlockChecksum(section.data(), summed) != BigEndian32(section.data() + summed)) {
    return ERROR_HEADER_CHECKSUM;
  }
  if (const int fault = CheckSectionFits(section)) return fault;
  std::unique_ptr<CompressedFileHeader> header(new (std::nothrow) CompressedFileHeader{});
  if (!header) return ERROR_RECORD_MEMORY;
  if (const int fault = ParseHeaderSection(section, *header)) return fault;
  // Counted after parsing, when both vectors have their final sizes; resizing them later would
  // unbalance the total on freeing.
  tb_decoder_bytes += HeaderBytes(*header);
  *result = header.release();
  return 0;
}

void FreeCompressedFileHeader(CompressedFileHeader* header) {
  // The size must be taken before the delete, and the header must not be null.
  tb_decoder_bytes -= HeaderBytes(*header);
  delete header;
}

}  // namespace tolvex
