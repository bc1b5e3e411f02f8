// The file registry: the names tried, the directories in order, split parts, the men count.
#include <gtest/gtest.h>

#include <filesystem>

#include "block_file_writer.h"
#include "tablebase_test_support.h"

namespace tolvex::testing {
namespace {

namespace fs = std::filesystem;

// Checks how table files are named, looked for and registered, mostly without reading their
// contents. SetUpTablebasesFrom walks a directory list, stores each path it finds in the
// descriptor's part_path by side and part, and returns the number of men of the largest table, or
// 0. MakeFile gives a file its length but no data, so tables of gigabytes cost nothing to stand in
// for; the length has to be right where the set-up compares it with the entry count.
void MakeFile(const std::string& name, std::uint64_t size) {
  WriteBytes(name, {});
  fs::resize_file(name, size);  // sparse: nothing is written
}

TEST(TablebaseRegistry, NamesAreTriedInOrder) {
  EXPECT_EQ(TablebaseFileNames("TB", TablebaseId("kqkr"), 0, 0),
            (std::vector<std::string>{"TB/kqkr.nbw", "TB/kqkr.nbw.emd", "TB/kqkr_nbw.emd", "TB/kqkr_nbw_emd",
                                      "TB/kqkrnbw.emd"}));
  // A directory that already ends in a slash gets no second one, and an empty directory gives the
  // bare file name.
  EXPECT_EQ(TablebaseFileNames("TB/", TablebaseId("kqkr"), 1, 0)[0], "TB/kqkr.nbb");
  EXPECT_EQ(TablebaseFileNames("", TablebaseId("kqk"), 1, 0)[0], "kqk.nbb");
  // Above id 145 no name without a separator; split tables only the first two forms.
  EXPECT_EQ(TablebaseFileNames("T", TablebaseId("krbkrb"), 0, 0),
            (std::vector<std::string>{"T/krbkrb.nbw", "T/krbkrb.nbw.emd", "T/krbkrb_nbw.emd", "T/krbkrb_nbw_emd"}));
  // A part is named by a single character, so that two-digit parts fit too: 9 is "9" and 11 is
  // "b".
  EXPECT_EQ(TablebaseFileNames("T", TablebaseId("krbknp"), 1, 11),
            (std::vector<std::string>{"T/krbknp.b.nbb", "T/krbknp.b.nbb.emd"}));
  EXPECT_EQ(TablebaseFileNames("T", TablebaseId("krbknp"), 0, 9)[0], "T/krbknp.9.nbw");
}

TEST(TablebaseRegistry, PartCounts) {
  EXPECT_EQ(TablebasePartCount(TablebaseId("kqkr"), 0), 1);
  EXPECT_EQ(TablebasePartCount(TablebaseId("krbkrb"), 0), 1);  // over 2^31 bytes, unsplit
  // 17652988800 entries of two bytes make about 16.4 times 2^31 bytes, so 17 parts. The side of
  // kbnpkb below has 18096480000 one-byte entries, about 8.4 parts, so 9.
  EXPECT_EQ(TablebasePartCount(TablebaseId("krbknp"), 0), 17);
  EXPECT_EQ(TablebasePartCount(TablebaseId("kbnpkb"), 1), 9);
}

TEST(TablebaseRegistry, DirectoryListSplitsAtCommasAndSemicolons) {
  EXPECT_EQ(SplitTablebasePath("a;b,c"), (std::vector<std::string>{"a", "b", "c"}));
  // An empty element between two separators is kept, and as a directory it yields file names
  // without a path.
  EXPECT_EQ(SplitTablebasePath("a;;b"), (std::vector<std::string>{"a", "", "b"}));
}

TEST(TablebaseRegistry, NothingFoundGivesNoMen) {
  TestDirectory dir;
  // A directory that does not exist is no error; it simply holds no tables.
  EXPECT_EQ(SetUpTablebasesFrom(dir.File("none")), 0);
  EXPECT_EQ(tablebase_descriptors[TablebaseId("kqk")].part_path[0][0].load(), nullptr);
}

TEST(TablebaseRegistry, FirstDirectoryWinsAndMenFollowTheLargestTable) {
  TestDirectory dir;
  fs::create_directory(dir.File("A"));
  fs::create_directory(dir.File("B"));
  const int kqkr = TablebaseId("kqkr");
  // Only side 0 is made, and in both directories, so the path that is kept tells which directory
  // was taken.
  for (const char* sub : {"A", "B"}) MakeFile(dir.File(sub) + "/kqkr.nbw", tablebase_descriptors[kqkr].entries[0]);
  // One side of a four-man table is enough for the result of 4, while the path of the other side
  // stays null.
  EXPECT_EQ(SetUpTablebasesFrom(dir.File("A") + ";" + dir.File("B")), 4);
  EXPECT_EQ(std::string(tablebase_descriptors[kqkr].part_path[0][0].load()), dir.File("A") + "/kqkr.nbw");
  EXPECT_EQ(tablebase_descriptors[kqkr].part_path[1][0].load(), nullptr);
  MakeFile(dir.File("B") + "/kppkp.nbb", tablebase_descriptors[TablebaseId("kppkp")].entries[1]);
  // The kppkp file exists only in B, so the search must go on through the list after A has
  // supplied a table.
  EXPECT_EQ(SetUpTablebasesFrom(dir.File("A") + ";" + dir.File("B")), 5);
  MakeFile(dir.File("B") + "/krbkrb.nbw", 100);  // large plain tables are not length-checked
  EXPECT_EQ(SetUpTablebasesFrom(dir.File("A") + "," + dir.File("B")), 6);
  // A set-up forgets what the last one found.
  EXPECT_EQ(SetUpTablebasesFrom(dir.File("none")), 0);
  EXPECT_EQ(tablebase_descriptors[kqkr].part_path[0][0].load(), nullptr);
}

// A one-byte split side of three parts (two full parts of 2^31 bytes and the rest) in the
// directories A and B.
class SplitSide : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir.File("A"));
    fs::create_directory(dir.File("B"));
    for (int t = 1; t < TABLEBASE_COUNT && id == 0; ++t)
      for (int s = 0; s < 2 && id == 0; ++s)
        if ((tablebase_descriptors[t].table_flags & (TB_SPLIT_FILES | TB_WIDE_ENTRIES | TB_SHARED_FILE)) ==
                TB_SPLIT_FILES && TablebasePartCount(t, s) == 3)
          id = t, side = s;
    ASSERT_NE(id, 0);
  }
  const TablebaseDescriptor& Descriptor() const { return tablebase_descriptors[id]; }
  std::string PartName(const char* sub, char part) const {
    std::string name = std::string(Descriptor().table_name) + (side == 0 ? ".%.nbw" : ".%.nbb");
    name[name.find('%')] = part;
    return dir.File(sub) + "/" + name;
  }
  std::uint64_t LastPartSize() const { return Descriptor().entries[side] % TB_PART_BYTES; }
  std::string PathList() const { return dir.File("A") + ";" + dir.File("B"); }

  TestDirectory dir;
  int id = 0;
  int side = 0;
};

TEST_F(SplitSide, PartsComeFromSeveralDirectories) {
  const TablebaseDescriptor& d = Descriptor();
  MakeFile(PartName("A", '0'), TB_PART_BYTES);
  MakeFile(PartName("A", '1'), TB_PART_BYTES);
  MakeFile(PartName("B", '2'), LastPartSize());
  SetUpTablebasesFrom(PathList());
  EXPECT_EQ(std::string(d.part_path[side][0].load()), PartName("A", '0'));
  EXPECT_EQ(std::string(d.part_path[side][1].load()), PartName("A", '1'));
  ASSERT_NE(d.part_path[side][2].load(), nullptr);
  EXPECT_EQ(std::string(d.part_path[side][2].load()), PartName("B", '2'));
  EXPECT_NE(d.cache_buckets[side], nullptr);
}

// A part with the wrong entry count takes the whole side out, the parts found before it too
// (plain parts of split tables are not measured).
TEST_F(SplitSide, APartWithTheWrongEntryCountLeavesTheSideOut) {
  const TablebaseDescriptor& d = Descriptor();
  MakeFile(PartName("A", '0'), TB_PART_BYTES);
  MakeFile(PartName("A", '1'), TB_PART_BYTES);
  SaveBlockFile(WriteBlockFile(PatternTable(3 * 8192)), PartName("B", '2') + ".emd");
  EXPECT_EQ(SetUpTablebasesFrom(PathList()), 0);
  for (int part = 0; part < 3; ++part) EXPECT_EQ(d.part_path[side][part].load(), nullptr) << part;
}

// A damaged file leaves its side out of the set-up: a later directory does not fill it, and
// the other side and the other tables are registered.
TEST(TablebaseRegistry, AFileOfTheWrongSizeLeavesItsSideOut) {
  TestDirectory dir;
  fs::create_directory(dir.File("A"));
  fs::create_directory(dir.File("B"));
  const TablebaseDescriptor& kqkr = tablebase_descriptors[TablebaseId("kqkr")];
  MakeFile(dir.File("A") + "/kqkr.nbw", kqkr.entries[0] - 1);
  MakeFile(dir.File("B") + "/kqkr.nbw", kqkr.entries[0]);
  MakeFile(dir.File("B") + "/kqkr.nbb", kqkr.entries[1]);
  MakeFile(dir.File("B") + "/kqk.nbw", tablebase_descriptors[TablebaseId("kqk")].entries[0]);
  EXPECT_EQ(SetUpTablebasesFrom(dir.File("A") + ";" + dir.File("B")), 4);
  EXPECT_EQ(kqkr.part_path[0][0].load(), nullptr);
  ASSERT_NE(kqkr.part_path[1][0].load(), nullptr);
  EXPECT_EQ(std::string(kqkr.part_path[1][0].load()), dir.File("B") + "/kqkr.nbb");
  EXPECT_NE(tablebase_descriptors[TablebaseId("kqk")].part_path[0][0].load(), nullptr);
}

}  // namespace
}  // namespace tolvex::testing
