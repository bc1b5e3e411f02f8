// The record of one endgame tablebase and the process-wide table of all of them.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "tablebase/tablebase_names.h"
#include "tbindex/index_function.h"

namespace tolvex {

constexpr std::int32_t TB_SHARED_FILE = 1;   // side 1 is read from side 0's ".nbw" file
constexpr std::int32_t TB_WIDE_ENTRIES = 2;  // two bytes per position
constexpr std::int32_t TB_SPLIT_FILES = 4;   // part files of 2^31 bytes
constexpr int TB_MAX_PARTS = 18;

struct CompressedFileHeader;
struct EgtbCacheBucket;

struct TablebaseDescriptor {
  std::int32_t table_id;
  std::int32_t table_flags;
  TablebaseIndexFunction index_function[2];  // [0] first-named side to move, [1] second-named
  char table_name[8];
  std::uint64_t entries[2];  // one more than the last legal index of each side
  // Run-time state of the files, filled by the registry and the cache.
  // Atomic so that a failing part can be dropped while other threads probe the side.
  std::atomic<char*> part_path[2][TB_MAX_PARTS];
  std::atomic<std::int32_t> side_lock[2];
  std::FILE* part_file[2][TB_MAX_PARTS];
  CompressedFileHeader* part_header[2][TB_MAX_PARTS];
  EgtbCacheBucket* cache_buckets[2];
};

extern TablebaseDescriptor tablebase_descriptors[TABLEBASE_COUNT];

}  // namespace tolvex
