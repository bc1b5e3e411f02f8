// The book move choice on small books at the start position.
#include "book/book_probe.h"

#include <gtest/gtest.h>

#include <regex>

#include "board/hash_keys.h"
#include "board/make_move.h"
#include "board/move_generation.h"
#include "board/move_text.h"
#include "book/book_files.h"
#include "book/book_records.h"
#include "book/book_settings.h"
#include "tests/book/book_fixture.h"

namespace tolvex::testing {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// Runs the engine's book choice at the start position on books of a few records and checks the
// move, the printed lines and the globals it leaves behind. UseMainBook writes and opens book.bin,
// Choose runs the choice with its output captured, and Played turns the move left in the root
// block's line into text. The choice may be random, so a test either accepts both candidates or
// narrows the field by width, learned value or a second book.
class BookChoiceTest : public BookTest {
 protected:
  struct Choice {
    int result;
    std::string output;
  };
  Choice Choose() {
    CaptureStdout();
    const int result = ChooseBookMove(RootBlock(), 1, 0);
    return {result, GetCapturedStdout()};
  }
  std::string Played() {
    // The move is rendered against the position before it, so this is meant for use after a choice
    // that returned 1 and with the root position unchanged.
    const PvLine& line = RootBlock()->pv_lines[1];
    return RenderMoveText(RootBlock(), line.path_moves[1], 1, 1);
  }
  void UseMainBook(const std::vector<FixtureRecord>& records) {
    OpenBook("book.bin", LayOutBook(records), book_bin_stream);
  }
  std::vector<FixtureRecord> ThreeOpenings(float d4_learned = 0) {
    // The shares are cut to whole percents of the 155 games: 100 gives 64, 50 gives 32 and 5 gives
    // 3.
    return {{KeyOfMove("e4", 1), 100, BOTH_RESULTS, 0},
            {KeyOfMove("d4", 1), 50, BOTH_RESULTS, d4_learned},
            {KeyOfMove("c4", 1), 5, BOTH_RESULTS, 0}};
  }
};

TEST_F(BookChoiceTest, ARarelyPlayedMoveIsDroppedAndTheOthersShareTheChoice) {
  UseMainBook(ThreeOpenings());
  const Choice choice = Choose();
  ASSERT_EQ(choice.result, 1);
  // Either of the two moves may be picked. The dropped c4 stays in the total, which is why the
  // shares add up to 96 and not 100.
  static const std::regex expected(
      "               book moves \\{e4, d4\\}\n"
      "               book   0\\.0s     (64%    e4|32%    d4)\n");
  EXPECT_TRUE(std::regex_match(choice.output, expected)) << choice.output;
  EXPECT_STREQ(control_block->pv_text, "book moves (e4 64%, d4 32%)\n");
  // The count covers the whole cluster, including the dropped c4.
  EXPECT_EQ(book_moves_found, 3);
  EXPECT_EQ(book_cluster_offset, BOOK_INDEX_BYTES);
  EXPECT_EQ(book_chosen_key, KeyOfMove(Played().c_str(), 1));
  EXPECT_EQ(RootBlock()->pv_lines[1].pathl, 1);
}

TEST_F(BookChoiceTest, TheStatisticsShowEveryCandidateAndItsVerdict) {
  UseMainBook(ThreeOpenings());
  show_book_statistics = 1;
  // With a width of one the second table and the final line can show just e4, so the whole text
  // can be matched.
  book_width = 1;
  const std::string output = Choose().output;
  // The score column is the evaluation's, not this test's subject.
  static const std::regex rows(
      "  after screening, the following moves can be played\n"
      "  move     played    %  score    learn    sortv   P%  P\n"
      "    e4        100   64.{7}     0\\.00     991\\.1   0  Y\n"
      "    d4         50   32.{7}     0\\.00     496\\.0   0  Y\n"
      "    c4\\?         5    3.{7}     0\\.00      50\\.5   0  N\n"
      "               book moves \\{e4, d4\\}\n"
      "               moves considered \\{e4\\}\n"
      "  move     played    %  score     sortv  P%  P\n"
      "    e4        100   64.{7}     991\\.0   0  Y\n"
      "               book   0\\.0s     64%    e4\n");
  EXPECT_TRUE(std::regex_match(output, rows)) << output;
}

TEST_F(BookChoiceTest, ALearnedGainMakesTheOnlyGoodMoveWhichIsForced) {
  UseMainBook(ThreeOpenings(1.20f));
  // The learned 1.20 outweighs e4's doubled count in both modes. Mode 0 prints the list but not
  // the line with the chosen move, and the 32% is still d4's share of games played.
  for (const int mode : {1, 0}) {
    book_selection_mode = mode;
    const Choice choice = Choose();
    ASSERT_EQ(choice.result, 1) << mode;
    EXPECT_EQ(Played(), "d4") << mode;
    EXPECT_EQ(book_chosen_key, KeyOfMove("d4", 1));
    const std::string listed = "               book moves {d4}\n";
    EXPECT_EQ(choice.output, mode ? listed + "               book   0.0s     32%    d4!\n" : listed);
  }
}

TEST_F(BookChoiceTest, AWidthOfOneAlwaysPlaysTheMostWeighted) {
  UseMainBook(ThreeOpenings());
  book_width = 1;
  // Repeating the choice makes it unlikely that a random pick passes by luck.
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(Choose().result, 1);
    EXPECT_EQ(Played(), "e4");
  }
}

TEST_F(BookChoiceTest, NoChoiceWithoutTheMainBookOrLongAfterIt) {
  UseMainBook(ThreeOpenings());
  // Seven moves after the last book move the book is not consulted any more; six is the last value
  // that still gives a choice.
  control_block->moves_since_book = 7;
  EXPECT_EQ(Choose().output, "");
  EXPECT_EQ(Choose().result, 0);
  control_block->moves_since_book = 6;
  EXPECT_EQ(Choose().result, 1);
  // With the main book closed, books.bin alone is not enough for a choice, even though it holds a
  // move for this position.
  CloseBookStream(book_bin_stream);
  OpenBook("books.bin", LayOutBook({{KeyOfMove("e4", 1), 60, BOTH_RESULTS, 0}}), active_books_stream);
  EXPECT_EQ(Choose().result, 0);
}

TEST_F(BookChoiceTest, TheBooksFileMovesTakeThePlace) {
  UseMainBook(ThreeOpenings());
  OpenBook("books.bin", LayOutBook({{KeyOfMove("Nf3", 1), 60, 0, 0}}), active_books_stream);
  const Choice choice = Choose();
  ASSERT_EQ(choice.result, 1);
  EXPECT_EQ(Played(), "Nf3");
  // The first 32 characters are the list line with its newline: 15 spaces, 16 characters of text
  // and the line end.
  EXPECT_EQ(choice.output.substr(0, 32), "               book moves {Nf3}\n");
  // Nf3 is missing from the main book, and its 60 in books.bin does not count as a share, so 0% is
  // shown.
  EXPECT_STREQ(control_block->pv_text, "book moves (Nf3 0%)\n");
}

TEST_F(BookChoiceTest, AMoveThatRepeatsLeavesTheBookAlone) {
  UseMainBook(ThreeOpenings());
  SmpBlock* root = RootBlock();
  MoveWord moves[MAX_MOVES_PER_POSITION];
  MoveWord* const end = ListAllMoves(root, 1, 1, moves);
  int count = 0;
  for (MoveWord* m = moves; m < end; ++m) {
    ApplyMove(root, *m, 1, 1);
    // The position after each possible move goes into the history, at odd indexes with a zero
    // before it, so that whichever book move is tried would repeat. The engine's raw hash key is
    // stored here, not the book key.
    root->repetition_keys[2 * count] = 0;
    root->repetition_keys[2 * count + 1] = root->board_state.hash_key;
    RetractMove(root, *m, 1, 1);
    ++count;
  }
  root->repetition_count = 2 * count;
  EXPECT_EQ(Choose().result, 0);
  // The root block is shared with other tests, so the made-up history is taken out again.
  root->repetition_count = 0;
}

TEST_F(BookChoiceTest, TheReplyIsTheMostPlayedAnswer) {
  UseMainBook({{KeyOfMove("e4", 1), 10, BOTH_RESULTS, 0}});
  SmpBlock* root = RootBlock();
  const MoveWord e4 = ParseMoveText(root, 1, "e4", 1, SILENT_ILLEGAL, GENERATED_MOVES);
  ApplyMove(root, e4, 1, 1);
  // KeyOfMove works at ply 1, so the state after e4 has to be copied there before black's replies
  // can be parsed.
  root->ply_status[1] = root->ply_status[2];
  const std::uint64_t e5 = KeyOfMove("e5", 0), c5 = KeyOfMove("c5", 0);
  RetractMove(root, e4, 1, 1);
  // Taking e4 back does not restore the overwritten state at ply 1; loading the position does.
  LoadTestPosition(START_FEN);
  CloseBookStream(book_bin_stream);
  // The replies belong to the position after e4 and leave its 100% at the start untouched. c5 with
  // 40 games beats e5 with 30 and becomes the second move of the line.
  UseMainBook({{KeyOfMove("e4", 1), 10, BOTH_RESULTS, 0}, {e5, 30, BOTH_RESULTS, 0}, {c5, 40, BOTH_RESULTS, 0}});
  const Choice choice = Choose();
  ASSERT_EQ(choice.result, 1);
  EXPECT_EQ(choice.output, "               book moves {e4}\n               book   0.0s    100%    e4 c5\n");
  EXPECT_EQ(root->pv_lines[1].pathl, 2);
}

}  // namespace
}  // namespace tolvex::testing
