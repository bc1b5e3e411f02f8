// The index function of every descriptor slot, compiled in parts of 56 table ids so that the
// 880 members build in parallel.
#pragma once

#include <array>

#include "tablebase/tablebase_names.h"
#include "tbindex/index_function.h"

namespace tolvex {

constexpr int INDEX_MEMBERS_PER_PART = 56;
constexpr int INDEX_MEMBER_PARTS = (TABLEBASE_COUNT + INDEX_MEMBERS_PER_PART - 1) / INDEX_MEMBERS_PER_PART;

// [table id - first id of the part][side]; null for "kk" and past the last table.
using IndexMemberPart = std::array<std::array<TablebaseIndexFunction, 2>, INDEX_MEMBERS_PER_PART>;

extern const IndexMemberPart index_members_0;
extern const IndexMemberPart index_members_1;
extern const IndexMemberPart index_members_2;
extern const IndexMemberPart index_members_3;
extern const IndexMemberPart index_members_4;
extern const IndexMemberPart index_members_5;
extern const IndexMemberPart index_members_6;
extern const IndexMemberPart index_members_7;

inline const IndexMemberPart* const INDEX_MEMBER_PART_TABLES[INDEX_MEMBER_PARTS] = {
    &index_members_0, &index_members_1, &index_members_2, &index_members_3,
    &index_members_4, &index_members_5, &index_members_6, &index_members_7,
};

}  // namespace tolvex
