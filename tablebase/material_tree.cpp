// The material tree: built once, filled by the registry, read by every probe.
#include "tablebase/material_tree.h"

#include <algorithm>

#include "tablebase/tablebase_memory.h"

namespace tolvex {

namespace {

// Ten men counts, five for each side, select a path of array lookups that ends at a signed table
// id. BuildMaterialTree has to run first; until then FindLeaf gives null, so stores return false
// and lookups return 0. A node's max_count is the number of men still unspent, which limits the
// tree to materials of at most four men beside the kings.
MaterialTreeNode material_tree{MAX_MEN_BESIDE_KINGS, nullptr, nullptr};
bool material_tree_built = false;

constexpr int LEAF_LEVEL = MATERIAL_LEVELS - 1;

// The leaf id slot for the counts, or null when a count exceeds its node's range.
std::int32_t* FindLeaf(const MaterialCounts& counts) {
  if (!material_tree_built) return nullptr;
  const MaterialTreeNode* node = &material_tree;
  for (int level = 0; level < LEAF_LEVEL; ++level) {
    // The check comes before the indexing. With three pawns against two, the first step leaves a
    // range of 1, and the 2 at level 5 is refused.
    if (counts[level] < 0 || counts[level] > node->max_count) return nullptr;
    node = node->children[counts[level]];
  }
  if (counts[LEAF_LEVEL] < 0 || counts[LEAF_LEVEL] > node->max_count) return nullptr;
  return &node->ids[counts[LEAF_LEVEL]];
}

}  // namespace

MaterialTreeNode* BuildMaterialTreeNode(int range, int levels) {
  auto* node = static_cast<MaterialTreeNode*>(AllocateTablebaseMemory(sizeof(MaterialTreeNode)));
  node->max_count = range;
  if (levels == 0) {
    node->ids = static_cast<std::int32_t*>(AllocateTablebaseMemory(sizeof(std::int32_t) * (range + 1)));
    return node;
  }
  node->children =
      static_cast<MaterialTreeNode**>(AllocateTablebaseMemory(sizeof(MaterialTreeNode*) * (range + 1)));
  // Taking j men here leaves range - j for the levels below, so a node of range 2 has children of
  // ranges 2, 1 and 0.
  for (int j = 0; j <= range; ++j) node->children[j] = BuildMaterialTreeNode(range - j, levels - 1);
  return node;
}

void BuildMaterialTree() {
  if (material_tree_built) return;
  static MaterialTreeNode* root_children[MAX_MEN_BESIDE_KINGS + 1];
  material_tree.children = root_children;
  for (int j = 0; j <= MAX_MEN_BESIDE_KINGS; ++j) {
    root_children[j] = BuildMaterialTreeNode(MAX_MEN_BESIDE_KINGS - j, LEAF_LEVEL - 1);
  }
  material_tree_built = true;
}

const char* CountSideMaterial(const char* text, std::int32_t* five_counts) {
  std::fill(five_counts, five_counts + 5, 0);
  for (; *text != 0 && *text != 'k'; ++text) {
    switch (*text) {
      case 'n': ++five_counts[1]; break;
      case 'b': ++five_counts[2]; break;
      case 'r': ++five_counts[3]; break;
      case 'q': ++five_counts[4]; break;
      default: ++five_counts[0]; break;
    }
  }
  return text;
}

MaterialCounts ParseMaterialName(const char* name) {
  MaterialCounts counts{};
  const char* rest = CountSideMaterial(name + 1, counts.data());
  // Without stepping over the second king, the next count would stop at once and leave that side
  // empty.
  if (*rest == 'k') ++rest;
  CountSideMaterial(rest, counts.data() + 5);
  return counts;
}

bool StoreMaterialTreeValue(const MaterialCounts& counts, std::int32_t value) {
  std::int32_t* leaf = FindLeaf(counts);
  if (leaf == nullptr) return false;
  *leaf = value;
  return true;
}

bool RegisterMaterialSignature(const TablebaseDescriptor& descriptor) {
  const MaterialCounts counts = ParseMaterialName(descriptor.table_name);
  if (!StoreMaterialTreeValue(counts, descriptor.table_id)) return false;
  // If both sides have the same men, the swapped counts reach the same leaf, and storing there
  // would replace +id with -id.
  if (descriptor.table_flags & TB_SHARED_FILE) return true;
  MaterialCounts swapped;
  std::copy(counts.begin() + 5, counts.end(), swapped.begin());
  std::copy(counts.begin(), counts.begin() + 5, swapped.begin() + 5);
  // For kppkp with id 36, two pawns against one hold 36 and one against two hold -36.
  return StoreMaterialTreeValue(swapped, -descriptor.table_id);
}

std::int32_t FindTablebaseId(const MaterialCounts& counts) {
  const std::int32_t* leaf = FindLeaf(counts);
  return leaf == nullptr ? 0 : *leaf;
}

}  // namespace tolvex
