// Helpers for tablebase tests: files in a test directory, set-up with a cache, table ids.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "../control/test_directory.h"
#include "common/game_state.h"
#include "tablebase/block_cache.h"
#include "tablebase/tablebase_descriptor.h"
#include "tablebase/tablebase_probe.h"
#include "tablebase/tablebase_registry.h"

namespace tolvex::testing {

inline int TablebaseId(std::string_view name) {
  for (int id = 0; id < TABLEBASE_COUNT; ++id)
    if (TABLEBASE_NAMES[id] == name) return id;
  ADD_FAILURE() << "no table " << name;
  return 0;
}

inline void WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Set by every set-up of a test, cleared when the tables are forgotten after the test.
inline bool test_tables_set_up = false;

// Scans the directory list and sizes a cache of the given bytes; returns the men found.
inline int SetUpTablebasesFrom(const std::string& path_list, int cache_bytes = 1048576) {
  test_tables_set_up = true;
  std::snprintf(tbpath, sizeof(tbpath), "%s", path_list.c_str());
  const int men = SetUpTablebases();
  egtb_cache_size = cache_bytes;
  AllocateTablebaseCacheBuffer(cache_bytes);
  SizeTablebaseCache();
  tb_max_pieces = men;
  egtb_enabled = men != 0;
  return men;
}

// A plain one-byte table whose byte at every index is a function of the index, 127 (unknown)
// at every 97th.
inline std::uint8_t PatternByte(std::uint64_t index) {
  if (index % 97 == 13) return 127;
  return static_cast<std::uint8_t>((index * 2654435761u) >> 13);
}

inline std::vector<std::uint8_t> PatternTable(std::uint64_t entries) {
  std::vector<std::uint8_t> bytes(entries);
  for (std::uint64_t i = 0; i < entries; ++i) bytes[i] = PatternByte(i);
  return bytes;
}

}  // namespace tolvex::testing
