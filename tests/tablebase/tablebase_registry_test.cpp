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

TEST(TablebaseRegistry, SplitPartsComeFromSeveralDirectories) {
  TestDirectory dir;
  fs::create_directory(dir.File("A"));
  fs::create_directory(dir.File("B"));
  // A one-byte split side of three parts: two full parts of 2^31 bytes and the rest.
  int id = 0;
  int side = 0;
  // Takes the first side that is split, has one-byte entries, shares no file and needs three
  // parts. All three flags are in the mask so that the wide and shared ones are known to be clear,
  // which makes bytes and entries the same number.
  for (int t = 1; t < TABLEBASE_COUNT && id == 0; ++t)
    for (int s = 0; s < 2 && id == 0; ++s)
      if ((tablebase_descriptors[t].table_flags & (TB_SPLIT_FILES | TB_WIDE_ENTRIES | TB_SHARED_FILE)) ==
              TB_SPLIT_FILES && TablebasePartCount(t, s) == 3)
        id = t, side = s;
  ASSERT_NE(id, 0);
  const TablebaseDescriptor& d = tablebase_descriptors[id];
  // The percent sign holds the place of the part character, which part_name fills in.
  const std::string stem = std::string(d.table_name) + (side == 0 ? ".%.nbw" : ".%.nbb");
  auto part_name = [&](const char* sub, char part) {
    std::string name = stem;
    name[name.find('%')] = part;
    return dir.File(sub) + "/" + name;
  };
  MakeFile(part_name("A", '0'), TB_PART_BYTES);
  MakeFile(part_name("A", '1'), TB_PART_BYTES);
  // The last part holds only what remains after the full ones, so its length is the remainder and
  // not TB_PART_BYTES.
  MakeFile(part_name("B", '2'), d.entries[side] % TB_PART_BYTES);
  SetUpTablebasesFrom(dir.File("A") + ";" + dir.File("B"));
  EXPECT_EQ(std::string(d.part_path[side][0].load()), part_name("A", '0'));
  EXPECT_EQ(std::string(d.part_path[side][1].load()), part_name("A", '1'));
  // Checked with an assertion because building a string from a null path on the next line would be
  // undefined.
  ASSERT_NE(d.part_path[side][2].load(), nullptr);
  EXPECT_EQ(std::string(d.part_path[side][2].load()), part_name("B", '2'));
  EXPECT_NE(d.cache_buckets[side], nullptr);
}

}  // namespace
}  // namespace tolvex::testing
