// The texts of the search: score texts, variation lines with wrapping and table extension,
// commentary and the xboard thinking line.
#include "search/search_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/make_move.h"
#include "board/move_text.h"
#include "search/transposition_table.h"
#include "tests/search/search_harness.h"

namespace tolvex {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// Scores come in from the side to move and the text is white's view, so wtm 0 turns the sign. The
// mate cases fit (32768 - |score|) / 2 moves: 32764 gives 2 and 32468 gives 150, while mate in one
// has no number. 32769 is the bound beyond every mate score.
TEST(RenderScoreText, PawnsMatesAndInfinity) {
  struct Case {
    int wtm;
    int score;
    const char* text;
  };
  const Case cases[] = {
      {1, 35, "   0.35"},      {0, 35, "  -0.35"},      {1, -1234, " -12.34"},
      {1, 32766, "   Mate"},   {0, 32766, "  -Mate"},   {1, -32767, "  -Mate"},
      {0, -32767, "   Mate"},  {1, 32764, "  Mat02"},   {0, 32764, " -Mat02"},
      {1, -32764, " -Mat02"},  {0, -32764, "  Mat02"},  {1, 32468, "  Mat150"},
      {1, 32769, " +infnty"},  {0, 32769, " -infnty"},  {1, -32769, " -infnty"},
  };
  for (const Case& c : cases) EXPECT_STREQ(RenderScoreText(c.wtm, c.score), c.text) << c.score;
}

class CommentaryTest : public testing::SearchRecordTest {
 protected:
  // Depth 8 and a time of 100 centiseconds are fixed, so 6000 nodes read as "d8", "1.00" and
  // "6K/s" in the expected lines.
  std::string Send(int type, int wtm, int score, std::uint64_t nodes, std::uint64_t hits, const char* text) {
    CaptureStdout();
    SendKibitzWhisperPost(static_cast<KibitzKind>(type), wtm, 8, 100, score, nodes, hits, text);
    return GetCapturedStdout();
  }
};

// The kind of a message is also the level it needs: kind 5 is printed at level 5 and dropped at
// level 4. Level 0x16 gives "whisper" where 6 gives "kibitz", ics mode puts a star in front, and
// kind 2 goes to the channel as a "tell". With wtm 0 the score 35 is shown as -0.35.
TEST_F(CommentaryTest, KibitzWhisperAndTellLines) {
  struct Case {
    int level, channel, ics, type, wtm, score;
    std::uint64_t nodes, hits;
    const char* text;
    const char* output;
  };
  const Case cases[] = {
      {5, 0, 0, 5, 1, 35, 6000, 0, " e4 e5", "kibitz d8-> 6K/s 1.00 +0.35  e4 e5 \n"},
      {5, 0, 0, 5, 1, 35, 6000, 2, " e4 e5", "kibitz d8-> 6K/s 1.00 +0.35  e4 e5 egtb=2\n"},
      {5, 0, 0, 5, 1, 35, 5000, 0, " e4 e5", ""},  // too few nodes
      {4, 0, 0, 5, 1, 35, 6000, 0, " e4 e5", ""},  // level too low
      {0x16, 0, 0, 6, 0, 35, 6000, 0, " e4!!", "whisper d8+ 6K/s 1.00 <(-0.35)  e4!! <re-searching>\n"},
      {6, 0, 1, 6, 1, 35, 6000, 0, " e4!!", "*kibitz d8+ 6K/s 1.00 >(+0.35)  e4!! <re-searching>\n"},
      {1, 0, 0, 1, 1, 3, 0, 0, " ", "kibitz mate in 3 moves.\n\n"},
      {1, 0, 0, 1, 1, -2, 0, 0, " ", "kibitz mated in 2 moves.\n\n"},
      {3, 7, 0, 2, 1, 35, 6000, 1, " e4", "tell 7 ply=8; eval=+0.35; nps=6K; time=1.00; egtb=1\ntell 7  e4\n"},
      {4, 0, 0, 4, 1, 0, 0, 0, "book moves", "kibitz book moves\n"},
  };
  for (const Case& c : cases) {
    // The reset zeroes level, channel and ics mode, so it must come before the three assignments,
    // not after them.
    testing::ResetSearchSettings();
    kibitz_level = c.level;
    ics_channel = c.channel;
    ics_mode = c.ics;
    EXPECT_EQ(Send(c.type, c.wtm, c.score, c.nodes, c.hits, c.text), c.output) << c.output;
  }
  ics_channel = 3;
  std::snprintf(ics_channel_title, sizeof(ics_channel_title), "%s", "chat");
  kibitz_level = 3;
  EXPECT_EQ(Send(3, 1, 0, 6000, 0, " e4"), "tell 3 (chat)   e4\n");
  // ResetSearchSettings leaves the title alone, so without this a later tell line in the same
  // process could still carry "(chat)".
  ics_channel_title[0] = 0;
}

// The columns are depth, score, time in centiseconds and nodes, then the text. kibitz_level is 0
// after the reset, so no commentary line mixes with the thinking line.
TEST_F(CommentaryTest, XboardThinkingLine) {
  post_thinking = 1;
  EXPECT_EQ(Send(5, 1, 35, 5000, 0, " e4 e5"), "\t 8     35     100   5000  e4 e5\n");
  // The score stays the side to move's, black's here: a board resigns for the engine by it.
  EXPECT_EQ(Send(6, 0, 35, 5000, 0, " e4!!"), "\t 8     35     100   5000  e4!!\n");
  EXPECT_EQ(Send(6, 0, -900, 5000, 0, " e4??"), "\t 8   -900     100   5000  e4??\n");
  EXPECT_EQ(Send(1, 1, 3, 0, 0, " "), "");  // no thinking line for a mate announcement
  // A book text loses its first ten characters; a short one is never read past its end.
  EXPECT_EQ(Send(4, 1, 0, 0, 0, " book moves: e4 d4"), "\t 8      0     100      0 s: e4 d4\n");
  EXPECT_EQ(Send(4, 1, 0, 0, 0, "book"), "\t 8      0     100      0 \n");
  // A puzzle search silences the thinking line even though post_thinking is still 1 and the node
  // count is higher than in the first case.
  control_block->puzzle_search = 1;
  EXPECT_EQ(Send(5, 1, 35, 9000, 0, " e4"), "");
}

class VariationLineTest : public testing::SearchRecordTest {
 protected:
  // The base set-up comes first: it creates the root block that the position is loaded into, and
  // its reset would otherwise undo the iteration. That iteration is the 10 in the expected lines.
  void SetUp() override {
    SearchRecordTest::SetUp();
    testing::LoadTestPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    control_block->search_iteration = 10;
  }

  // Turns move texts into a line starting at the loaded position. Each move is made on the board
  // before the next is parsed, since a text such as "Nc6" has a meaning only in the position it is
  // played from. Moves are stored from index 1, matching their ply. They are then taken back in
  // reverse with the side flipped first: after 14 moves side is 1, so ply 14 is retracted for
  // black.
  PvLine Line(const std::vector<const char*>& moves) {
    SmpBlock* root = RootBlock();
    PvLine line{};
    int side = 1;
    for (std::size_t i = 0; i < moves.size(); ++i) {
      const int ply = static_cast<int>(i) + 1;
      line.path_moves[ply] = ParseMoveText(root, ply, moves[i], side, SILENT_ILLEGAL, GENERATED_MOVES);
      EXPECT_NE(line.path_moves[ply], 0u) << moves[i];
      ApplyMove(root, line.path_moves[ply], ply, side);
      side = !side;
    }
    for (int ply = static_cast<int>(moves.size()); ply >= 1; --ply) {
      side = !side;
      RetractMove(root, line.path_moves[ply], ply, side);
    }
    line.pathl = static_cast<std::uint8_t>(moves.size());
    return line;
  }

  // The time is fixed at 1234 centiseconds, printed as 12.34, and white is the side to move at the
  // root.
  std::string Show(int type, PvLine& line, int score = 35) {
    CaptureStdout();
    ShowVariationLine(RootBlock(), static_cast<KibitzKind>(type), 1, 1234, score, line);
    return GetCapturedStdout();
  }
};

// The blank after "4. Ba4" is at offset 37 of the text, the first one from 35 on, so the line
// breaks there. The rest starts under a margin of 36 blanks, while pv_text keeps the whole line
// unbroken.
TEST_F(VariationLineTest, LongLineWrapsAtABlankAfterColumn35) {
  PvLine line = Line({"e4", "e5", "Nf3", "Nc6", "Bb5", "a6", "Ba4", "Nf6", "O-O", "Be7", "Re1", "b5",
                      "Bb3", "d6"});
  // Snapshot to prove that showing a line leaves the root board as it was.
  const BoardState before = RootBlock()->board_state;
  EXPECT_EQ(Show(5, line),
            "               10->  12.34   0.35   1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4\n" +
                std::string(36, ' ') + "Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6\n");
  EXPECT_STREQ(control_block->pv_text,
               " 1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6");
  EXPECT_TRUE(RootBlock()->board_state == before);
}

// The text is 38 characters long, but its last blank is at offset 33, before the place where a cut
// is looked for.
TEST_F(VariationLineTest, TailWithoutABlankToCutAtIsPrintedWhole) {
  PvLine line = Line({"e4", "e5", "Nf3", "Nc6", "Bb5", "a6", "Bxc6"});
  EXPECT_EQ(Show(5, line), "               10->  12.34   0.35   1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Bxc6\n");
}

TEST_F(VariationLineTest, NewBestLineWaitsForTheNoiseThresholdButKeepsItsText) {
  PvLine line = Line({"d4", "d5"});
  // Without SHOW_MOVENUM the text is " d4 d5" and not " 1. d4 d5".
  control_block->display_mask &= ~SHOW_MOVENUM;
  EXPECT_EQ(Show(6, line), "");
  EXPECT_STREQ(control_block->pv_text, " d4 d5");
  // With the threshold at 0, a single node is enough for the line to be printed. Kind 6 has no
  // arrow after the depth, unlike kind 5.
  control_block->noise_threshold = 0;
  RootBlock()->node_count = 1;
  EXPECT_EQ(Show(6, line, -20), "               10    12.34  -0.20   d4 d5\n");
}

// Extension starts after 1. e4 and follows table moves until the position after Ng1, which is the
// one after e4 again. It stops there with five moves in the line, although the table has a reply
// for that position too.
TEST_F(VariationLineTest, LineEndingInATableHitIsExtendedWithoutCycles) {
  SmpBlock* root = RootBlock();
  PvLine line = Line({"e4"});
  line.path_end_kind = PATH_END_HASH_HIT;
  // Table moves after 1. e4: Nf6 Nf3 Ng8 Ng1, and then Nf6 again, which closes a cycle.
  const std::vector<const char*> table_moves = {"Nf6", "Nf3", "Ng8", "Ng1", "Nf6"};
  std::vector<MoveWord> made;
  ApplyMove(root, line.path_moves[1], 1, 1);
  int side = 0;
  // The table move is seeded before it is made, because an entry belongs to the position the move
  // is played from. Plies start at 2 and side at black, as 1. e4 has taken ply 1.
  for (std::size_t i = 0; i < table_moves.size(); ++i) {
    const int ply = static_cast<int>(i) + 2;
    const MoveWord move = ParseMoveText(root, ply, table_moves[i], side, SILENT_ILLEGAL, GENERATED_MOVES);
    root->pv_lines[ply].path_moves[ply] = move;
    SeedHashWithPvMove(root, ply, side);
    ApplyMove(root, move, ply, side);
    made.push_back(move);
    side = !side;
  }
  // The board must be back at the root before Show, which walks the line from its first move.
  for (int i = static_cast<int>(made.size()) - 1; i >= 0; --i) {
    side = !side;
    RetractMove(root, made[i], i + 2, side);
  }
  RetractMove(root, line.path_moves[1], 1, 1);

  Show(5, line);
  EXPECT_STREQ(control_block->pv_text, " 1. e4 Nf6 2. Nf3 Ng8 3. Ng1 <HT>");
  EXPECT_EQ(line.pathl, 5);

  // The replies seeded above are still in the table, yet a line with this end kind gets its tag
  // and no extra moves.
  PvLine tablebase = Line({"e4"});
  tablebase.path_end_kind = 2;
  Show(5, tablebase);
  EXPECT_STREQ(control_block->pv_text, " 1. e4 <EGTB>");
}

}  // namespace
}  // namespace tolvex
