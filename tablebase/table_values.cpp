// The stored value of one position of a table side, through the block cache.
#include "tablebase/table_values.h"

#include <algorithm>
#include <array>

#include "tablebase/block_cache.h"
#include "tablebase/tablebase_descriptor.h"

namespace tolvex {

namespace {

// An index is split into a cache block and an offset, and the one or two bytes found there are
// converted to a signed value, with UNKNOWN_TABLE_VALUE passed through when no value is known.
// ReadTablebaseValue settles the side before it looks at the buckets, then picks the entry width.
// Either width gives blocks of 8192 bytes: 2^13 single bytes or 2^12 pairs.
constexpr std::int32_t BYTE_VALUE_BASE = 32640;
constexpr std::int32_t UNKNOWN_BYTE = 127;
constexpr std::int32_t LOST_BEYOND_RANGE_BYTE = -127;
constexpr std::int32_t WON_BEYOND_RANGE_BYTE = -128;
constexpr int BYTE_BLOCK_BITS = 13;
constexpr int WORD_BLOCK_BITS = 12;
constexpr std::uint64_t WORD_OFFSET_MASK = (1u << WORD_BLOCK_BITS) - 1;
constexpr std::uint64_t BYTE_OFFSET_MASK = (1u << BYTE_BLOCK_BITS) - 1;

// Seven kppkp positions with the second-named side to move are given their value, -32639,
// instead of reading it.
constexpr int KPPKP_ID = 36;
constexpr std::int32_t KPPKP_FIXED_VALUE = -32639;
constexpr std::array<std::uint64_t, 7> KPPKP_FIXED_INDEXES = {56802428, 56811076, 56849992, 56858640,
                                                              59592489, 67775659, 71071628};

}  // namespace

std::int32_t ConvertTableByte(std::int32_t entry) {
  if (entry == 0) return 0;
  // UNKNOWN_TABLE_VALUE has to be caught before the addition below, which would turn it into
  // 65407, a seeming win.
  if (entry == UNKNOWN_BYTE || entry == UNKNOWN_TABLE_VALUE) return UNKNOWN_TABLE_VALUE;
  if (entry == LOST_BEYOND_RANGE_BYTE) return -BYTE_VALUE_BASE;
  // Here the sign rule is reversed: -128 is a win. At 32640 it ranks just below the in-range wins,
  // 32641 to 32766.
  if (entry == WON_BEYOND_RANGE_BYTE) return BYTE_VALUE_BASE;
  return entry > 0 ? BYTE_VALUE_BASE + entry : entry - BYTE_VALUE_BASE;
}

std::int32_t ConvertTableWord(std::int32_t low, std::int32_t high) {
  if (low == UNKNOWN_TABLE_VALUE || high == UNKNOWN_TABLE_VALUE) return UNKNOWN_TABLE_VALUE;
  // The low byte may arrive negative, so it is masked: high -1 and low -2 give -256 + 254 = -2.
  return high * 256 + (low & 0xFF);
}

std::int32_t ReadTablebaseValue(int id, int side, std::uint64_t index) {
  const TablebaseDescriptor& d = tablebase_descriptors[id];
  if (d.table_flags & TB_SHARED_FILE) side = 0;
  if (egtb_cache_block_count == 0 || d.cache_buckets[side] == nullptr) return UNKNOWN_TABLE_VALUE;
  if (d.table_flags & TB_WIDE_ENTRIES) {
    const std::int64_t block = static_cast<std::int64_t>(index >> WORD_BLOCK_BITS);
    // Index 5000 lies in block 1 at entry 904, so its bytes are at 1808 (low) and 1809 (high).
    const int offset = static_cast<int>((index & WORD_OFFSET_MASK) * 2);
    const std::int32_t low = ReadCachedTableByte(id, side, block, offset);
    return ConvertTableWord(low, ReadCachedTableByte(id, side, block, offset + 1));
  }
  if (id == KPPKP_ID && side == 1 &&
      std::find(KPPKP_FIXED_INDEXES.begin(), KPPKP_FIXED_INDEXES.end(), index) != KPPKP_FIXED_INDEXES.end()) {
    return KPPKP_FIXED_VALUE;
  }
  const std::int64_t block = static_cast<std::int64_t>(index >> BYTE_BLOCK_BITS);
  return ConvertTableByte(ReadCachedTableByte(id, side, block, static_cast<int>(index & BYTE_OFFSET_MASK)));
}

}  // namespace tolvex
