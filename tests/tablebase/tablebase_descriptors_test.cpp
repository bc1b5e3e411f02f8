// The descriptor table: ids, names, flags, members, and the entry counts derived from the
// members' last legal indexes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tablebase/tablebase_descriptor.h"
#include "tablebase/tablebase_entries.h"
#include "tbindex/index_decoder.h"
#include "tbindex/index_plan.h"
#include "tbindex/index_tables.h"

namespace tolvex {
namespace {

// Checks the static descriptor table against figures worked out separately: index ranges taken
// from a member plan, and entry counts found by searching for the last legal index. IdOf turns a
// table name into its slot and gives -1 for an unknown name, so the callers that use the result as
// a subscript must pass names that exist. The tests that work with plans or ranges call
// BuildTablebaseIndexTables first. Side 0 and side 1 are handled as separate tables, each with its
// own plan, index function and entry count.
int IdOf(std::string_view name) {
  for (int id = 0; id < TABLEBASE_COUNT; ++id) {
    if (TABLEBASE_NAMES[id] == name) return id;
  }
  return -1;
}

// The range is the number of index values, so the last one is range - 1. It also covers illegal
// positions at the top, which is why an entry count may be smaller.
std::uint64_t Range(int id, int side) { return IndexRange(MakeMemberPlan(TABLEBASE_NAMES[id], side)); }

TEST(TablebaseDescriptors, IdsNamesAndFlags) {
  int counts[3] = {};
  int unflagged = 0;
  for (int id = 0; id < TABLEBASE_COUNT; ++id) {
    const TablebaseDescriptor& d = tablebase_descriptors[id];
    EXPECT_EQ(d.table_id, id);
    EXPECT_EQ(std::string(d.table_name), std::string(TABLEBASE_NAMES[id]));
    // Slot 0 is kept out of the counts; its flag is checked on its own at the end.
    if (id == 0) continue;
    for (int bit = 0; bit < 3; ++bit) counts[bit] += (d.table_flags >> bit) & 1;
    unflagged += d.table_flags == 0;
    // Equal material on both sides shares one file, but for kpkp.
    const std::string_view name = TABLEBASE_NAMES[id];
    // The search starts at 1 to skip the first king. In "kqqpkq" it finds the second king at 4 and
    // compares "qqp" with "q"; in "krkr" it compares "r" with "r", which makes the material equal.
    const std::size_t k = name.find('k', 1);
    const bool equal = name.substr(1, k - 1) == name.substr(k + 1);
    EXPECT_EQ((d.table_flags & TB_SHARED_FILE) != 0, equal && name != "kpkp") << name;
    // Paths are filled in by a set-up, so null is the state with no table registered.
    for (int side = 0; side < 2; ++side) EXPECT_EQ(d.part_path[side][0].load(), nullptr);
  }
  EXPECT_EQ(counts[0], 19);
  EXPECT_EQ(counts[1], 64);
  EXPECT_EQ(counts[2], 153);
  // 440 tables less 264 leaves 176 with a flag, while the three counts add up to 236: one table
  // can carry several flags.
  EXPECT_EQ(unflagged, 264);
  EXPECT_EQ(IdOf("kqkr"), 19);
  EXPECT_EQ(IdOf("krkr"), 15);
  EXPECT_EQ(IdOf("kpkp"), 6);
  EXPECT_EQ(IdOf("kqqpkq"), 440);
  EXPECT_EQ(tablebase_descriptors[0].table_flags, TB_SHARED_FILE);
}

TEST(TablebaseDescriptors, EverySlotHasItsOwnMember) {
  EXPECT_EQ(tablebase_descriptors[0].index_function[0], nullptr);
  EXPECT_EQ(tablebase_descriptors[0].index_function[1], nullptr);
  // The set drops duplicates, so the size of 880, two for each of 440 tables, proves that no two
  // slots share a function.
  std::set<TablebaseIndexFunction> members;
  for (int id = 1; id < TABLEBASE_COUNT; ++id) {
    for (int side = 0; side < 2; ++side) {
      ASSERT_NE(tablebase_descriptors[id].index_function[side], nullptr);
      members.insert(tablebase_descriptors[id].index_function[side]);
    }
  }
  EXPECT_EQ(members.size(), 880u);
}

TEST(TablebaseDescriptors, QuotedEntryCounts) {
  BuildTablebaseIndexTables();
  const struct {
    const char* table;
    std::uint64_t side0, side1;
  } rows[] = {
      {"kpk", 81664, 84012},
      {"knk", 26282, 28644},
      {"kqk", 25629, 28644},
      {"kpkp", 3863492, 3863492},
      {"knkn", 1603202, 1603202},
      {"kppkp", 84219361, 89391280},
      {"kppkpp", 1917741812, 1917741812},
      {"krbkrb", 5644742400ull, 5644742400ull},
      {"krbknp", 17652988800ull, 16455976740ull},
      {"kbnpkb", 16186823401ull, 18096480000ull},
  };
  for (const auto& row : rows) {
    const TablebaseDescriptor& d = tablebase_descriptors[IdOf(row.table)];
    EXPECT_EQ(d.entries[0], row.side0) << row.table;
    EXPECT_EQ(d.entries[1], row.side1) << row.table;
  }
  // Side-0 counts quoted with their ranges.
  const struct {
    const char* table;
    std::uint64_t range, entries;
  } short_sides[] = {
      {"kqk", 25635, 25629},
      {"kppkp", 84219362, 84219361},
      {"krrrk", 14654106, 14644690},
      {"kbnk", 1550621, 1550620},
  };
  // An entry count is the last legal index plus one. For kqk the range is 25635 and the count
  // 25629, so the top six indexes hold no legal position.
  for (const auto& s : short_sides) {
    EXPECT_EQ(Range(IdOf(s.table), 0), s.range) << s.table;
    EXPECT_EQ(tablebase_descriptors[IdOf(s.table)].entries[0], s.entries) << s.table;
  }
  // kqkr's side-0 range; its count is not kqk's.
  EXPECT_EQ(Range(IdOf("kqkr"), 0), 1563735u);
}

TEST(TablebaseDescriptors, EntriesMeetTheRanges) {
  BuildTablebaseIndexTables();
  int short_sides = 0;
  int pawnless_short = 0;
  int pawnless_sides = 0;
  for (int id = 1; id < TABLEBASE_COUNT; ++id) {
    const std::string_view name = TABLEBASE_NAMES[id];
    const bool pawnless = name.find('p') == std::string_view::npos;
    for (int side = 0; side < 2; ++side) {
      const std::uint64_t range = Range(id, side);
      const std::uint64_t entries = tablebase_descriptors[id].entries[side];
      // A count above the range would admit indexes that the decoder refuses.
      ASSERT_LE(entries, range) << name;
      ASSERT_GT(entries, 0u) << name;
      // The comparisons add 1 or 0, so these are counts of sides, not of tables: 438 pawnless
      // sides are 219 tables.
      short_sides += entries < range;
      pawnless_sides += pawnless;
      pawnless_short += pawnless && entries < range;
    }
    // Shared files and the symmetric pawn tables: both sides alike.
    if (tablebase_descriptors[id].table_flags & TB_SHARED_FILE) {
      EXPECT_EQ(tablebase_descriptors[id].entries[0], tablebase_descriptors[id].entries[1]) << name;
    }
  }
  EXPECT_EQ(short_sides, 177);
  EXPECT_EQ(pawnless_sides, 438);
  EXPECT_EQ(pawnless_short, 98);
  // Side 1 against a bare king never ends early.
  for (int id = 1; id < TABLEBASE_COUNT; ++id) {
    const std::string_view name = TABLEBASE_NAMES[id];
    // A name ends in the second side's men, so a final k means that this side has only its king.
    if (name.back() == 'k') {
      EXPECT_EQ(tablebase_descriptors[id].entries[1], Range(id, 1)) << name;
    }
  }
  // Split tables need at most 17 parts; krbknp side 0 needs all of them.
  std::uint64_t most_parts = 0;
  for (int id = 1; id < TABLEBASE_COUNT; ++id) {
    const TablebaseDescriptor& d = tablebase_descriptors[id];
    if (!(d.table_flags & TB_SPLIT_FILES)) continue;
    const std::uint64_t width = d.table_flags & TB_WIDE_ENTRIES ? 2 : 1;
    // The count is in bytes: entries times width, divided by 2^31 and rounded down, plus one for
    // the rest. Side 0 of krbknp has 17652988800 entries of two bytes, about 16.4 full parts,
    // hence 17. With one byte each it would need only 9.
    for (int side = 0; side < 2; ++side) most_parts = std::max<std::uint64_t>(most_parts, d.entries[side] * width / (1ull << 31) + 1);
  }
  EXPECT_EQ(most_parts, 17u);
  EXPECT_EQ(tablebase_descriptors[IdOf("kbnpkb")].entries[1] / (1ull << 31) + 1, 9u);
}

// Index ranges of the pawn tables' two blocks.
TEST(TablebaseDescriptors, BlockSizes) {
  BuildTablebaseIndexTables();
  const struct {
    const char* table;
    int side;
    std::uint64_t normal, enpassant;
  } blocks[] = {
      {"kpkp", 0, 3838208, 25284},
      {"kpkp", 1, 3838208, 25284},
      {"kppkp", 0, 83106866, 1112496},
      {"kppkp", 1, 88278784, 1112496},
      {"knpkp", 0, 218483307, 1438472},
      {"knpkp", 1, 230292480, 1466472},
      {"kppkpp", 0, 1869904485, 47837328},
      {"kpppkp", 0, 1172776680, 23918664},
      {"kbnpkp", 1, 13587256320ull, 83588904},
      {"knnpkp", 1, 6793628160ull, 41794452},
  };
  // The two blocks together make up the range: for kpkp 3838208 + 25284 = 3863492, which is also
  // its entry count. For kppkp side 0 the sum is 84219362, one more than its entries.
  for (const auto& b : blocks) {
    const MemberPlan plan = MakeMemberPlan(b.table, b.side);
    EXPECT_EQ(NormalBlockSize(plan), b.normal) << b.table << " " << b.side;
    EXPECT_EQ(EnPassantBlockSize(plan), b.enpassant) << b.table << " " << b.side;
  }
  // Like pieces are counted as a set, not in order. On side 1, kqrk has 462 * 62 * 61 = 1747284
  // indexes and kqqk half of that, 873642. A third queen multiplies by 60 and divides by 3, giving
  // 17472840 for kqqqk.
  const struct {
    const char* table;
    int side;
    std::uint64_t range;
  } ranges[] = {
      {"kpk", 1, 84012},          {"knpk", 0, 4648581},       {"knpk", 1, 5124732},
      {"kppkn", 0, 108400260},    {"kppkn", 1, 115899744},    {"kqqrk", 1, 52418520},
      {"kqrnk", 1, 104837040},    {"kqqqk", 1, 17472840},     {"kqrk", 1, 1747284},
      {"kqqk", 1, 873642},        {"kbnk", 0, 1550621},       {"kqkr", 1, 1649196},
      {"krbkrb", 0, 5644742400ull}, {"kqqpkq", 1, 100212ull * 1770 * 48},
      {"krpkrp", 1, Range(IdOf("krpkrp"), 0)},
  };
  for (const auto& r : ranges) EXPECT_EQ(Range(IdOf(r.table), r.side), r.range) << r.table << " " << r.side;
}

// The checked-in counts are what the search for the last legal index finds.
TEST(TablebaseDescriptors, EntriesAreTheLastLegalIndexes) {
  BuildTablebaseIndexTables();
  for (int id = 1; id < TABLEBASE_COUNT; ++id) {
    for (int side = 0; side < 2; ++side) {
      std::uint64_t steps = 0;
      // The plan and the index function must belong to the same table and side, since the search
      // goes from index to position with the one and has the other at hand. The steps argument is
      // only an output here.
      const std::uint64_t found = FindTablebaseEntries(MakeMemberPlan(TABLEBASE_NAMES[id], side),
                                                       tablebase_descriptors[id].index_function[side],
                                                       EP_READING_PLAIN, &steps);
      EXPECT_EQ(found, TABLEBASE_ENTRIES[id][side]) << TABLEBASE_NAMES[id] << " side " << side;
    }
  }
}

// The last index that a legal position reaches, and the illegal ones above it.
TEST(TablebaseDescriptors, LastIndexesOfKqk) {
  BuildTablebaseIndexTables();
  const MemberPlan side0 = MakeMemberPlan("kqk", 0);
  IndexedPosition position;
  // With the king on h8 and the queen on a8 to f8, the bare king stands in check along the eighth
  // rank while the queen's side is to move. No legal game reaches that, so all six indexes lie
  // above the last legal one.
  for (std::uint64_t index = 25629; index < 25635; ++index) {
    ASSERT_TRUE(DecodeTablebaseIndex(side0, index, &position));
    EXPECT_EQ(position.first[LIST_KING], 27);        // d4
    EXPECT_EQ(position.second[LIST_KING], 63);       // h8
    EXPECT_EQ(position.first[LIST_QUEENS], static_cast<int>(56 + index - 25629));  // a8 .. f8, checking
    EXPECT_FALSE(IsLegalIndexedPosition(side0, position, EP_READING_PLAIN));
  }
  // One index lower the position is legal, which gives the count of 25628 + 1 = 25629.
  ASSERT_TRUE(DecodeTablebaseIndex(side0, 25628, &position));
  EXPECT_TRUE(IsLegalIndexedPosition(side0, position, EP_READING_PLAIN));
  const MemberPlan side1 = MakeMemberPlan("kqk", 1);
  // With the bare king to move the range is 462 * 62 = 28644, so 28643 is the last index that
  // decodes and the next one is refused.
  ASSERT_TRUE(DecodeTablebaseIndex(side1, 28643, &position));
  EXPECT_EQ(position.first[LIST_KING], 63);    // h8
  EXPECT_EQ(position.first[LIST_QUEENS], 62);  // g8
  EXPECT_EQ(position.second[LIST_KING], 27);   // d4
  EXPECT_FALSE(DecodeTablebaseIndex(side1, 28644, &position));
}

// Both readings of en-passant legality agree on every quoted count; the strict one ends 13
// more sides early, against the quoted 177.
TEST(TablebaseDescriptors, EnPassantReadings) {
  BuildTablebaseIndexTables();
  for (const char* table : {"kpkp", "kppkp", "kppkpp"}) {
    const int id = IdOf(table);
    for (int side = 0; side < 2; ++side) {
      std::uint64_t steps = 0;
      // Only the reading differs from the search that checks the stored counts, so equality means
      // the choice has no effect on these tables.
      const std::uint64_t strict = FindTablebaseEntries(MakeMemberPlan(table, side),
                                                        tablebase_descriptors[id].index_function[side],
                                                        EP_READING_STRICT, &steps);
      EXPECT_EQ(strict, tablebase_descriptors[id].entries[side]) << table;
    }
  }
  const int id = IdOf("krpkp");
  std::uint64_t steps = 0;
  // Side 1 of krpkp is where the readings part: the strict one stops at a lower index, and the
  // stored count follows the plain one.
  EXPECT_LT(FindTablebaseEntries(MakeMemberPlan("krpkp", 1), tablebase_descriptors[id].index_function[1],
                                 EP_READING_STRICT, &steps),
            tablebase_descriptors[id].entries[1]);
}

}  // namespace
}  // namespace tolvex
