// The block checksum and the canonical decode tables.
#include <gtest/gtest.h>

#include <vector>

#include "block_file_writer.h"
#include "tablebase/block_checksum.h"
#include "tablebase/decode_table.h"

namespace tolvex::testing {
namespace {

// Checks a fixed value, the empty range, and agreement with the separately written bitwise form.
// The factor 37 is odd, so the 1000 bytes run through all 256 values.
TEST(BlockChecksum, KnownValuesAndTheBitwiseForm) {
  const std::uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(ComputeBlockChecksum(abc, 3), 0xCADBBEC2u);
  EXPECT_EQ(ComputeBlockChecksum(abc, 0), 0u);
  std::vector<std::uint8_t> bytes(1000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 5);
  EXPECT_EQ(ComputeBlockChecksum(bytes.data(), bytes.size()), BitwiseBlockChecksum(bytes.data(), bytes.size()));
}

// Decodes from a fresh reader and expects that the stream was long enough. The width k must be the
// one the table was built with.
std::vector<int> Symbols(const std::vector<std::int16_t>& table, int k, const std::vector<std::uint8_t>& stream,
                         int count) {
  BitReader reader;
  StartBitReader(reader, stream.data(), stream.data() + stream.size());
  std::vector<int> symbols;
  for (int i = 0; i < count; ++i) symbols.push_back(DecodeSymbol(reader, table.data(), k));
  EXPECT_FALSE(reader.failed);
  return symbols;
}

// The codes are 0 for symbol 1, 10 for symbol 0, and 110 and 111 for symbols 2 and 3. An entry is
// symbol * 32 + length, so symbol 1 gives 33; its one-bit code leaves two bits free and fills four
// of the eight entries.
TEST(DecodeTable, ShortCodesFillTheirDirectEntries) {
  const std::uint8_t lengths[] = {2, 1, 3, 3};
  std::vector<std::int16_t> table(DecodeTableEntries(4, 3));
  ASSERT_EQ(BuildDecodeTable(table.data(), lengths, 4, 3), 0);
  const std::vector<std::int16_t> direct(table.begin(), table.begin() + 8);
  EXPECT_EQ(direct, (std::vector<std::int16_t>{33, 33, 33, 33, 2, 2, 67, 99}));
  // 10 0 110 111 -> 0 1 2 3
  EXPECT_EQ(Symbols(table, 3, {0b10011011, 0b10000000}, 4), (std::vector<int>{0, 1, 2, 3}));
}

// The codes 1110, 11110 and 11111 are longer than the three direct bits and share entry 7, whose
// negative value marks a way into the tree.
TEST(DecodeTable, LongCodesGoThroughTreeNodes) {
  const std::uint8_t lengths[] = {1, 2, 3, 4, 5, 5};
  std::vector<std::int16_t> table(DecodeTableEntries(6, 3));
  ASSERT_EQ(BuildDecodeTable(table.data(), lengths, 6, 3), 0);
  EXPECT_LT(table[7], 0);  // prefix 111 leads into the tree
  // 11111 11110 1110 110 10 0
  EXPECT_EQ(Symbols(table, 3, {0b11111111, 0b10111011, 0b01000000}, 6), (std::vector<int>{5, 4, 3, 2, 1, 0}));
}

TEST(DecodeTable, DegenerateCodes) {
  // The filling of 77 would show through if the build left an entry unwritten. Both degenerate
  // codes must decode from an empty stream without the reader failing.
  std::vector<std::int16_t> table(DecodeTableEntries(8, 3), 77);
  const std::uint8_t none[8] = {};
  ASSERT_EQ(BuildDecodeTable(table.data(), none, 8, 3), 0);
  EXPECT_EQ(Symbols(table, 3, {}, 3), (std::vector<int>{0, 0, 0}));
  const std::uint8_t single[8] = {0, 0, 0, 0, 0, 1, 0, 0};
  ASSERT_EQ(BuildDecodeTable(table.data(), single, 8, 3), 0);
  EXPECT_EQ(Symbols(table, 3, {}, 2), (std::vector<int>{5, 5}));  // no bits used
}

// The sums of 2^-length show the fault: {2, 2} gives 1/2 and {1, 2} gives 3/4, too little; {1, 1,
// 1} gives 3/2 and {1, 2, 2, 3} gives 9/8, too much. A lone symbol must have length 1, not 3.
TEST(DecodeTable, FaultyCodesAreRefused) {
  struct Case {
    std::vector<std::uint8_t> lengths;
    int fault;
  } cases[] = {
      {{2, 2}, ERROR_CODE_INCOMPLETE},
      {{1, 2}, ERROR_CODE_INCOMPLETE},
      {{1, 1, 1}, ERROR_CODE_OVERSUBSCRIBED},
      {{1, 2, 2, 3}, ERROR_CODE_OVERSUBSCRIBED},
      {{0, 3, 0}, ERROR_SINGLE_CODE_LENGTH},
      {{32, 1}, ERROR_LENGTH_TOO_LARGE},
  };
  for (const Case& c : cases) {
    std::vector<std::int16_t> table(DecodeTableEntries(static_cast<int>(c.lengths.size()), 8));
    EXPECT_EQ(BuildDecodeTable(table.data(), c.lengths.data(), static_cast<int>(c.lengths.size()), 8), c.fault);
  }
}

// Taking exactly the eight bits there are is no failure; the ninth sets the flag.
TEST(BitReader, ReadsPastTheEndFail) {
  const std::uint8_t bytes[] = {0xA5};
  BitReader reader;
  StartBitReader(reader, bytes, bytes + 1);
  EXPECT_EQ(TakeBits(reader, 4), 0xAu);
  EXPECT_EQ(TakeBits(reader, 4), 0x5u);
  EXPECT_FALSE(reader.failed);
  TakeBits(reader, 1);
  EXPECT_TRUE(reader.failed);
}

}  // namespace
}  // namespace tolvex::testing
