// The material tree: names parsed to counts, both colourings registered, lookups.
#include <gtest/gtest.h>

#include "tablebase/material_tree.h"
#include "tablebase_test_support.h"

namespace tolvex::testing {
namespace {

MaterialCounts Counts(std::initializer_list<int> first, std::initializer_list<int> second) {
  MaterialCounts counts{};
  std::copy(first.begin(), first.end(), counts.begin());
  std::copy(second.begin(), second.end(), counts.begin() + 5);
  return counts;
}

TEST(MaterialTree, NamesParseToCountsOfBothSides) {
  EXPECT_EQ(ParseMaterialName("kqkr"), Counts({0, 0, 0, 0, 1}, {0, 0, 0, 1, 0}));
  EXPECT_EQ(ParseMaterialName("krpkp"), Counts({1, 0, 0, 1, 0}, {1, 0, 0, 0, 0}));
  EXPECT_EQ(ParseMaterialName("kbnkbn"), Counts({0, 1, 1, 0, 0}, {0, 1, 1, 0, 0}));
  std::int32_t five[5];
  const char* rest = CountSideMaterial("xqqkr", five);
  EXPECT_STREQ(rest, "kr");
  EXPECT_EQ(five[0], 1);  // an unknown letter counts as a pawn
  EXPECT_EQ(five[4], 2);
}

TEST(MaterialTree, RegisteredTablesAreFoundInBothColourings) {
  BuildMaterialTree();
  for (const char* name : {"kqkr", "krkr", "kpkp"}) {
    ASSERT_TRUE(RegisterMaterialSignature(tablebase_descriptors[TablebaseId(name)]));
  }
  // White queen against black rook: +19; a white rook against a black queen: -19.
  EXPECT_EQ(FindTablebaseId(Counts({0, 0, 0, 0, 1}, {0, 0, 0, 1, 0})), 19);
  EXPECT_EQ(FindTablebaseId(Counts({0, 0, 0, 1, 0}, {0, 0, 0, 0, 1})), -19);
  EXPECT_EQ(FindTablebaseId(Counts({0, 0, 0, 1, 0}, {0, 0, 0, 1, 0})), 15);
  EXPECT_EQ(FindTablebaseId(Counts({1, 0, 0, 0, 0}, {1, 0, 0, 0, 0})), -6);
  // Seven men, and material of no registered table.
  EXPECT_EQ(FindTablebaseId(Counts({2, 0, 0, 1, 0}, {1, 0, 0, 0, 1})), 0);
  EXPECT_EQ(FindTablebaseId(Counts({0, 0, 0, 0, 5}, {0, 0, 0, 0, 0})), 0);
  EXPECT_EQ(FindTablebaseId(Counts({0, 0, 1, 0, 0}, {0, 1, 0, 0, 0})), 0);
  EXPECT_FALSE(StoreMaterialTreeValue(Counts({0, 3, 0, 0, 0}, {0, 0, 2, 0, 0}), 99));
}

}  // namespace
}  // namespace tolvex::testing
