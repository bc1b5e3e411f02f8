// Table values through the block cache: sizes, conversions, plain and compressed parts, wide
// and split tables beyond 2 GiB, dropped parts, eviction, few file handles, many threads.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "block_file_writer.h"
#include "tablebase/table_values.h"
#include "tablebase_test_support.h"

namespace tolvex::testing {
namespace {

namespace fs = std::filesystem;

// Builds made-up table files in a temporary directory, points the tablebase set-up at it and
// checks what ReadTablebaseValue returns through the block cache. A pattern table holds
// PatternByte(i) at index i, so the expected value of an entry follows from its index by way of
// ConvertTableByte, and 0x7FFF means unknown. The set-up records which parts exist and its result
// matches the piece count of the largest table found; files are opened later, on a read, which is
// why tests can remove, rename or replace them in between. Descriptors and cache are shared by the
// whole process, so each test that reads values does its own set-up first.
void WritePattern(const std::string& name, std::uint64_t entries) { WriteBytes(name, PatternTable(entries)); }

// Puts bytes at an offset of an existing (possibly sparse) file.
void Poke(const std::string& name, std::uint64_t offset, const std::vector<std::uint8_t>& bytes) {
  // Opening for reading and writing together neither creates nor truncates the file, so the bytes
  // around the written ones stay as they are.
  std::fstream file(name, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Growing an empty file fills it with zeros that need no disk space where the file system supports
// holes, which makes tables of several GiB affordable. A zero entry reads as the value 0.
void MakeSparse(const std::string& name, std::uint64_t size) {
  WriteBytes(name, {});
  fs::resize_file(name, size);
}

// Fixed positions in tablebase_descriptors; the other tables are looked up by name through
// TablebaseId.
const int KQK = 5;
const int KQKR = 19;

// A byte from 1 to 126 is moved up by 32640 and one from -1 to -126 down by 32640, so 126 gives
// 32766 and -126 gives -32766. The bytes -127, -128 and 127 are special cases. A 16-bit entry
// comes low byte first: 0xFE, 0x7F is 0x7FFE = 32766. An unknown low part stays unknown whatever
// the high part is.
TEST(TableValues, ByteAndWordConversions) {
  const struct {
    int byte;
    int value;
  } bytes[] = {{0, 0},         {126, 32766},  {1, 32641},  {-1, -32641},
               {-126, -32766}, {-127, -32640}, {-128, 32640}, {127, 0x7FFF}};
  for (const auto& row : bytes) EXPECT_EQ(ConvertTableByte(row.byte), row.value) << row.byte;
  EXPECT_EQ(ConvertTableWord(0xFE - 256, 0x7F), 32766);
  EXPECT_EQ(ConvertTableWord(0x01, static_cast<std::int8_t>(0x80)), -32767);
  EXPECT_EQ(ConvertTableWord(0x7FFF, 0), 0x7FFF);
}

TEST(BlockCache, SizesGiveNodeCounts) {
  TestDirectory dir;
  const std::string tb = dir.File("");
  WritePattern(dir.File("kqk.nbw"), tablebase_descriptors[KQK].entries[0]);
  SetUpTablebasesFrom(dir.path().string(), 1048576);
  EXPECT_EQ(egtb_cache_block_count, 126);
  EXPECT_EQ(ReadTablebaseValue(KQK, 0, 0), ConvertTableByte(static_cast<std::int8_t>(PatternByte(0))));
  // The file is there and readable, but with no block to read it into the value must be unknown.
  SetUpTablebasesFrom(dir.path().string(), 8259);
  EXPECT_EQ(egtb_cache_block_count, 0);
  EXPECT_EQ(ReadTablebaseValue(KQK, 0, 0), 0x7FFF);
  egtb_cache_size = 31;
  EXPECT_EQ(SizeTablebaseCache(), 0);
  egtb_cache_size = 32;
  // A size of 32 is accepted and still yields no block, so a result of 1 does not mean that the
  // cache can hold anything.
  EXPECT_EQ(SizeTablebaseCache(), 1);
  EXPECT_EQ(egtb_cache_block_count, 0);
}

// ASSERT leaves this helper at the first mismatch, so a broken table gives one message instead of
// one for each entry. A larger stride samples a big table; it must be at least 1 or the loop would
// not advance.
void ExpectPatternValues(int id, int side, std::uint64_t entries, int stride = 1) {
  for (std::uint64_t i = 0; i < entries; i += stride) {
    const std::int32_t expected = ConvertTableByte(static_cast<std::int8_t>(PatternByte(i)));
    ASSERT_EQ(ReadTablebaseValue(id, side, i), expected) << "index " << i << " side " << side;
  }
}

TEST(BlockCache, PlainAndCompressedPartsReadTheSameValues) {
  TestDirectory dir;
  fs::create_directory(dir.File("plain"));
  fs::create_directory(dir.File("packed"));
  const TablebaseDescriptor& d = tablebase_descriptors[KQKR];
  for (int side = 0; side < 2; ++side) {
    const std::vector<std::uint8_t> table = PatternTable(d.entries[side]);
    WriteBytes(dir.File("plain") + (side ? "/kqkr.nbb" : "/kqkr.nbw"), table);
    BlockFileOptions options;
    // Blocks 3 to 5 are kept unpacked among packed ones, so one part goes through both ways of
    // reading a block. The two sides also differ in file name, "_nbb.emd" against ".nbw.emd", and
    // both spellings must be found.
    options.stored_blocks = {3, 4, 5};
    SaveBlockFile(WriteBlockFile(table, options), dir.File("packed") + (side ? "/kqkr_nbb.emd" : "/kqkr.nbw.emd"));
  }
  ASSERT_EQ(SetUpTablebasesFrom(dir.File("packed"), 1 << 20), 4);
  EXPECT_GT(tb_decoder_bytes, 64 * 8192);
  for (int side = 0; side < 2; ++side) ExpectPatternValues(KQKR, side, d.entries[side]);
  // The last block is short: the index one past the end is unknown, not stale.
  EXPECT_EQ(ReadTablebaseValue(KQKR, 0, d.entries[0]), 0x7FFF);
  ASSERT_EQ(SetUpTablebasesFrom(dir.File("plain"), 1 << 20), 4);
  // Once compressed parts were seen, every set-up keeps the decode pool.
  EXPECT_EQ(tb_decoder_bytes, static_cast<std::int64_t>(DECODE_POOL_SIZE * sizeof(DecodeBlock)));
  for (int side = 0; side < 2; ++side) ExpectPatternValues(KQKR, side, d.entries[side]);
  EXPECT_EQ(ReadTablebaseValue(KQKR, 0, d.entries[0]), 0x7FFF);
}

// Both sides have the same pieces, so the file for side 0 serves side 1 too and no ".nbb" file is
// written. Comparing the two sides alone would also pass if both were unknown; the pattern check
// at the end rules that out.
TEST(BlockCache, SharedTablesReadSideZeroForBothSides) {
  TestDirectory dir;
  const int krkr = TablebaseId("krkr");
  WritePattern(dir.File("krkr.nbw"), tablebase_descriptors[krkr].entries[0]);
  ASSERT_EQ(SetUpTablebasesFrom(dir.path().string()), 4);
  for (std::uint64_t i : {0ull, 77777ull, 1649195ull}) {
    EXPECT_EQ(ReadTablebaseValue(krkr, 1, i), ReadTablebaseValue(krkr, 0, i));
  }
  ExpectPatternValues(krkr, 1, 100000, 7);
}

TEST(BlockCache, FixedKppkpValuesNeedNoRead) {
  TestDirectory dir;
  const int kppkp = TablebaseId("kppkp");
  MakeSparse(dir.File("kppkp.nbb"), tablebase_descriptors[kppkp].entries[1]);
  ASSERT_EQ(SetUpTablebasesFrom(dir.path().string()), 5);
  // The file has to exist for the set-up and be gone before the reads: a value that comes back now
  // cannot have been read from it. The expected -32639 is also out of reach of the byte
  // conversion, whose nonzero results start at 32640 in size. The index just after the first fixed
  // one goes to the file and is unknown.
  fs::remove(dir.File("kppkp.nbb"));
  EXPECT_EQ(ReadTablebaseValue(kppkp, 1, 56802428), -32639);
  EXPECT_EQ(ReadTablebaseValue(kppkp, 1, 71071628), -32639);
  EXPECT_EQ(ReadTablebaseValue(kppkp, 1, 56802429), 0x7FFF);  // the file is gone
}

TEST(BlockCache, FailedPartIsDroppedUntilTheNextSetUp) {
  TestDirectory dir;
  WritePattern(dir.File("kqk.nbb"), tablebase_descriptors[KQK].entries[1]);
  ASSERT_EQ(SetUpTablebasesFrom(dir.path().string()), 3);
  // The set-up has already noted the path, so the loss shows at the first read. That read clears
  // the part's path, and from then on the part stays unknown even with the file back in place,
  // which spares the search repeated failing opens. A new set-up finds it again.
  fs::rename(dir.File("kqk.nbb"), dir.File("away"));
  EXPECT_EQ(ReadTablebaseValue(KQK, 1, 5), 0x7FFF);
  EXPECT_EQ(tablebase_descriptors[KQK].part_path[1][0].load(), nullptr);
  fs::rename(dir.File("away"), dir.File("kqk.nbb"));
  EXPECT_EQ(ReadTablebaseValue(KQK, 1, 5), 0x7FFF);
  SetUpTablebasesFrom(dir.path().string());
  ExpectPatternValues(KQK, 1, 100);
}

TEST(BlockCache, DamagedCompressedBlockReadsUnknownAndDropsThePart) {
  TestDirectory dir;
  BlockFile file = WriteBlockFile(PatternTable(tablebase_descriptors[KQK].entries[0]));
  // The damage must hit a packed block: in an unpacked one the 0xFF bytes would simply be read as
  // entries and no error could be noticed.
  ASSERT_FALSE(file.stored[1]);
  std::fill(file.bytes.begin() + file.block_offsets[1], file.bytes.begin() + file.block_offsets[2], 0xFF);
  SaveBlockFile(file, dir.File("kqk.nbw.emd"));
  ASSERT_EQ(SetUpTablebasesFrom(dir.path().string()), 3);
  // Index 8192 + 5 lies in the damaged block 1. Index 5 lies in the intact block 0 and is unknown
  // as well, because the failure dropped the part.
  EXPECT_EQ(ReadTablebaseValue(KQK, 0, 8192 + 5), 0x7FFF);
  EXPECT_EQ(ReadTablebaseValue(KQK, 0, 5), 0x7FFF);  // the whole part is dropped
}

TEST(BlockCache, LeastRecentlyUsedBlockIsEvicted) {
  TestDirectory dir;
  const std::string name = dir.File("kqkr.nbw");
  const std::uint64_t entries = tablebase_descriptors[KQKR].entries[0];
  WritePattern(name, entries);
  ASSERT_EQ(SetUpTablebasesFrom(dir.path().string(), 1048576), 4);
  ASSERT_EQ(egtb_cache_block_count, 126);
  // One read in each of blocks 0 to 125 fills the 126 nodes exactly, with block 0 the oldest until
  // the next read renews it.
  for (int block = 0; block < 126; ++block) ReadTablebaseValue(KQKR, 0, std::uint64_t(block) * 8192);
  ReadTablebaseValue(KQKR, 0, 0);  // block 0 is now the most recently used
  ReadTablebaseValue(KQKR, 0, 126 * 8192);  // evicts block 1
  std::vector<std::uint8_t> changed = PatternTable(entries);
  // Each byte gets a value different from its old one, 1 turning into 2 and the rest into 1, so a
  // result tells whether it came from the cache or from the rewritten file.
  for (auto& byte : changed) byte = byte == 1 ? 2 : 1;
  WriteBytes(name, changed);
  // Blocks 0 and 2 are checked before block 1, since loading block 1 again evicts another block.
  EXPECT_EQ(ReadTablebaseValue(KQKR, 0, 3), ConvertTableByte(static_cast<std::int8_t>(PatternByte(3))));
  EXPECT_EQ(ReadTablebaseValue(KQKR, 0, 8192 * 2 + 3), ConvertTableByte(static_cast<std::int8_t>(PatternByte(8192 * 2 + 3))));
  EXPECT_EQ(ReadTablebaseValue(KQKR, 0, 8192 + 3), ConvertTableByte(changed[8192 + 3]));
}

// Tables above 2 GiB: an unsplit shared one-byte table, a split one-byte side of nine parts,
// a split 16-bit side of seventeen parts and an unsplit 16-bit table with a short file.
TEST(BlockCache, LargeSplitAndWideTables) {
  TestDirectory dir;
  const int krbkrb = TablebaseId("krbkrb");
  const int kbnpkb = TablebaseId("kbnpkb");
  const int krbknp = TablebaseId("krbknp");
  const int kqnkrr = TablebaseId("kqnkrr");
  const std::uint64_t krbkrb_last = tablebase_descriptors[krbkrb].entries[0] - 1;
  MakeSparse(dir.File("krbkrb.nbw"), krbkrb_last + 1);
  // The two bytes are the last entries of the table: 5 becomes 32645 and 0x83, which is -125 as a
  // signed byte, becomes -32765.
  Poke(dir.File("krbkrb.nbw"), krbkrb_last - 1, {0x05, 0x83});
  const std::uint64_t kbnpkb_entries = tablebase_descriptors[kbnpkb].entries[1];
  for (int part = 0; part < 9; ++part) {
    const std::string name = dir.File(std::string("kbnpkb.") + char('0' + part) + ".nbb");
    // Parts before the last are full and the last takes the remainder. An index splits into part
    // and offset, so byte 1000 of part 8 is index 8 * TB_PART_BYTES + 1000, and the last byte of
    // part 3 is index 4 * TB_PART_BYTES - 1.
    MakeSparse(name, part < 8 ? TB_PART_BYTES : kbnpkb_entries % TB_PART_BYTES);
  }
  Poke(dir.File("kbnpkb.8.nbb"), 1000, {0x7E});
  Poke(dir.File("kbnpkb.3.nbb"), TB_PART_BYTES - 1, {0x81});
  const std::uint64_t krbknp_entries = tablebase_descriptors[krbknp].entries[0];
  for (int part = 0; part < 17; ++part) {
    // Part numbers are one character long: 0 to 9, then letters from a, so part 16 is "g".
    const std::string suffix = part < 10 ? std::string(1, char('0' + part)) : std::string(1, char('a' + part - 10));
    MakeSparse(dir.File("krbknp." + suffix + ".nbw"), part < 16 ? TB_PART_BYTES : (krbknp_entries * 2) % TB_PART_BYTES);
  }
  // Entries of this table take two bytes, so offset 2 * 5 is entry 5 of the part, and a part holds
  // TB_PART_BYTES / 2 entries. The bytes give 0x7FFE = 32766 for entry 5 and 0x8001 = -32767 for
  // entry 6.
  Poke(dir.File("krbknp.g.nbw"), 2 * 5, {0xFE, 0x7F, 0x01, 0x80});
  WriteBytes(dir.File("kqnkrr.nbw"), {0x10, 0x00, 0x34, 0x12, 0x00});
  ASSERT_EQ(SetUpTablebasesFrom(dir.path().string()), 6);
  EXPECT_EQ(ReadTablebaseValue(krbkrb, 1, krbkrb_last - 1), 32640 + 5);
  EXPECT_EQ(ReadTablebaseValue(krbkrb, 0, krbkrb_last), -125 - 32640);
  EXPECT_EQ(ReadTablebaseValue(krbkrb, 0, krbkrb_last - 2), 0);
  EXPECT_EQ(ReadTablebaseValue(kbnpkb, 1, 8 * TB_PART_BYTES + 1000), 32640 + 126);
  EXPECT_EQ(ReadTablebaseValue(kbnpkb, 1, 4 * TB_PART_BYTES - 1), -32640);
  const std::uint64_t wide_base = 16 * (TB_PART_BYTES / 2);
  EXPECT_EQ(ReadTablebaseValue(krbknp, 0, wide_base + 5), 32766);
  EXPECT_EQ(ReadTablebaseValue(krbknp, 0, wide_base + 6), -32767);
  EXPECT_EQ(ReadTablebaseValue(kqnkrr, 0, 0), 16);
  EXPECT_EQ(ReadTablebaseValue(kqnkrr, 0, 1), 0x1234);
  EXPECT_EQ(ReadTablebaseValue(kqnkrr, 0, 2), 0x7FFF);  // half an entry: the rest of the block is unknown
  EXPECT_EQ(ReadTablebaseValue(kqnkrr, 0, 3), 0x7FFF);
}

// The count includes the descriptor that the directory listing itself holds open while it runs.
int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// With handles for only a few parts, opening the next closes them all and retries.
TEST(BlockCache, FewFileHandlesCloseAndRetry) {
  TestDirectory dir;
  const char* tables[] = {"kpk", "knk", "kbk", "krk", "kqk"};
  for (const char* table : tables) {
    for (int side = 0; side < 2; ++side) {
      const int id = TablebaseId(table);
      WritePattern(dir.File(std::string(table) + (side ? ".nbb" : ".nbw")), tablebase_descriptors[id].entries[side]);
    }
  }
  ASSERT_EQ(SetUpTablebasesFrom(dir.path().string()), 3);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  // The limit leaves room for a few more descriptors, while the loops below read ten parts, two
  // for each of five tables.
  low.rlim_cur = static_cast<rlim_t>(OpenDescriptors() + 3);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  // Results are gathered in a flag instead of asserted in the loop: an ASSERT would leave the test
  // with the low limit still in force for the rest of the process.
  bool all_known = true;
  for (int round = 0; round < 3; ++round) {
    for (const char* table : tables) {
      for (int side = 0; side < 2; ++side) {
        const int id = TablebaseId(table);
        // Each round moves on by a block, so later rounds need the files again instead of being
        // answered by blocks cached earlier, except where a small table wraps the index round.
        const std::uint64_t index = (round * 8192 + 11 + side) % tablebase_descriptors[id].entries[side];
        all_known = all_known && ReadTablebaseValue(id, side, index) ==
                                     ConvertTableByte(static_cast<std::int8_t>(PatternByte(index)));
      }
    }
  }
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_TRUE(all_known);
  // Running out of descriptors is a passing state and must not drop a part the way a missing file
  // does.
  for (const char* table : tables) EXPECT_NE(tablebase_descriptors[TablebaseId(table)].part_path[1][0].load(), nullptr);
}

// A part replaced by a FIFO after the set-up is not opened: opening it would wait for a
// writer. Should the read still wait, a writer is opened after a generous 30 seconds to end it.
TEST(BlockCache, APartReplacedByAFifoIsUnknownAtOnce) {
  TestDirectory dir;
  const std::string name = dir.File("kqk.nbb");
  WritePattern(name, tablebase_descriptors[KQK].entries[1]);
  ASSERT_EQ(SetUpTablebasesFrom(dir.path().string()), 3);
  fs::remove(name);
  ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
  std::mutex mutex;
  std::condition_variable read_done;
  bool returned = false;
  bool released = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate is tested under the mutex, so a read that returns before the wait starts is
    // not missed. After the timeout, opening the writing end lets a reader stuck in open go on,
    // and the test fails instead of hanging.
    if (read_done.wait_for(lock, std::chrono::seconds(30), [&] { return returned; })) return;
    released = true;
    const int writer = open(name.c_str(), O_WRONLY);
    if (writer >= 0) close(writer);
  });
  const std::int32_t value = ReadTablebaseValue(KQK, 1, 5);
  {
    std::lock_guard<std::mutex> lock(mutex);
    returned = true;
  }
  read_done.notify_one();
  watchdog.join();
  EXPECT_EQ(value, 0x7FFF);
  // The flag is read without the lock, which is sound because the watchdog has been joined by now.
  EXPECT_FALSE(released) << "the read waited for a writer";
  EXPECT_EQ(tablebase_descriptors[KQK].part_path[1][0].load(), nullptr);
}

// Threads reading through a cache much smaller than the table, plain and compressed.
TEST(ParallelTablebaseCache, ConcurrentReadsAgree) {
  TestDirectory dir;
  const TablebaseDescriptor& d = tablebase_descriptors[KQKR];
  WriteBytes(dir.File("kqkr.nbw"), PatternTable(d.entries[0]));
  SaveBlockFile(WriteBlockFile(PatternTable(d.entries[1])), dir.File("kqkr.nbb.emd"));
  // The budget is that of eight nodes, while the reads spread over 40 blocks on each of two sides,
  // so blocks are evicted all the time while other threads read.
  ASSERT_EQ(SetUpTablebasesFrom(dir.path().string(), 8 * EGTB_NODE_BYTES), 4);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 3000; ++i) {
        // Neighbouring threads start on different sides and far apart: thread 1 begins on side 1
        // at index 104729, in block 12. Both files hold the same pattern, so the expected value
        // depends on the index alone.
        const int side = (i + t) & 1;
        const std::uint64_t index = (std::uint64_t(i) * 7919 + t * 104729) % (40 * 8192);
        // Mismatches go into an atomic counter that is checked once after the joins, so the worker
        // threads need no test assertions of their own.
        if (ReadTablebaseValue(KQKR, side, index) != ConvertTableByte(static_cast<std::int8_t>(PatternByte(index)))) ++wrong;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace tolvex::testing
