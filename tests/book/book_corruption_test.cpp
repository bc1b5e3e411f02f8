// A small book cut, flipped and given huge counts at random: every reader refuses what does
// not fit and nothing reads past its buffers (the sanitizer builds run this too).
#include <gtest/gtest.h>

#include <random>

#include "book/book_files.h"
#include "book/book_learning.h"
#include "book/book_probe.h"
#include "book/book_records.h"
#include "book/book_settings.h"
#include "tests/book/book_fixture.h"

namespace tolvex::testing {
namespace {

// Lays out one intact book, damages a fresh copy of it in each of 300 rounds and runs move choice,
// reply lookup, learning and clearing over the result. Corrupt makes the copy, and the same bytes
// then serve as both book.bin and books.bin. A round passes when the process survives and a report
// of corruption has left at least one of the two handles null.
class BookCorruptionTest : public BookTest {};

void PutWord(std::string& bytes, std::size_t at, std::uint32_t value) {
  if (at + 4 > bytes.size()) return;
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

std::string Corrupt(const std::string& good, std::mt19937& random) {
  std::string bytes = good;
  std::uniform_int_distribution<std::size_t> anywhere(0, bytes.size() - 1);
  switch (random() % 4) {
    case 0:
      bytes.resize(anywhere(random));
      break;
    case 1:
      for (int i = 0; i < 8; ++i) bytes[anywhere(random)] ^= static_cast<char>(1 << (random() % 8));
      break;
    case 2: {
      // A cluster count, huge, negative or just a little too large.
      const std::uint32_t counts[] = {0x7FFFFFFF, 0x80000000, 8001, 7999, 3};
      // The three records share one cluster at 131072, a count word followed by 16 bytes a record,
      // so this hits the low key word of the first or second record.
      PutWord(bytes, 131072 + 4 + 16 * (random() % 2), counts[random() % 5]);
      PutWord(bytes, 131072, counts[random() % 5]);
      break;
    }
    default:
      for (int i = 0; i < 4; ++i) PutWord(bytes, 4 * (random() % 32768), static_cast<std::uint32_t>(random()));
      // Random slots will mostly miss the one slot the test probes, so the start position's own
      // slot, the top 15 bits of its key, gets a random offset too.
      PutWord(bytes, 4 * (RootBlock()->board_state.hash_key >> 49), static_cast<std::uint32_t>(random()));
      break;
  }
  return bytes;
}

TEST_F(BookCorruptionTest, RandomDamageIsRefusedOrReadSafely) {
  const std::string good = LayOutBook({{KeyOfMove("e4", 1), 100, BOTH_RESULTS, 0.2f},
                                       {KeyOfMove("d4", 1), 50, BOTH_RESULTS, 0},
                                       {KeyOfMove("c4", 1), 30, BOTH_RESULTS, -0.9f}});
  std::mt19937 random(20261227);
  for (int round = 0; round < 300; ++round) {
    const std::string bytes = Corrupt(good, random);
    LoadTestPosition(START_FEN);
    OpenBook("book.bin", bytes, book_bin_stream);
    OpenBook("books.bin", bytes, active_books_stream);
    ::testing::internal::CaptureStdout();
    book_width = 1;
    ChooseBookMove(RootBlock(), 1, 0);
    if (book_bin_stream != nullptr) FindMostPlayedBookMove(RootBlock(), 1);
    ClearLearningRecord();
    learn_cluster_offsets[0] = static_cast<std::int32_t>(random());
    learn_cluster_offsets[1] = BOOK_INDEX_BYTES;
    learn_alternatives[0] = learn_alternatives[1] = 3;
    // Learning from a result clears its own flag bit, so the flags are set again for each round.
    learning_flags = 7;
    control_block->moves_since_book = 3;
    LearnBook(300, 0, 1, LEARN_FROM_RESULT);
    ClearLearnedValues();
    control_block->moves_since_book = 0;
    const std::string output = ::testing::internal::GetCapturedStdout();
    if (output.find("corrupt") != std::string::npos) {
      EXPECT_TRUE(book_bin_stream == nullptr || active_books_stream == nullptr) << output;
    }
    CloseBookFiles();
  }
}

}  // namespace
}  // namespace tolvex::testing
