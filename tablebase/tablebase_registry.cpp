// Finding, checking and registering the tablebase files of the tbpath directories.
#include "tablebase/tablebase_registry.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "common/game_state.h"
#include "common/input_file.h"
#include "common/print.h"
#include "tablebase/block_cache.h"
#include "tablebase/compressed_file_header.h"
#include "tablebase/material_tree.h"
#include "tablebase/tablebase_descriptor.h"
#include "tablebase/tablebase_memory.h"
#include "tbindex/index_tables.h"

namespace tolvex {

std::int32_t tb_compressed_files = 0;

namespace {

constexpr char DIRECTORY_SEPARATOR = '/';
constexpr int LAST_FIVE_MAN_ID = 145;

// Ids from which a table has this many men.
struct MenByLargestId {
  int first_id;
  int men;
};
constexpr MenByLargestId MEN_OF_LARGEST_ID[] = {{146, 6}, {36, 5}, {6, 4}, {1, 3}};

int MenOfLargestId(int id) {
  for (const MenByLargestId& row : MEN_OF_LARGEST_ID) {
    if (id >= row.first_id) return row.men;
  }
  return 0;
}

int EntryWidth(const TablebaseDescriptor& d) { return (d.table_flags & TB_WIDE_ENTRIES) ? 2 : 1; }

int SlotSide(const TablebaseDescriptor& d, int side) { return (d.table_flags & TB_SHARED_FILE) ? 0 : side; }

char PartCharacter(int part) { return static_cast<char>(part < 10 ? '0' + part : 'a' + part - 10); }

[[noreturn]] void ReportHeaderFault(const std::string& name, int fault) {
  WriteDirect("*** Unable to read %s - ", name.c_str());
  switch (fault & ERROR_KIND_MASK) {
    case ERROR_KIND_READ: WriteDirect("read error\n"); break;
    case ERROR_KIND_MEMORY: WriteDirect("out of memory\n"); break;
    case ERROR_KIND_BROKEN: WriteDirect("file broken\n"); break;
    default: WriteDirect("error %d\n", fault); break;
  }
  EndTablebaseSetUp();
}

// Checks a compressed part's header; the header, or the process ends.
CompressedFileHeader* CheckCompressedPart(int id, int side, std::FILE* file, const std::string& name) {
  ++tb_compressed_files;
  CompressedFileHeader* header = nullptr;
  if (const int fault = ReadCompressedFileHeader(&header, file)) {
    std::fclose(file);
    ReportHeaderFault(name, fault);
  }
  if (header->block_size != TB_BLOCK_SIZE) {
    std::fclose(file);
    WriteDirect("*** %s: Unsupported block size %d\n", name.c_str(), header->block_size);
    EndTablebaseSetUp();
  }
  const std::uint64_t whole_blocks = static_cast<std::uint64_t>(header->block_count - 1);
  const int width = EntryWidth(tablebase_descriptors[id]);
  const std::uint64_t actual = whole_blocks * (TB_BLOCK_SIZE / width) + header->last_block_size / width;
  CheckTablebaseFileLength(id, side, actual, name);
  return header;
}

void CheckPlainPart(int id, int side, std::FILE* file, const std::string& name) {
  const TablebaseDescriptor& d = tablebase_descriptors[id];
  if ((d.table_flags & TB_WIDE_ENTRIES) || d.entries[side] >= TB_PART_BYTES) return;
  if (std::fseek(file, 0, SEEK_END) != 0) {
    WriteDirect("*** Seek in %s failed\n", name.c_str());
    EndTablebaseSetUp();
  }
  CheckTablebaseFileLength(id, side, static_cast<std::uint64_t>(std::ftell(file)), name);
}

void ForgetRegistrations() {
  for (TablebaseDescriptor& d : tablebase_descriptors) {
    for (int side = 0; side < 2; ++side) {
      std::free(d.cache_buckets[side]);
      d.cache_buckets[side] = nullptr;
      for (int part = 0; part < TB_MAX_PARTS; ++part) {
        std::free(d.part_path[side][part].exchange(nullptr));
        delete d.part_header[side][part];
        d.part_header[side][part] = nullptr;
      }
    }
  }
  for (DecodeBlock*& slot : decode_block_pool) {
    FreeDecodeBlock(slot);
    slot = nullptr;
  }
}

void FillDecodePool() {
  for (DecodeBlock*& slot : decode_block_pool) {
    if (slot != nullptr) continue;
    if (const int fault = AllocateDecodeBlock(&slot)) {
      WriteDirect("*** Cannot allocate decode block: error code %d\n", fault);
      EndTablebaseSetUp();
    }
  }
}

}  // namespace

int TablebasePartCount(int id, int side) {
  const TablebaseDescriptor& d = tablebase_descriptors[id];
  if ((d.table_flags & TB_SPLIT_FILES) == 0) return 1;
  return static_cast<int>(d.entries[side] * EntryWidth(d) / TB_PART_BYTES) + 1;
}

std::vector<std::string> TablebaseFileNames(const std::string& directory, int id, int side, int part) {
  const TablebaseDescriptor& d = tablebase_descriptors[id];
  std::string stem = directory;
  if (!stem.empty() && stem.back() != DIRECTORY_SEPARATOR) stem += DIRECTORY_SEPARATOR;
  stem += d.table_name;
  if (d.table_flags & TB_SPLIT_FILES) stem.append(".").push_back(PartCharacter(part));
  const char* suffix = side == 0 ? "nbw" : "nbb";
  const std::string base = stem + "." + suffix;
  std::vector<std::string> names = {base, base + ".emd"};
  if ((d.table_flags & TB_SPLIT_FILES) == 0) {
    names.push_back(stem + "_" + suffix + ".emd");
    names.push_back(stem + "_" + suffix + "_emd");
    if (id <= LAST_FIVE_MAN_ID) names.push_back(stem + suffix + ".emd");
  }
  return names;
}

std::vector<std::string> SplitTablebasePath(const char* list) {
  std::vector<std::string> directories(1);
  for (const char* p = list; *p; ++p) {
    if (*p == ',' || *p == ';') directories.emplace_back(); else directories.back() += *p;
  }
  return directories;
}

void CheckTablebaseFileLength(int id, int side, std::uint64_t actual, const std::string& name) {
  const TablebaseDescriptor& d = tablebase_descriptors[id];
  const std::uint64_t expected = d.entries[side];
  if (expected == 0) return;
  if ((d.table_flags & TB_SPLIT_FILES) == 0) {
    if (actual == expected) return;
    WriteDirect("*** %s corrupted %" PRIu64 " %" PRIu64 " %" PRIu64 "\n", name.c_str(), expected, expected, actual);
    EndTablebaseSetUp();
  }
  const std::uint64_t part = TB_PART_BYTES / EntryWidth(d);
  if (actual == part || actual == expected % part) return;
  WriteDirect("*** %s corrupted %" PRIu64 " %" PRIu64 " %" PRIu64 "\n", name.c_str(), part, expected % part, actual);
  EndTablebaseSetUp();
}

int RegisterTablebasePart(const std::string& directory, int id, int side, int part) {
  TablebaseDescriptor& d = tablebase_descriptors[id];
  const int slot = SlotSide(d, side);
  if (d.part_path[slot][part].load() != nullptr) return 1;
  const std::vector<std::string> names = TablebaseFileNames(directory, id, side, part);
  std::FILE* file = nullptr;
  std::size_t tried = 0;
  while (tried < names.size() && (file = OpenRegularFile(names[tried].c_str(), "rb")) == nullptr) ++tried;
  if (file == nullptr) return 0;
  const std::string& found = names[tried];
  const bool compressed = tried > 0;  // every name after the plain one is a compressed form
  CompressedFileHeader* header = compressed ? CheckCompressedPart(id, side, file, found) : nullptr;
  if (!compressed) CheckPlainPart(id, side, file, found);
  std::fclose(file);
  if (!RegisterMaterialSignature(d)) {
    WriteDirect("*** Unable to register %s\n", found.c_str());
    EndTablebaseSetUp();
  }
  std::free(d.part_path[slot][part].exchange(CopyTablebaseText(found.c_str())));
  if (d.cache_buckets[slot] == nullptr) {
    d.cache_buckets[slot] = static_cast<EgtbCacheBucket*>(AllocateTablebaseMemory(sizeof(EgtbCacheBucket) * EGTB_BUCKETS));
    for (int b = 0; b < EGTB_BUCKETS; ++b) d.cache_buckets[slot][b].bucket_head = NO_CACHE_NODE;
  }
  delete d.part_header[slot][part];
  d.part_header[slot][part] = header;
  return 1;
}

int RegisterTablebaseSide(int id, const std::string& directory, int side) {
  const int parts = TablebasePartCount(id, side);
  for (int part = 0; part < parts; ++part) {
    if (!RegisterTablebasePart(directory, id, side, part)) break;
  }
  const TablebaseDescriptor& d = tablebase_descriptors[id];
  return d.part_path[SlotSide(d, side)][0].load() != nullptr;
}

int SetUpTablebases() {
  tb_decoder_bytes = 0;
  CloseTablebaseFiles();
  for (TablebaseDescriptor& d : tablebase_descriptors) {
    for (auto& lock : d.side_lock) lock.store(0);
  }
  decode_pool_lock.store(0);
  BuildTablebaseIndexTables();
  BuildMaterialTree();
  ForgetRegistrations();
  int largest = 0;
  for (const std::string& directory : SplitTablebasePath(tbpath)) {
    for (int id = 1; id < TABLEBASE_COUNT; ++id) {
      const bool shared = (tablebase_descriptors[id].table_flags & TB_SHARED_FILE) != 0;
      for (int side = 0; side < (shared ? 1 : 2); ++side) {
        if (RegisterTablebaseSide(id, directory, side)) largest = std::max(largest, id);
      }
    }
  }
  if (tb_compressed_files != 0) FillDecodePool();
  ResetTablebaseCache();
  return MenOfLargestId(largest);
}

}  // namespace tolvex
