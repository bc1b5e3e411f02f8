// Canonical Huffman decode tables and the bounded bit reader of compressed tablebase files.
#include "tablebase/decode_table.h"

#include <algorithm>
#include <array>

namespace tolvex {

namespace {

// Code lengths become a lookup table in BuildDecodeTable, and DecodeSymbol walks that table with
// bits taken from a BitReader. Codes of up to k bits resolve in one direct lookup; longer ones go
// on through pairs stored behind the 2^k direct entries. StartBitReader has to run first, because
// it fills the buffer that PeekBits reads unchecked, and SkipBits then keeps it filled. Running
// out of input does not stop a read: zero bits are supplied and failed stays set until the reader
// is started again.
constexpr int REFILL_BELOW = 57;  // a refill leaves at least this many bits in the buffer

// Over-subscribed and incomplete codes are told apart by the Kraft sum, in units of 2^-31.
int CheckCodeComplete(const std::array<int, MAX_CODE_LENGTH + 1>& counts) {
  std::uint64_t sum = 0;
  for (int length = 1; length <= MAX_CODE_LENGTH; ++length) {
    // A code of length L covers 2^(31 - L) units, so lengths 1, 2 and 2 give 2^30 + 2^29 + 2^29 =
    // 2^31, exactly whole.
    sum += static_cast<std::uint64_t>(counts[length]) << (MAX_CODE_LENGTH - length);
  }
  constexpr std::uint64_t whole = std::uint64_t{1} << MAX_CODE_LENGTH;
  if (sum > whole) return ERROR_CODE_OVERSUBSCRIBED;
  return sum < whole ? ERROR_CODE_INCOMPLETE : 0;
}

// Places one code longer than k: its k-bit prefix leads to a chain of tree pairs.
void PlaceLongCode(std::int16_t* table, int& next_pair, std::uint32_t code, int length, int k, int symbol) {
  const int prefix = static_cast<int>(code >> (length - k));
  // An entry still at 0 means this is the first long code with the prefix. The new pair starts as
  // -1, "no child yet", which cannot be mistaken for a link while k is at least 1, since links are
  // -2^k or lower.
  if (table[prefix] >= 0) {
    table[prefix] = static_cast<std::int16_t>(-next_pair);
    table[next_pair] = table[next_pair + 1] = -1;
    next_pair += 2;
  }
  int node = -table[prefix];
  for (int bit_index = length - k - 1; bit_index >= 0; --bit_index) {
    const int bit = static_cast<int>((code >> bit_index) & 1);
    std::int16_t& entry = table[node + bit];
    if (bit_index == 0) {
      entry = static_cast<std::int16_t>(symbol);
      return;
    }
    if (entry == -1) {
      entry = static_cast<std::int16_t>(-next_pair);
      table[next_pair] = table[next_pair + 1] = -1;
      next_pair += 2;
    }
    node = -entry;
  }
}

}  // namespace

int BuildDecodeTable(std::int16_t* table, const std::uint8_t* lengths, int symbols, int k) {
  std::array<int, MAX_CODE_LENGTH + 1> counts{};
  int used = 0;
  int only_symbol = 0;
  for (int s = 0; s < symbols; ++s) {
    if (lengths[s] > MAX_CODE_LENGTH) return ERROR_LENGTH_TOO_LARGE;
    if (lengths[s] == 0) continue;
    ++counts[lengths[s]];
    ++used;
    only_symbol = s;
  }
  const int direct = 1 << k;
  if (used == 0) {
    std::fill(table, table + direct, std::int16_t{0});
    return 0;
  }
  if (used == 1) {
    if (lengths[only_symbol] != 1) return ERROR_SINGLE_CODE_LENGTH;
    // The stored length is 0, so decoding yields the lone symbol without using any stream bits.
    std::fill(table, table + direct, static_cast<std::int16_t>(only_symbol << DECODE_ENTRY_LENGTH_BITS));
    return 0;
  }
  if (const int fault = CheckCodeComplete(counts)) return fault;
  // First code value of each length, as in DEFLATE.
  std::array<std::uint32_t, MAX_CODE_LENGTH + 2> next_code{};
  std::uint32_t code = 0;
  for (int length = 1; length <= MAX_CODE_LENGTH; ++length) {
    // Lengths 2, 1, 2 give first codes 0 for length 1 and (0 + 1) << 1 = 2 for length 2, so the
    // symbols get 10, 0 and 11.
    code = (code + static_cast<std::uint32_t>(counts[length - 1])) << 1;
    next_code[length] = code;
  }
  std::fill(table, table + direct, std::int16_t{0});
  int next_pair = direct;
  for (int s = 0; s < symbols; ++s) {
    const int length = lengths[s];
    if (length == 0) continue;
    const std::uint32_t value = next_code[length]++;
    if (length <= k) {
      const int first = static_cast<int>(value << (k - length));
      // Every k-bit index that begins with the code gets the entry: with k = 13, code 5 of length
      // 11 fills 20 to 23.
      std::fill(table + first, table + first + (1 << (k - length)),
                static_cast<std::int16_t>((s << DECODE_ENTRY_LENGTH_BITS) | length));
    } else {
      PlaceLongCode(table, next_pair, value, length, k, s);
    }
  }
  return 0;
}

void StartBitReader(BitReader& reader, const std::uint8_t* begin, const std::uint8_t* end) {
  reader = BitReader{};
  reader.input_ptr = begin;
  reader.input_end = end;
  reader.bits_left = static_cast<std::int64_t>(end - begin) * 8;
  RefillBits(reader);
}

void RefillBits(BitReader& reader) {
  while (reader.bit_count < REFILL_BELOW) {
    const std::uint64_t byte = reader.input_ptr < reader.input_end ? *reader.input_ptr++ : 0;
    reader.bit_buffer |= byte << (56 - reader.bit_count);
    reader.bit_count += 8;
  }
}

void SkipBits(BitReader& reader, int n) {
  reader.bit_buffer = n >= 64 ? 0 : reader.bit_buffer << n;
  reader.bit_count -= n;
  reader.bits_left -= n;
  // Padding zeros raise bit_count but not bits_left, so only this count shows that the stream has
  // been overrun.
  if (reader.bits_left < 0) reader.failed = true;
  if (reader.bit_count < REFILL_BELOW) RefillBits(reader);
}

std::uint32_t TakeBits(BitReader& reader, int n) {
  const std::uint32_t value = PeekBits(reader, n);
  SkipBits(reader, n);
  return reader.failed ? 0 : value;
}

int DecodeSymbol(BitReader& reader, const std::int16_t* table, int k) {
  int entry = table[PeekBits(reader, k)];
  if (entry >= 0) {
    SkipBits(reader, entry & DECODE_ENTRY_LENGTH_MASK);
    return entry >> DECODE_ENTRY_LENGTH_BITS;
  }
  // Accepted codes are complete, so no -1 is left in a pair and the walk ends even after a
  // failure, when TakeBits keeps returning 0.
  SkipBits(reader, k);
  while (entry < 0) entry = table[-entry + static_cast<int>(TakeBits(reader, 1))];
  return entry;
}

}  // namespace tolvex
