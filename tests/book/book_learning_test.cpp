// The learning arithmetic and the values it writes into "book.bin".
#include "book/book_learning.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "book/book_probe.h"
#include "book/book_records.h"
#include "book/book_settings.h"
#include "tests/book/book_fixture.h"

namespace tolvex::testing {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// Checks how a score turns into a learned value and how that value is spread over the book moves
// of a game and stored in the file. The first test calls the arithmetic directly; the others use
// LearnIntoBookTest, which opens a book of two positions with three moves each. There Record notes
// a played book move, LearnBook is called with a value and a reason, and Learned reads the record
// back. LearnBook also depends on moves_since_book and learning_flags, so the tests set these
// before the call.
TEST(BookLearning, LearnValueByDepthRatingAndScore) {
  const struct {
    int score, depth, rating_difference, losing, expected;
  } cases[] = {
      {40, 12, 0, 0, 12},  {-40, 12, 0, 1, -48},  {40, 12, 1200, 0, 0},  {40, 12, -1200, 0, 120},
      {40, 25, 0, 0, 19},  {40, -3, 0, 0, 0},     {1000, 10, 0, 0, 150}, {-1000, 10, 0, 1, -600},
      {40, 12, 399, 0, 5}, {40, 12, -199, 1, 48},
  };
  // With equal ratings the rows fit score * depth * 0.025, or 0.1 when losing: 40 * 12 * 0.025 =
  // 12 and -40 * 12 * 0.1 = -48. Depth 25 counts as 19, a negative depth as 0 and a score of 1000
  // as 600, hence 600 * 10 * 0.025 = 150. A rating difference of -199 is still too small to
  // matter.
  for (const auto& c : cases)
    EXPECT_EQ(ComputeLearnValue(c.score, c.depth, c.rating_difference, c.losing), c.expected)
        << c.score << " " << c.depth << " " << c.rating_difference;
}

// Records and reads moves through the engine's globals, so the calls have to follow the order of a
// real game: Record for each book move, then the searches or the result, then Learned.
class LearnIntoBookTest : public BookTest {
 protected:
  // A book of two positions, each with three moves: the start and the position after e4.
  void SetUp() override {
    BookTest::SetUp();
    e4_ = KeyOfMove("e4", 1);
    d4_ = KeyOfMove("d4", 1);
    c4_ = KeyOfMove("c4", 1);
    LoadTestPosition("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
    e5_ = KeyOfMove("e5", 0);
    c5_ = KeyOfMove("c5", 0);
    e6_ = KeyOfMove("e6", 0);
    // The black keys needed the position after e4; the tests themselves begin at the start
    // position.
    LoadTestPosition(START_FEN);
    OpenBook("book.bin",
             LayOutBook({{e4_, 9, BOTH_RESULTS, 0.5f},
                         {d4_, 9, BOTH_RESULTS, 0},
                         {c4_, 9, BOTH_RESULTS, 0},
                         {e5_, 9, BOTH_RESULTS, 0},
                         {c5_, 9, BOTH_RESULTS, 0},
                         {e6_, 9, BOTH_RESULTS, 0}}),
             book_bin_stream);
    control_block->engine_plays_white = 1;
  }
  void Record(std::uint64_t key) {
    BookCluster cluster;
    ASSERT_EQ(ProbeBookCluster(book_bin_stream, key, cluster), ClusterProbe::kFound);
    // These three globals are what a book choice leaves behind; setting them by hand replaces the
    // random choice with a known move. The 3 is the size of both clusters.
    book_cluster_offset = cluster.offset;
    book_moves_found = 3;
    book_chosen_key = key;
    RecordBookMoveForLearning();
  }
  float Learned(std::uint64_t key) {
    BookCluster cluster;
    EXPECT_EQ(ProbeBookCluster(book_bin_stream, key, cluster), ClusterProbe::kFound);
    const int found = FindBookRecord(book_cluster_buffer, cluster.count, key);
    // A missing record gives -99, far from the values expected here, so it cannot pass for an
    // unlearned 0.
    return found < 0 ? -99.0f : book_cluster_buffer[found].learned_score;
  }
  // The program's k-th search out of the book, k = 1..values.size().
  void Searches(std::initializer_list<int> values, int depth) {
    int k = 0;
    for (const int value : values) {
      control_block->moves_since_book = ++k;
      LearnBook(value, depth, 0, LEARN_AFTER_SEARCH);
    }
  }
  std::uint64_t e4_, d4_, c4_, e5_, c5_, e6_;
};

TEST_F(LearnIntoBookTest, ResultLearningSharesGrowAlongTheLineAndAverage) {
  Record(e4_);
  Record(c5_);
  control_block->moves_since_book = 3;
  CaptureStdout();
  LearnBook(60, 0, 1, LEARN_FROM_RESULT);
  EXPECT_EQ(GetCapturedStdout(), "LearnBook() executed\n");
  // With two book moves, e4 gets half of 60 centipawns, 0.3, which is averaged with the stored 0.5
  // to 0.4. The later c5 gets the full 0.6, and as its stored value was 0 there is no averaging.
  EXPECT_FLOAT_EQ(Learned(e4_), 0.4f);
  EXPECT_FLOAT_EQ(Learned(c5_), 0.6f);
  EXPECT_FLOAT_EQ(Learned(d4_), 0.0f);
  // The result bit is cleared after use, which is what limits this kind of learning to one per
  // game.
  EXPECT_EQ(learning_flags, 7 & ~LEARN_RESULT);
  LearnBook(60, 0, 1, LEARN_FROM_RESULT);  // once a game
  EXPECT_FLOAT_EQ(Learned(c5_), 0.6f);
}

TEST_F(LearnIntoBookTest, TheLineEndsOnItsMaximumWhenItRoseAfterItsLow) {
  Record(d4_);
  CaptureStdout();
  // The low of -10 comes at the third search and the high of 40 at the fifth, so the high decides.
  // Nothing is learned during these ten searches, as the empty output shows; the eleventh call
  // does it.
  Searches({20, 35, -10, 5, 40, 10, 15, 25, 30, 20}, 10);
  EXPECT_EQ(GetCapturedStdout(), "");
  control_block->moves_since_book = 11;
  CaptureStdout();
  LearnBook(0, 10, 0, LEARN_AFTER_SEARCH);
  EXPECT_EQ(GetCapturedStdout(), "LearnBook() executed\n");
  EXPECT_FLOAT_EQ(Learned(d4_), 0.10f);  // 10 * 0.025 * 40 centipawns
}

TEST_F(LearnIntoBookTest, TheLineEndsOnItsMinimumWhenItFellAfterItsHigh) {
  Record(d4_);
  control_block->engine_plays_white = 0;
  // Here the high of 50 comes first and the low of -30 at the fourth search, so the low decides.
  Searches({50, 10, 0, -30, -20, -25, -22, -21, -24, -23}, 10);
  control_block->moves_since_book = 11;
  CaptureStdout();
  LearnBook(0, 10, 0, LEARN_AFTER_SEARCH);
  GetCapturedStdout();
  EXPECT_FLOAT_EQ(Learned(d4_), 0.30f);  // -(10 * 0.1 * -30) for white, the program was black
}

TEST_F(LearnIntoBookTest, ANewGameLearnsOnlyItsOwnBookMoves) {
  Record(d4_);
  Record(c5_);
  // Clearing must forget d4 and c5, or they would take shares of this result as earlier moves of
  // the same line. c4 is then the whole line and gets all 300 centipawns.
  ClearLearningRecord();
  Record(c4_);
  control_block->moves_since_book = 3;
  CaptureStdout();
  LearnBook(300, 0, 1, LEARN_FROM_RESULT);
  GetCapturedStdout();
  EXPECT_FLOAT_EQ(Learned(c4_), 3.0f);
  EXPECT_FLOAT_EQ(Learned(c5_), 0.0f);
  EXPECT_FLOAT_EQ(Learned(d4_), 0.0f);
}

TEST_F(LearnIntoBookTest, NothingIsLearnedWhenTheBitIsOffOrTheLineTooShort) {
  Record(d4_);
  learning_flags = LEARN_BOOK;
  control_block->moves_since_book = 3;
  LearnBook(300, 0, 1, LEARN_FROM_RESULT);
  EXPECT_FLOAT_EQ(Learned(d4_), 0.0f);
  learning_flags = 7;
  // One move out of the book is too short a line: the message still appears, but the record stays
  // at 0.
  control_block->moves_since_book = 1;
  CaptureStdout();
  LearnBook(300, 0, 1, LEARN_FROM_RESULT);
  EXPECT_EQ(GetCapturedStdout(), "LearnBook() executed\n");
  EXPECT_FLOAT_EQ(Learned(d4_), 0.0f);
}

TEST_F(LearnIntoBookTest, ClearingZeroesEveryLearnedValueAndNothingElse) {
  const std::string before = ReadBack("book.bin");
  ClearLearnedValues();
  const std::string after = ReadBack("book.bin");
  ASSERT_EQ(after.size(), before.size());
  std::size_t changed = 0;
  for (std::size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
  // 0.5f is 0x3F000000, so one of its four bytes is not zero, and the other five records already
  // held 0. A larger number would mean that counts, flags or keys were touched.
  EXPECT_EQ(changed, 1u);  // the top byte of 0.5f
  EXPECT_FLOAT_EQ(Learned(e4_), 0.0f);
}

}  // namespace
}  // namespace tolvex::testing
