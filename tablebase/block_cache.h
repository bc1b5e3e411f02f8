// The process-wide cache of tablebase blocks shared by all search threads.
#pragma once

#include <atomic>
#include <cstdint>

#include "tablebase/block_decoder.h"

namespace tolvex {

constexpr int EGTB_NODE_BYTES = 8260;  // one node's share of the cache memory
constexpr int EGTB_BUCKETS = 32;
constexpr int EGTB_MIN_CACHE_BYTES = 32;
constexpr std::int32_t NO_CACHE_NODE = -1;
constexpr std::int32_t UNKNOWN_TABLE_VALUE = 0x7FFF;
constexpr int TB_PART_BLOCK_BITS = 18;  // 2^18 blocks of 8192 bytes in a part of 2^31 bytes
constexpr std::int64_t TB_PART_BLOCK_MASK = (std::int64_t{1} << TB_PART_BLOCK_BITS) - 1;

// Node links are indexes into the node array, not pointers, so that a header and its data
// area fit in the 8260 bytes every node is given.
struct EgtbCacheNode {
  std::int16_t table_id;
  std::int8_t table_side;
  // Set by a hit instead of moving the node in the recency list under the cache lock; the
  // eviction gives such a node a second turn at the head.
  std::atomic<std::uint8_t> referenced;
  // Read by hits without the bucket lock (checked against the bucket's version afterwards).
  std::atomic<std::int32_t> block_number;  // within the side's whole table
  std::atomic<std::int32_t> valid_bytes;   // bytes read or decoded; later offsets are unknown
  std::int32_t lru_next;                   // toward the least recently used end; also the free list
  std::int32_t lru_prev;
  std::atomic<std::int32_t> chain_next;
  std::int32_t chain_prev;
};
static_assert(sizeof(EgtbCacheNode) + BLOCK_DATA_BYTES <= EGTB_NODE_BYTES);

struct EgtbCacheBucket {
  std::atomic<std::int32_t> bucket_lock;
  std::atomic<std::int32_t> bucket_head;  // most recently used first
  // Odd while the chain changes: a hit that read it even before and after its walk is sound.
  std::atomic<std::uint32_t> bucket_version;
};

extern int egtb_cache_size;
extern std::uint8_t* egtb_cache_buffer;
extern std::int32_t egtb_cache_block_count;

// 1, or 0 when the size is below 32 bytes; closes the files and empties the cache.
int SizeTablebaseCache();
void CloseTablebaseFiles();
void ResetTablebaseCache();
// The signed byte at offset of the block of a slot side, or 0x7FFF.
std::int32_t ReadCachedTableByte(int id, int side, std::int64_t block, int offset);

// The cache memory of the "egtb" and "cache" commands; false when refused.
bool AllocateTablebaseCacheBuffer(std::int64_t bytes);

}  // namespace tolvex
