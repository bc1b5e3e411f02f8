// The material tree: the signed table id of every material registered, by its ten men counts.
#pragma once

#include <cstdint>

#include "tablebase/piece_square_list.h"
#include "tablebase/tablebase_descriptor.h"

namespace tolvex {

// Ten levels, one per count of MaterialCounts: levels 1-9 lead to children of range
// max_count - j, level 10 holds the ids.
struct MaterialTreeNode {
  std::int32_t max_count;
  MaterialTreeNode** children;  // levels 1-9
  std::int32_t* ids;            // level 10
};

constexpr int MATERIAL_LEVELS = 10;
constexpr int MAX_MEN_BESIDE_KINGS = 4;

void BuildMaterialTree();
MaterialTreeNode* BuildMaterialTreeNode(int range, int levels);

// Counts "n" "b" "r" "q" and any other letter as a pawn, up to a "k" or the end; returns where
// it stopped.
const char* CountSideMaterial(const char* text, std::int32_t* five_counts);
MaterialCounts ParseMaterialName(const char* name);

bool StoreMaterialTreeValue(const MaterialCounts& counts, std::int32_t value);
bool RegisterMaterialSignature(const TablebaseDescriptor& descriptor);
// +id: White plays the table's first-named side; -id: colours reversed; 0: no table.
std::int32_t FindTablebaseId(const MaterialCounts& counts);

}  // namespace tolvex
