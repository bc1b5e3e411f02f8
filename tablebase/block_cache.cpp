// The block cache: 32 buckets per table side read by hits without a lock, one recency list
// with second chances, and the reads and decodes that fill a node on a miss.
#include "tablebase/block_cache.h"

#include <cstdlib>
#include <new>

#include "common/input_file.h"
#include "common/spin_lock.h"
#include "tablebase/tablebase_descriptor.h"

namespace tolvex {

int egtb_cache_size = 1048576;
std::uint8_t* egtb_cache_buffer = nullptr;
std::int32_t egtb_cache_block_count = 0;

namespace {

EgtbCacheNode* egtb_cache_nodes = nullptr;
std::int32_t egtb_lru_head = NO_CACHE_NODE;
std::int32_t egtb_lru_tail = NO_CACHE_NODE;
std::int32_t egtb_free_list = NO_CACHE_NODE;
std::atomic<std::int32_t> egtb_cache_lock{0};

constexpr int BUCKET_MASK = EGTB_BUCKETS - 1;

EgtbCacheNode& Node(std::int32_t i) { return egtb_cache_nodes[i]; }

std::uint8_t* BlockData(std::int32_t i) {
  return egtb_cache_buffer + sizeof(EgtbCacheNode) * egtb_cache_block_count +
         static_cast<std::size_t>(i) * BLOCK_DATA_BYTES;
}

EgtbCacheBucket& BucketOf(int id, int side, std::int64_t block) {
  return tablebase_descriptors[id].cache_buckets[side][block & BUCKET_MASK];
}

// Recency list, under egtb_cache_lock.
void UnlinkRecency(std::int32_t i) {
  EgtbCacheNode& n = Node(i);
  if (n.lru_prev != NO_CACHE_NODE) Node(n.lru_prev).lru_next = n.lru_next; else egtb_lru_head = n.lru_next;
  if (n.lru_next != NO_CACHE_NODE) Node(n.lru_next).lru_prev = n.lru_prev; else egtb_lru_tail = n.lru_prev;
}

void PushRecencyHead(std::int32_t i) {
  EgtbCacheNode& n = Node(i);
  n.lru_prev = NO_CACHE_NODE;
  n.lru_next = egtb_lru_head;
  if (egtb_lru_head != NO_CACHE_NODE) Node(egtb_lru_head).lru_prev = i; else egtb_lru_tail = i;
  egtb_lru_head = i;
}

// Bucket chains, under the bucket's lock, each change between two version steps.
void BeginChainChange(EgtbCacheBucket& bucket) {
  bucket.bucket_version.store(bucket.bucket_version.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
}

void EndChainChange(EgtbCacheBucket& bucket) {
  bucket.bucket_version.store(bucket.bucket_version.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

void UnlinkChain(EgtbCacheBucket& bucket, std::int32_t i) {
  EgtbCacheNode& n = Node(i);
  const std::int32_t next = n.chain_next.load(std::memory_order_relaxed);
  BeginChainChange(bucket);
  if (n.chain_prev != NO_CACHE_NODE) {
    Node(n.chain_prev).chain_next.store(next, std::memory_order_relaxed);
  } else {
    bucket.bucket_head.store(next, std::memory_order_relaxed);
  }
  if (next != NO_CACHE_NODE) Node(next).chain_prev = n.chain_prev;
  EndChainChange(bucket);
}

void PushChainHead(EgtbCacheBucket& bucket, std::int32_t i) {
  EgtbCacheNode& n = Node(i);
  const std::int32_t head = bucket.bucket_head.load(std::memory_order_relaxed);
  BeginChainChange(bucket);
  n.chain_prev = NO_CACHE_NODE;
  n.chain_next.store(head, std::memory_order_relaxed);
  if (head != NO_CACHE_NODE) Node(head).chain_prev = i;
  bucket.bucket_head.store(i, std::memory_order_relaxed);
  EndChainChange(bucket);
}

// The node's bytes are read atomically: a hit without the lock may meet a node being refilled,
// and then discards what it read.
std::int32_t ByteAt(std::int32_t i, int offset) {
  if (offset >= Node(i).valid_bytes.load(std::memory_order_relaxed)) return UNKNOWN_TABLE_VALUE;
  return static_cast<std::int8_t>(std::atomic_ref<std::uint8_t>(BlockData(i)[offset]).load(std::memory_order_relaxed));
}

std::int32_t FindInChain(const EgtbCacheBucket& bucket, std::int64_t block) {
  std::int32_t i = bucket.bucket_head.load(std::memory_order_relaxed);
  // A chain met in the middle of a change may be torn: never walk more than every node.
  for (std::int32_t steps = 0; i != NO_CACHE_NODE && steps < egtb_cache_block_count; ++steps) {
    if (Node(i).block_number.load(std::memory_order_relaxed) == block) return i;
    i = Node(i).chain_next.load(std::memory_order_relaxed);
  }
  return NO_CACHE_NODE;
}

void MarkReferenced(std::int32_t node) {
  std::atomic<std::uint8_t>& referenced = Node(node).referenced;
  if (referenced.load(std::memory_order_relaxed) == 0) referenced.store(1, std::memory_order_relaxed);
}

// A hit that takes no lock and writes nothing shared but the node's mark; false when the chain
// changed meanwhile or the block is not there.
bool ReadWithoutLock(const EgtbCacheBucket& bucket, std::int64_t block, int offset, std::int32_t& value) {
  const std::uint32_t before = bucket.bucket_version.load(std::memory_order_acquire);
  if (before & 1) return false;
  const std::int32_t node = FindInChain(bucket, block);
  if (node == NO_CACHE_NODE) return false;
  value = ByteAt(node, offset);
  std::atomic_thread_fence(std::memory_order_acquire);
  if (bucket.bucket_version.load(std::memory_order_relaxed) != before) return false;
  MarkReferenced(node);
  return true;
}

// The least recently used node, under egtb_cache_lock: nodes hit since they last reached the
// tail go back to the head once (at most one round of the list).
std::int32_t TailAfterSecondChances() {
  for (std::int32_t turns = egtb_cache_block_count; turns > 0 && egtb_lru_tail != NO_CACHE_NODE; --turns) {
    const std::int32_t tail = egtb_lru_tail;
    if (Node(tail).referenced.exchange(0, std::memory_order_relaxed) == 0) break;
    UnlinkRecency(tail);
    PushRecencyHead(tail);
  }
  return egtb_lru_tail;
}

// A node in no bucket and no list: a free one, or the least recently used one evicted.
std::int32_t TakeNodeForMiss() {
  for (;;) {
    AcquireSpinLock(egtb_cache_lock);
    if (egtb_free_list != NO_CACHE_NODE) {
      const std::int32_t taken = egtb_free_list;
      egtb_free_list = Node(taken).lru_next;
      ReleaseSpinLock(egtb_cache_lock);
      return taken;
    }
    const std::int32_t victim = TailAfterSecondChances();
    if (victim == NO_CACHE_NODE) {
      // Every node is being filled by another thread: wait for one to be inserted.
      ReleaseSpinLock(egtb_cache_lock);
      PauseCpu();
      continue;
    }
    const int seen_id = Node(victim).table_id;
    const int seen_side = Node(victim).table_side;
    const std::int32_t seen_block = Node(victim).block_number;
    ReleaseSpinLock(egtb_cache_lock);
    EgtbCacheBucket& bucket = BucketOf(seen_id, seen_side, seen_block);
    AcquireSpinLock(bucket.bucket_lock);
    AcquireSpinLock(egtb_cache_lock);
    const EgtbCacheNode& now = Node(victim);
    const bool unchanged = egtb_lru_tail == victim && now.table_id == seen_id && now.table_side == seen_side &&
                           (now.block_number & BUCKET_MASK) == (seen_block & BUCKET_MASK);
    if (!unchanged) {
      ReleaseSpinLock(egtb_cache_lock);
      ReleaseSpinLock(bucket.bucket_lock);
      continue;
    }
    UnlinkRecency(victim);
    ReleaseSpinLock(egtb_cache_lock);
    UnlinkChain(bucket, victim);
    ReleaseSpinLock(bucket.bucket_lock);
    return victim;
  }
}

// The open stream of a part, opening it when needed; under the side lock.
std::FILE* OpenPart(TablebaseDescriptor& d, int side, int part) {
  std::FILE*& stream = d.part_file[side][part];
  const char* path = d.part_path[side][part].load();
  if (path == nullptr) return nullptr;  // dropped after a failure
  if (stream != nullptr) return stream;
  // Only a regular file: one replaced by a FIFO since the set-up would block the search.
  stream = OpenRegularFile(path, "rb");
  if (stream != nullptr) return stream;
  // Most likely out of file handles: give back every handle, then try once more.
  ReleaseSpinLock(d.side_lock[side]);
  CloseTablebaseFiles();
  AcquireSpinLock(d.side_lock[side]);
  if (stream == nullptr && (path = d.part_path[side][part].load()) != nullptr) stream = OpenRegularFile(path, "rb");
  return stream;
}

bool ReadPlainBlock(std::FILE* file, std::int64_t block_in_part, std::int32_t node) {
  static_assert(sizeof(long) >= sizeof(std::int64_t), "file offsets need 64 bits");
  if (std::fseek(file, static_cast<long>(block_in_part * TB_BLOCK_SIZE), SEEK_SET) != 0) return false;
  const std::size_t got = std::fread(BlockData(node), 1, TB_BLOCK_SIZE, file);
  if (std::ferror(file)) {
    std::clearerr(file);
    return false;
  }
  Node(node).valid_bytes = static_cast<std::int32_t>(got);
  return true;
}

// Reads under the side lock, decodes outside it; the side lock is released either way.
bool ReadCompressedPart(TablebaseDescriptor& d, int side, const CompressedFileHeader& header, std::FILE* file,
                        std::int64_t block_in_part, std::int32_t node) {
  // The pool holds a context for every search thread, so the wait is for a slower one only.
  DecodeBlock* context = nullptr;
  while ((context = TakePooledDecodeBlock()) == nullptr) PauseCpu();
  InitDecodeBlock(context, BlockData(node));
  int fault = ReadCompressedBlock(header, block_in_part, context, file);
  ReleaseSpinLock(d.side_lock[side]);
  if (fault == 0) fault = CompleteBlockDecode(context->expected_size, header, context);
  Node(node).valid_bytes = context->expected_size;
  ReturnPooledDecodeBlock(context);
  return fault == 0;
}

int PartOfBlock(const TablebaseDescriptor& d, std::int64_t block) {
  return (d.table_flags & TB_SPLIT_FILES) ? static_cast<int>(block >> TB_PART_BLOCK_BITS) : 0;
}

// Reads or decodes the block into the node; false on any failure.
bool FillNode(int id, int side, std::int64_t block, std::int32_t node) {
  TablebaseDescriptor& d = tablebase_descriptors[id];
  const int part = PartOfBlock(d, block);
  const std::int64_t block_in_part = (d.table_flags & TB_SPLIT_FILES) ? block & TB_PART_BLOCK_MASK : block;
  if (part >= TB_MAX_PARTS) return false;
  AcquireSpinLock(d.side_lock[side]);
  std::FILE* file = OpenPart(d, side, part);
  if (file != nullptr && d.part_header[side][part] != nullptr) {
    return ReadCompressedPart(d, side, *d.part_header[side][part], file, block_in_part, node);
  }
  const bool filled = file != nullptr && ReadPlainBlock(file, block_in_part, node);
  ReleaseSpinLock(d.side_lock[side]);
  return filled;
}

// A part that failed once counts as not registered until the next set-up.
void DropPart(int id, int side, std::int64_t block) {
  TablebaseDescriptor& d = tablebase_descriptors[id];
  const int part = PartOfBlock(d, block);
  if (part >= TB_MAX_PARTS) return;
  SpinLockGuard guard(d.side_lock[side]);
  std::free(d.part_path[side][part].exchange(nullptr));
  if (std::FILE*& stream = d.part_file[side][part]) {
    std::fclose(stream);
    stream = nullptr;
  }
}

void ReleaseNode(std::int32_t node) {
  SpinLockGuard guard(egtb_cache_lock);
  Node(node).lru_next = egtb_free_list;
  egtb_free_list = node;
}

std::int32_t InsertNode(EgtbCacheBucket& bucket, std::int32_t node, int offset) {
  SpinLockGuard bucket_guard(bucket.bucket_lock);
  {
    SpinLockGuard cache_guard(egtb_cache_lock);
    PushRecencyHead(node);
  }
  PushChainHead(bucket, node);
  return ByteAt(node, offset);
}

// A hit under the bucket lock marks the node used and moves it to the front of its chain.
std::int32_t TakeHit(EgtbCacheBucket& bucket, std::int32_t node, int offset) {
  MarkReferenced(node);
  if (bucket.bucket_head.load(std::memory_order_relaxed) != node) {
    UnlinkChain(bucket, node);
    PushChainHead(bucket, node);
  }
  return ByteAt(node, offset);
}

}  // namespace

bool AllocateTablebaseCacheBuffer(std::int64_t bytes) {
  std::free(egtb_cache_buffer);
  egtb_cache_buffer = nullptr;
  egtb_cache_block_count = 0;
  egtb_cache_nodes = nullptr;
  if (bytes <= 0) return false;
  egtb_cache_buffer = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(bytes)));
  return egtb_cache_buffer != nullptr;
}

int SizeTablebaseCache() {
  CloseTablebaseFiles();
  egtb_cache_block_count = 0;
  egtb_lru_head = egtb_lru_tail = egtb_free_list = NO_CACHE_NODE;
  if (egtb_cache_size < EGTB_MIN_CACHE_BYTES) return 0;
  egtb_cache_nodes = reinterpret_cast<EgtbCacheNode*>(egtb_cache_buffer);
  egtb_cache_block_count = egtb_cache_buffer == nullptr ? 0 : egtb_cache_size / EGTB_NODE_BYTES;
  ResetTablebaseCache();
  return 1;
}

void CloseTablebaseFiles() {
  for (int id = 1; id < TABLEBASE_COUNT; ++id) {
    TablebaseDescriptor& d = tablebase_descriptors[id];
    for (int side = 0; side < 2; ++side) {
      SpinLockGuard guard(d.side_lock[side]);
      for (std::FILE*& stream : d.part_file[side]) {
        if (stream != nullptr) std::fclose(stream);
        stream = nullptr;
      }
    }
  }
}

void ResetTablebaseCache() {
  CloseTablebaseFiles();
  egtb_lru_head = egtb_lru_tail = egtb_free_list = NO_CACHE_NODE;
  if (egtb_cache_block_count == 0) return;
  for (std::int32_t i = egtb_cache_block_count - 1; i >= 0; --i) {
    EgtbCacheNode* node = new (&Node(i)) EgtbCacheNode{};
    node->lru_next = egtb_free_list;
    node->lru_prev = node->chain_prev = NO_CACHE_NODE;
    node->chain_next.store(NO_CACHE_NODE);
    egtb_free_list = i;
  }
  for (TablebaseDescriptor& d : tablebase_descriptors) {
    for (EgtbCacheBucket* buckets : d.cache_buckets) {
      if (buckets == nullptr) continue;
      for (int b = 0; b < EGTB_BUCKETS; ++b) {
        buckets[b].bucket_lock.store(0);
        buckets[b].bucket_head.store(NO_CACHE_NODE);
        buckets[b].bucket_version.store(0);
      }
    }
  }
}

std::int32_t ReadCachedTableByte(int id, int side, std::int64_t block, int offset) {
  if (egtb_cache_block_count == 0 || offset < 0 || offset >= TB_BLOCK_SIZE) return UNKNOWN_TABLE_VALUE;
  EgtbCacheBucket& bucket = BucketOf(id, side, block);
  std::int32_t value = 0;
  if (ReadWithoutLock(bucket, block, offset, value)) return value;
  AcquireSpinLock(bucket.bucket_lock);
  if (const std::int32_t hit = FindInChain(bucket, block); hit != NO_CACHE_NODE) {
    value = TakeHit(bucket, hit, offset);
    ReleaseSpinLock(bucket.bucket_lock);
    return value;
  }
  ReleaseSpinLock(bucket.bucket_lock);
  const std::int32_t node = TakeNodeForMiss();
  // The unlink that took the node out of its chain is seen before any byte of the refill, so
  // a hit that still reads the old chain finds the version changed.
  std::atomic_thread_fence(std::memory_order_release);
  Node(node).table_id = static_cast<std::int16_t>(id);
  Node(node).table_side = static_cast<std::int8_t>(side);
  Node(node).referenced.store(0, std::memory_order_relaxed);
  Node(node).block_number.store(static_cast<std::int32_t>(block), std::memory_order_relaxed);
  Node(node).valid_bytes.store(0, std::memory_order_relaxed);
  if (!FillNode(id, side, block, node)) {
    DropPart(id, side, block);
    ReleaseNode(node);
    return UNKNOWN_TABLE_VALUE;
  }
  return InsertNode(bucket, node, offset);
}

}  // namespace tolvex
