// The descriptor table: names, flags, entry counts and the index function of each side.
#include "tablebase/tablebase_descriptor.h"

#include <algorithm>

#include "tablebase/index_members.h"
#include "tablebase/tablebase_entries.h"

namespace tolvex {

TablebaseDescriptor tablebase_descriptors[TABLEBASE_COUNT];

namespace {

bool Listed(const auto& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

std::int32_t FlagsOf(std::string_view name) {
  return (Listed(SHARED_FILE_TABLES, name) ? TB_SHARED_FILE : 0) |
         (Listed(WIDE_ENTRY_TABLES, name) ? TB_WIDE_ENTRIES : 0) |
         (Listed(SPLIT_FILE_TABLES, name) ? TB_SPLIT_FILES : 0);
}

// The constant fields, filled before main; the run-time fields start empty.
bool FillTablebaseDescriptors() {
  for (int id = 0; id < TABLEBASE_COUNT; ++id) {
    TablebaseDescriptor& d = tablebase_descriptors[id];
    const std::string_view name = TABLEBASE_NAMES[id];
    d.table_id = id;
    d.table_flags = id == 0 ? TB_SHARED_FILE : FlagsOf(name);
    const auto& members = (*INDEX_MEMBER_PART_TABLES[id / INDEX_MEMBERS_PER_PART])[id % INDEX_MEMBERS_PER_PART];
    d.index_function[0] = members[0];
    d.index_function[1] = members[1];
    std::copy(name.begin(), name.end(), d.table_name);
    d.entries[0] = TABLEBASE_ENTRIES[id][0];
    d.entries[1] = TABLEBASE_ENTRIES[id][1];
  }
  return true;
}

const bool descriptors_filled = FillTablebaseDescriptors();

}  // namespace

}  // namespace tolvex
