// Canonical Huffman decode tables and the bounded bit reader of compressed tablebase files.
#pragma once

#include <cstdint>

namespace tolvex {

// Decode table entries: 2^k direct entries, then tree pairs. A direct entry e >= 0 is
// (symbol << 5) | length; a negative one leads, after the k index bits, one bit at a time
// through pairs from index -e until an entry >= 0, which is the symbol itself.
constexpr int DECODE_ENTRY_LENGTH_BITS = 5;
constexpr int DECODE_ENTRY_LENGTH_MASK = 31;
constexpr int MAX_CODE_LENGTH = 31;

// Table size for n symbols with k index bits: the direct entries and room for every tree pair.
constexpr int DecodeTableEntries(int symbols, int k) { return (1 << k) + 2 * symbols; }

constexpr int ERROR_LENGTH_TOO_LARGE = 0x15106;
constexpr int ERROR_SINGLE_CODE_LENGTH = 0x15C06;
constexpr int ERROR_CODE_OVERSUBSCRIBED = 0x16C06;
constexpr int ERROR_CODE_INCOMPLETE = 0x17006;

// Builds the table of the canonical code of the lengths (0 = symbol unused); 0 or an error.
int BuildDecodeTable(std::int16_t* table, const std::uint8_t* lengths, int symbols, int k);

// Reads a bit stream most significant bit first from [begin, end); a read past the end sets
// failed and yields zero bits.
struct BitReader {
  std::uint64_t bit_buffer = 0;  // next bits, top aligned
  int bit_count = 0;             // valid bits in bit_buffer
  const std::uint8_t* input_ptr = nullptr;
  const std::uint8_t* input_end = nullptr;
  std::int64_t bits_left = 0;  // stream bits not yet used
  bool failed = false;
};

void StartBitReader(BitReader& reader, const std::uint8_t* begin, const std::uint8_t* end);
void RefillBits(BitReader& reader);
inline std::uint32_t PeekBits(const BitReader& reader, int n) {
  return n == 0 ? 0 : static_cast<std::uint32_t>(reader.bit_buffer >> (64 - n));
}
void SkipBits(BitReader& reader, int n);
// Up to 32 bits as an unsigned number.
std::uint32_t TakeBits(BitReader& reader, int n);
// One symbol through a table of k index bits.
int DecodeSymbol(BitReader& reader, const std::int16_t* table, int k);

}  // namespace tolvex
