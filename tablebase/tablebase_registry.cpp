// Finding, checking and registering the tablebase files of the tbpath directories.
#include "tablebase/tablebase_registry.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "common/control_block.h"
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

// Turns the directories of tbpath into registered table sides. SetUpTablebases drops the previous
// state, then walks directory by directory, id by id and side by side. Each part is looked up
// under its possible names, checked against the entry count in its descriptor, and only then gets
// its path and header in tablebase_descriptors, where the probe finds them. The first directory
// that holds a part wins, while a damaged part removes its whole side through refused_sides until
// the next set-up. Bad files are only reported; failures of allocation or signature registration
// end the process.
std::int32_t tb_compressed_files = 0;

namespace {

constexpr char DIRECTORY_SEPARATOR = '/';
// Has to agree with the 146 that opens the six-man row of MEN_OF_LARGEST_ID.
constexpr int LAST_FIVE_MAN_ID = 145;

// Ids from which a table has this many men.
struct MenByLargestId {
  int first_id;
  int men;
};
// Rows must stay in descending order of first_id, because the first row that fits is taken: id 40
// fails 146, passes 36 and gives 5.
constexpr MenByLargestId MEN_OF_LARGEST_ID[] = {{146, 6}, {36, 5}, {6, 4}, {1, 3}};

int MenOfLargestId(int id) {
  for (const MenByLargestId& row : MEN_OF_LARGEST_ID) {
    if (id >= row.first_id) return row.men;
  }
  return 0;
}

int EntryWidth(const TablebaseDescriptor& d) { return (d.table_flags & TB_WIDE_ENTRIES) ? 2 : 1; }

// Both sides of a shared table use slot 0. Paths, headers, cache buckets and refusals are indexed
// by this slot, while entry counts and file names go by the side itself.
int SlotSide(const TablebaseDescriptor& d, int side) { return (d.table_flags & TB_SHARED_FILE) ? 0 : side; }

char PartCharacter(int part) { return static_cast<char>(part < 10 ? '0' + part : 'a' + part - 10); }

// A damaged file costs its table side only; the user is told, through the interface in
// xboard mode: the lead-in of each such message.
const char* DamagedFileLeadIn() { return xboard_mode ? "tellusererror " : "ERROR!  "; }

// A fault of none of the three kinds is printed as its whole number, not just the masked bits.
void ReportHeaderFault(const std::string& name, int fault) {
  const char* reason = nullptr;
  switch (fault & ERROR_KIND_MASK) {
    case ERROR_KIND_READ: reason = "read error"; break;
    case ERROR_KIND_MEMORY: reason = "out of memory"; break;
    case ERROR_KIND_BROKEN: reason = "file broken"; break;
  }
  if (reason != nullptr)
    EmitMessage(SHOW_ALWAYS, "%sUnable to read %s - %s\n", DamagedFileLeadIn(), name.c_str(), reason);
  else
    EmitMessage(SHOW_ALWAYS, "%sUnable to read %s - error %d\n", DamagedFileLeadIn(), name.c_str(), fault);
}

// Checks a compressed part's header; the header, or null when it cannot be read, its blocks
// are not of 8192 bytes or its entry count is wrong.
CompressedFileHeader* CheckCompressedPart(int id, int side, std::FILE* file, const std::string& name) {
  // On success the header belongs to the caller; the later failure paths free it here.
  CompressedFileHeader* header = nullptr;
  if (const int fault = ReadCompressedFileHeader(&header, file)) {
    ReportHeaderFault(name, fault);
    return nullptr;
  }
  if (header->block_size != TB_BLOCK_SIZE) {
    EmitMessage(SHOW_ALWAYS, "%s%s: Unsupported block size %d\n", DamagedFileLeadIn(), name.c_str(),
                header->block_size);
    FreeCompressedFileHeader(header);
    return nullptr;
  }
  // All blocks but the last are full, so the entry count follows without decoding. Three blocks
  // with 100 bytes in the last give 2 * 8192 + 100 = 16484 one-byte entries, or 2 * 4096 + 50 =
  // 8242 wide ones.
  const std::uint64_t whole_blocks = static_cast<std::uint64_t>(header->block_count - 1);
  const int width = EntryWidth(tablebase_descriptors[id]);
  const std::uint64_t actual = whole_blocks * (TB_BLOCK_SIZE / width) + header->last_block_size / width;
  if (!CheckTablebaseFileLength(id, side, actual, name)) {
    FreeCompressedFileHeader(header);
    return nullptr;
  }
  ++tb_compressed_files;
  return header;
}

// False when the file's size cannot be found or is not the table's.
bool CheckPlainPart(int id, int side, std::FILE* file, const std::string& name) {
  const TablebaseDescriptor& d = tablebase_descriptors[id];
  // Wide tables and sides of 2^31 entries or more are accepted without measuring. For the others
  // an entry is one byte, so the file size can be compared directly with the entry count.
  if ((d.table_flags & TB_WIDE_ENTRIES) || d.entries[side] >= TB_PART_BYTES) return true;
  const long size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
  if (size < 0) {
    EmitMessage(SHOW_ALWAYS, "%sSeek in %s failed\n", DamagedFileLeadIn(), name.c_str());
    return false;
  }
  return CheckTablebaseFileLength(id, side, static_cast<std::uint64_t>(size), name);
}

void ReportCorruptedFile(const std::string& name, std::uint64_t expected, std::uint64_t last_part,
                         std::uint64_t actual) {
  EmitMessage(SHOW_ALWAYS, "%s%s corrupted %" PRIu64 " %" PRIu64 " %" PRIu64 "\n", DamagedFileLeadIn(), name.c_str(),
              expected, last_part, actual);
}

// Sides with a damaged part, left out for the rest of the set-up.
std::array<std::array<bool, 2>, TABLEBASE_COUNT> refused_sides{};

// Clears all part slots, filled or not, so it works on a partly registered side. The cache buckets
// stay allocated until ForgetRegistrations frees them.
void ForgetSide(TablebaseDescriptor& d, int slot) {
  for (int part = 0; part < TB_MAX_PARTS; ++part) {
    std::free(d.part_path[slot][part].exchange(nullptr));
    if (d.part_header[slot][part] != nullptr) FreeCompressedFileHeader(d.part_header[slot][part]);
    d.part_header[slot][part] = nullptr;
  }
}

void ForgetRegistrations() {
  for (TablebaseDescriptor& d : tablebase_descriptors) {
    for (int side = 0; side < 2; ++side) {
      std::free(d.cache_buckets[side]);
      d.cache_buckets[side] = nullptr;
      ForgetSide(d, side);
    }
  }
  for (DecodeBlock*& slot : decode_block_pool) {
    FreeDecodeBlock(slot);
    slot = nullptr;
  }
  // Gives sides refused in the previous set-up a new chance.
  refused_sides = {};
}

// Looking at part 0 is enough, since parts are registered upward from 0 and a refusal removes them
// all. Gives 0 when nothing is registered.
int LargestRegisteredId() {
  int largest = 0;
  for (int id = 1; id < TABLEBASE_COUNT; ++id) {
    const TablebaseDescriptor& d = tablebase_descriptors[id];
    if (d.part_path[0][0].load() != nullptr || d.part_path[1][0].load() != nullptr) largest = id;
  }
  return largest;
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
  // With 3,000,000,000 entries, one-byte entries give 1 + 1 = 2 parts and wide ones 2 + 1 = 3. An
  // exact multiple of 2^31 bytes counts one further, empty part.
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
  // The plain name must stay first: RegisterTablebasePart treats a hit at any later position as
  // compressed.
  std::vector<std::string> names = {base, base + ".emd"};
  if ((d.table_flags & TB_SPLIT_FILES) == 0) {
    names.push_back(stem + "_" + suffix + ".emd");
    names.push_back(stem + "_" + suffix + "_emd");
    if (id <= LAST_FIVE_MAN_ID) names.push_back(stem + suffix + ".emd");
  }
  return names;
}

// Empty items are kept, so "a;;b" gives three directories, and the result has at least one
// element. An empty directory leaves the file name without a prefix.
std::vector<std::string> SplitTablebasePath(const char* list) {
  std::vector<std::string> directories(1);
  for (const char* p = list; *p; ++p) {
    if (*p == ',' || *p == ';') directories.emplace_back(); else directories.back() += *p;
  }
  return directories;
}

bool CheckTablebaseFileLength(int id, int side, std::uint64_t actual, const std::string& name) {
  const TablebaseDescriptor& d = tablebase_descriptors[id];
  const std::uint64_t expected = d.entries[side];
  // An entry count of 0 in the descriptor accepts any length.
  if (expected == 0) return true;
  if ((d.table_flags & TB_SPLIT_FILES) == 0) {
    if (actual == expected) return true;
    ReportCorruptedFile(name, expected, expected, actual);
    return false;
  }
  // Lengths are in entries, not bytes. For a split side of 3,000,000,000 one-byte entries, a part
  // may hold 2147483648 or the remaining 852516352.
  const std::uint64_t part = TB_PART_BYTES / EntryWidth(d);
  if (actual == part || actual == expected % part) return true;
  ReportCorruptedFile(name, part, expected % part, actual);
  return false;
}

PartRegistration RegisterTablebasePart(const std::string& directory, int id, int side, int part) {
  TablebaseDescriptor& d = tablebase_descriptors[id];
  const int slot = SlotSide(d, side);
  // A part found in an earlier directory is kept and not looked for again.
  if (d.part_path[slot][part].load() != nullptr) return PartRegistration::kRegistered;
  const std::vector<std::string> names = TablebaseFileNames(directory, id, side, part);
  std::FILE* file = nullptr;
  std::size_t tried = 0;
  while (tried < names.size() && (file = OpenRegularFile(names[tried].c_str(), "rb")) == nullptr) ++tried;
  if (file == nullptr) return PartRegistration::kMissing;
  const std::string& found = names[tried];
  const bool compressed = tried > 0;  // every name after the plain one is a compressed form
  CompressedFileHeader* header = compressed ? CheckCompressedPart(id, side, file, found) : nullptr;
  const bool sound = compressed ? header != nullptr : CheckPlainPart(id, side, file, found);
  std::fclose(file);
  if (!sound) return PartRegistration::kRefused;
  if (!RegisterMaterialSignature(d)) {
    WriteDirect("*** Unable to register %s\n", found.c_str());
    EndTablebaseSetUp();
  }
  std::free(d.part_path[slot][part].exchange(CopyTablebaseText(found.c_str())));
  // The first registered part of a slot creates the buckets; its other parts share them.
  if (d.cache_buckets[slot] == nullptr) {
    d.cache_buckets[slot] = static_cast<EgtbCacheBucket*>(AllocateTablebaseMemory(sizeof(EgtbCacheBucket) * EGTB_BUCKETS));
    for (int b = 0; b < EGTB_BUCKETS; ++b) d.cache_buckets[slot][b].bucket_head = NO_CACHE_NODE;
  }
  delete d.part_header[slot][part];
  // Null for a plain part.
  d.part_header[slot][part] = header;
  return PartRegistration::kRegistered;
}

int RegisterTablebaseSide(int id, const std::string& directory, int side) {
  TablebaseDescriptor& d = tablebase_descriptors[id];
  const int slot = SlotSide(d, side);
  if (refused_sides[id][slot]) return 0;
  const int parts = TablebasePartCount(id, side);
  // Stops at the first missing part but keeps those before it, so a later directory can supply the
  // rest: part 0 from one directory and part 1 from the next make a full side.
  for (int part = 0; part < parts; ++part) {
    const PartRegistration registration = RegisterTablebasePart(directory, id, side, part);
    if (registration == PartRegistration::kRegistered) continue;
    // A side is read whole or not at all: its parts from earlier directories go too.
    if (registration == PartRegistration::kRefused) {
      // Also stops later directories from registering this side again.
      refused_sides[id][slot] = true;
      ForgetSide(d, slot);
    }
    break;
  }
  return d.part_path[slot][0].load() != nullptr;
}

int SetUpTablebases() {
  // Nothing may be probing during set-up: the locks are overwritten and the paths, headers and
  // buckets freed.
  CloseTablebaseFiles();
  for (TablebaseDescriptor& d : tablebase_descriptors) {
    for (auto& lock : d.side_lock) lock.store(0);
  }
  decode_pool_lock.store(0);
  BuildTablebaseIndexTables();
  BuildMaterialTree();
  // Must come before the scan, which would otherwise keep the old paths as already registered.
  ForgetRegistrations();
  tb_decoder_bytes = 0;
  for (const std::string& directory : SplitTablebasePath(tbpath)) {
    for (int id = 1; id < TABLEBASE_COUNT; ++id) {
      const bool shared = (tablebase_descriptors[id].table_flags & TB_SHARED_FILE) != 0;
      // A shared file is scanned once, as side 0.
      for (int side = 0; side < (shared ? 1 : 2); ++side) RegisterTablebaseSide(id, directory, side);
    }
  }
  // The pool was emptied above, so it is refilled in each set-up once any compressed part has been
  // counted, as the count is not reset here.
  if (tb_compressed_files != 0) FillDecodePool();
  ResetTablebaseCache();
  // A side refused in a later directory may take back one counted in an earlier one.
  return MenOfLargestId(LargestRegisteredId());
}

}  // namespace tolvex
