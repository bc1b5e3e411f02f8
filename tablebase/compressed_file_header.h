// The header section of a compressed tablebase part: block directory, distances and code.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "tablebase/decode_table.h"

namespace tolvex {

// The first 64 bytes of every compressed part this engine reads: 58 printable characters,
// CR, LF and four zero bytes.
inline constexpr std::string_view COMPRESSED_FILE_IDENTIFICATION{
    "Tolvex endgame table blocks, canonical code, 24 distances.\r\n\0\0\0\0", 64};

constexpr int IDENTIFICATION_BYTES = 64;
constexpr int FIXED_HEADER_BYTES = 80;
constexpr int HEADER_CHECKSUM_BYTES = 4;
constexpr int MIN_HEADER_SECTION = FIXED_HEADER_BYTES + HEADER_CHECKSUM_BYTES;
constexpr int MAX_BLOCK_LOG = 16;
constexpr int MATCH_DISTANCES = 24;
constexpr int CODE_SYMBOLS = 1024;
constexpr int CODE_INDEX_BITS = 13;
constexpr int BLOCKS_PER_ANCHOR = 16;
constexpr std::array<std::uint8_t, 4> FORMAT_WORD = {0x00, 0x40, 0x01, 0xF5};

// Error codes: failure point x 256 + kind (2 read, 5 memory, 6 broken file, 7 bad argument).
constexpr int ERROR_KIND_MASK = 0xFF;
constexpr int ERROR_KIND_READ = 2;
constexpr int ERROR_KIND_MEMORY = 5;
constexpr int ERROR_KIND_BROKEN = 6;
constexpr int ERROR_NO_RESULT_PLACE = 0x2BE07;
constexpr int ERROR_SHORT_FIXED_HEADER = 0x2C502;
constexpr int ERROR_IDENTIFICATION = 0x2C802;
constexpr int ERROR_HEADER_GEOMETRY = 0x2D106;
constexpr int ERROR_DISTANCE_COUNT = 0x2D406;
constexpr int ERROR_FORMAT_WORD = 0x2D906;
constexpr int ERROR_SECTION_MEMORY = 0x2DC05;
constexpr int ERROR_SHORT_SECTION = 0x2E105;
constexpr int ERROR_HEADER_CHECKSUM = 0x2E706;
constexpr int ERROR_WORK_MEMORY = 0x2F505;
constexpr int ERROR_RECORD_MEMORY = 0x2FD05;
constexpr int ERROR_CODE_LENGTHS = 0x33006;
constexpr int ERROR_CODE_TABLE = 0x33706;

struct CompressedFileHeader {
  std::array<std::int16_t, DecodeTableEntries(CODE_SYMBOLS, CODE_INDEX_BITS)> decode_table;
  std::array<std::int32_t, MATCH_DISTANCES> distances;  // negated
  // File offset of block 16 j at j, the end of the data last; offsets stay 64-bit.
  std::vector<std::uint64_t> block_anchors;
  // Block k: offset - anchor[k / 16] with bit 3 of k clear, anchor[k / 16 + 1] - offset with
  // it set. Sixteen stored blocks span more than 16 bits, so deltas are 32-bit.
  std::vector<std::uint32_t> block_deltas;
  std::int32_t block_size;
  std::int32_t last_block_size;
  std::int32_t block_count;
};

std::uint64_t CompressedBlockOffset(const CompressedFileHeader& header, std::int64_t block);

// Reads and checks the header section from the start of the file; 0 and the new header, or
// an error code and nothing stored.
int ReadCompressedFileHeader(CompressedFileHeader** header, std::FILE* file);
// Gives back a header that is not kept, and its bytes in the "egtb" report.
void FreeCompressedFileHeader(CompressedFileHeader* header);

// Code lengths of n symbols from the bit stream (flat form up to 128 symbols, two-level form
// above); false for a faulty stream.
bool ReadCodeLengths(BitReader& reader, std::uint8_t* lengths, int symbols);

// Header and decode block memory of this set-up, for the "egtb" report.
extern std::int64_t tb_decoder_bytes;

}  // namespace tolvex
