// Instantiates the members of one part of the table ids; included by the part files only.
#pragma once

#include <utility>

#include "tablebase/index_members.h"
#include "tbindex/index_scheme.h"

namespace tolvex {

template <int Id, int Side>
constexpr TablebaseIndexFunction MemberOfTable() {
  if constexpr (Id == 0 || Id >= TABLEBASE_COUNT) {
    return nullptr;
  } else {
    return IndexMember<EncodeTableName(TABLEBASE_NAMES[Id]), Side>();
  }
}

template <int Part>
constexpr IndexMemberPart MemberRows() {
  return []<std::size_t... I>(std::index_sequence<I...>) {
    constexpr int first = Part * INDEX_MEMBERS_PER_PART;
    return IndexMemberPart{{{MemberOfTable<first + static_cast<int>(I), 0>(),
                             MemberOfTable<first + static_cast<int>(I), 1>()}...}};
  }(std::make_index_sequence<INDEX_MEMBERS_PER_PART>{});
}

}  // namespace tolvex
