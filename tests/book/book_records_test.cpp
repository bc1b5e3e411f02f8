// The record layout, the version word and the checked cluster reads.
#include "book/book_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "book/book_files.h"
#include "tests/book/book_fixture.h"
#include "tests/control/transcript_support.h"

namespace tolvex::testing {
namespace {

// Both directions are checked against the same sixteen bytes: the key fills bytes 0 to 7, the
// count and status word bytes 8 to 11, the score bytes 12 to 15. In 0x80000003 the top byte, 0x80,
// comes back as the status flags and the low part, 3, as the play count.
TEST(BookRecords, EncodeLeastSignificantByteFirst) {
  const BookRecord record{0x0102030405060708ull, 0x80000003u, 1.5f};
  unsigned char bytes[16];
  EncodeBookRecord(record, bytes);
  // The last four bytes are 1.5f, whose bit pattern is 0x3FC00000, stored low byte first like the
  // two integers.
  const unsigned char expected[16] = {8, 7, 6, 5, 4, 3, 2, 1, 3, 0, 0, 0x80, 0, 0, 0xC0, 0x3F};
  EXPECT_EQ(std::memcmp(bytes, expected, 16), 0);
  const BookRecord back = DecodeBookRecord(bytes);
  EXPECT_EQ(back.book_key, record.book_key);
  EXPECT_EQ(PlayCount(back), 3);
  EXPECT_EQ(StatusFlags(back), 0x80);
  EXPECT_EQ(back.learned_score, 1.5f);
}

TEST(BookRecords, VersionWordsFrom2017OnAreAccepted) {
  const struct {
    int major, minor;
    bool accepted;
  } cases[] = {{20, 16, false}, {20, 17, true}, {21, 6, true}, {22, 0, true}, {19, 99, false}, {0, 0, false}};
  // The shift binds tighter than the OR, so 20.17 becomes 0x00140011. The 19.99 case shows that a
  // large minor number cannot make up for an older major one.
  for (const auto& c : cases)
    EXPECT_EQ(BookVersionAccepted(c.major << 16 | c.minor), c.accepted) << c.major << "." << c.minor;
}

class BookClusterTest : public BookTest {};

TEST_F(BookClusterTest, MovesOfOnePositionShareOneSortedCluster) {
  const std::uint64_t e4 = KeyOfMove("e4", 1), d4 = KeyOfMove("d4", 1);
  // Moves from one position must agree in their top 16 bits. The index slot is taken from the top
  // 15 of them, so both records are found through one slot.
  EXPECT_EQ(e4 >> 48, d4 >> 48);
  OpenBook("book.bin", LayOutBook({{e4, 3, BOTH_RESULTS, 0}, {d4, 1, BOTH_RESULTS, 0}}), book_bin_stream);
  BookCluster cluster;
  ASSERT_EQ(ProbeBookCluster(book_bin_stream, RootBlock()->board_state.hash_key, cluster), ClusterProbe::kFound);
  EXPECT_EQ(cluster.offset, BOOK_INDEX_BYTES);
  ASSERT_EQ(cluster.count, 2);
  // Ascending key order is part of the file layout, whichever move was listed first.
  EXPECT_LT(book_cluster_buffer[0].book_key, book_cluster_buffer[1].book_key);
  EXPECT_GE(FindBookRecord(book_cluster_buffer, 2, e4), 0);
  // Flipping the lowest bit leaves the cluster bits alone, so this near miss is rejected only if
  // the whole key is compared.
  EXPECT_EQ(FindBookRecord(book_cluster_buffer, 2, e4 ^ 1), -1);
}

// Overwrites four bytes in place, lowest byte first. The string is not grown, so at + 3 must
// already lie inside it.
void PutWord(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

TEST_F(BookClusterTest, EmptySlotsAndCorruptValues) {
  const std::uint64_t key = KeyOfMove("e4", 1);
  // Shifting by 49 leaves 15 bits, hence 32768 slots of four bytes and an index of 131072 bytes.
  // That is why the cases below find the first cluster's record count at offset 131072.
  const std::size_t slot_at = 4 * static_cast<std::size_t>(key >> 49);
  const std::string good = LayOutBook({{key, 3, BOTH_RESULTS, 0}});
  const struct {
    const char* name;
    std::function<void(std::string&)> change;
    ClusterProbe expected;
  } cases[] = {
      {"intact", [](std::string&) {}, ClusterProbe::kFound},
      {"slot 0", [&](std::string& b) { PutWord(b, slot_at, 0); }, ClusterProbe::kAbsent},
      {"slot -1", [&](std::string& b) { PutWord(b, slot_at, 0xFFFFFFFF); }, ClusterProbe::kAbsent},
      {"offset inside the index", [&](std::string& b) { PutWord(b, slot_at, 64); }, ClusterProbe::kCorrupt},
      {"offset past the end", [&](std::string& b) { PutWord(b, slot_at, 0x7FFFFFF0); }, ClusterProbe::kCorrupt},
      {"negative count", [](std::string& b) { PutWord(b, 131072, 0xFFFFFFFE); }, ClusterProbe::kCorrupt},
      {"huge count", [](std::string& b) { PutWord(b, 131072, 0x7FFFFFFF); }, ClusterProbe::kCorrupt},
      {"count beyond the file", [](std::string& b) { PutWord(b, 131072, 2); }, ClusterProbe::kCorrupt},
      {"cut in the record", [](std::string& b) { b.resize(131072 + 10); }, ClusterProbe::kCorrupt},
      {"cut in the index", [](std::string& b) { b.resize(1000); }, ClusterProbe::kCorrupt},
      {"empty file", [](std::string& b) { b.clear(); }, ClusterProbe::kCorrupt},
  };
  for (const auto& c : cases) {
    // Each case damages its own copy, so one change cannot hide or cause the result of the next.
    std::string bytes = good;
    c.change(bytes);
    std::FILE* stream = nullptr;
    OpenBook("probe.bin", bytes, stream);
    BookCluster cluster;
    EXPECT_EQ(ProbeBookCluster(stream, RootBlock()->board_state.hash_key, cluster), c.expected) << c.name;
    std::fclose(stream);
  }
}

TEST_F(BookClusterTest, ACorruptBookIsClosedWithItsMessage) {
  std::string bytes = LayOutBook({{KeyOfMove("e4", 1), 3, BOTH_RESULTS, 0}});
  // The cluster holds one record, while a count of 5000 would need 80000 bytes of them.
  PutWord(bytes, 131072, 5000);
  OpenBook("book.bin", bytes, book_bin_stream);
  // With the other book streams null, the message and the result can come only from book.bin.
  active_books_stream = books_bin_file = nullptr;
  ::testing::internal::CaptureStdout();
  // Zero means that no book move was chosen, so damage in the file ends in the same return value
  // as having nothing to play.
  EXPECT_EQ(ChooseBookMove(RootBlock(), 1, 0), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "ERROR!  book.bin is corrupt or truncated, it is disabled.\n");
  EXPECT_EQ(book_bin_stream, nullptr);
}

}  // namespace
}  // namespace tolvex::testing
