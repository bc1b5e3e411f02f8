// The probe and the best line against tables solved here by retrograde analysis, and a search
// that mates in exactly the number of moves the tables give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "../search/search_harness.h"
#include "board/move_text.h"
#include "common/control_block.h"
#include "retrograde_tables.h"
#include "search/iterative_deepening.h"
#include "tablebase/piece_square_list.h"
#include "tablebase/table_values.h"
#include "tablebase/tablebase_best_line.h"
#include "tablebase_test_support.h"

namespace tolvex::testing {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// A FEN of two kings and one piece; `strong_white` false swaps the colours and mirrors ranks.
std::string Fen(char piece, int wk, int bk, int p, bool strong_to_move, bool strong_white = true) {
  // Squares run from a1 = 0 to h8 = 63, rank * 8 + file.
  char board[64];
  std::fill(board, board + 64, '.');
  // XOR with 56 turns the rank over and keeps the file: d5 is 35 and becomes 27, d4.
  const int flip = strong_white ? 0 : 56;
  board[wk ^ flip] = strong_white ? 'K' : 'k';
  board[bk ^ flip] = strong_white ? 'k' : 'K';
  // A negative square leaves the piece off the board. Subtracting 32 turns the lower-case letter
  // into its ASCII capital.
  if (p >= 0) board[p ^ flip] = strong_white ? char(piece - 32) : piece;
  std::string fen;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const char c = board[rank * 8 + file];
      if (c == '.') {
        ++empty;
        continue;
      }
      // A run of empty squares has to be written before the piece that ends it, and the counter
      // cleared for the next run.
      if (empty) fen += char('0' + empty), empty = 0;
      fen += c;
    }
    if (empty) fen += char('0' + empty);
    if (rank) fen += '/';
  }
  // White moves when the stronger side is White and to move, or when it is Black and not to move.
  const bool white_to_move = strong_to_move == strong_white;
  return fen + (white_to_move ? " w - -" : " b - -");
}

// Fixture that writes the solved kqk and krk tables into its own directory and registers them, so
// that every test starts with three-man tables and access on.
class TablebaseProbeTest : public SearchRecordTest {
 protected:
  void SetUp() override {
    SearchRecordTest::SetUp();
    SaveRetrogradeFiles(SolveKingPieceKing('q'), dir_.path().string());
    SaveRetrogradeFiles(SolveKingPieceKing('r'), dir_.path().string());
    ASSERT_EQ(SetUpTablebasesFrom(dir_.path().string()), 3);
    // The two draw values differ and are not zero, so a drawn score shows which colour's value the
    // probe used.
    control_block->draw_value[0] = -7;
    control_block->draw_value[1] = 7;
  }
  void TearDown() override {
    // These are globals that outlive the fixture. They are cleared before dir_ is destroyed, so
    // that later tests do not probe files that are gone.
    egtb_enabled = 0;
    tb_max_pieces = 0;
  }

  // The probe's score with wtm as in the FEN.
  bool Probe(const std::string& fen, int& score) {
    // Loading the position comes first because it sets game_wtm, which the lookup then reads.
    LoadTestPosition(fen);
    return LookUpTablebaseScore(RootBlock(), 1, game_wtm, score) != 0;
  }

  TestDirectory dir_;
};

TEST(RetrogradeTables, LongestMatesAreTheKnownOnes) {
  EnsureSearchProcess();
  for (const auto& [piece, longest] : {std::pair{'q', 10}, std::pair{'r', 16}}) {
    const RetrogradeTable& t = SolveKingPieceKing(piece);
    // Undecided slots hold -1, below every real distance, so they cannot disturb the maximum.
    EXPECT_EQ(*std::max_element(t.distance[0].begin(), t.distance[0].end()), longest) << piece;
  }
}

// Scores are seen from the side to move. A mate in 9 gives 32768 - 18 = 32750, and a bare king
// already mated, n = 0, gives -32768. A draw takes the value stored for the colour to move.
int ExpectedScore(const RetrogradeTable& t, int side, int slot, bool white_to_move) {
  const int n = t.distance[side][slot];
  if (n == NOT_DECIDED) return control_block->draw_value[white_to_move];
  return side == 0 ? 32768 - 2 * n : -32768 + 2 * n;
}

// Every 37th legal position of both tables, both sides to move, in both colourings.
TEST_F(TablebaseProbeTest, ScoresFollowTheDistancesToMate) {
  for (char piece : {'q', 'r'}) {
    const RetrogradeTable& t = SolveKingPieceKing(piece);
    int checked = 0;
    for (int side = 0; side < 2; ++side) {
      // Starting at side shifts the sample by one slot between the two sides. As 37 is odd, the
      // steps run through all piece squares and not just a few files.
      for (int slot = side; slot < 64 * 64 * 64; slot += 37) {
        if (!t.legal[side][slot]) continue;
        for (bool strong_white : {true, false}) {
          // This undoes RetrogradeSlot: slot 2241 is white king 0, black king 2241 >> 6 = 35 and
          // piece 2241 & 63 = 1.
          const std::string fen = Fen(piece, slot >> 12, (slot >> 6) & 63, slot & 63, side == 0, strong_white);
          int score = 0;
          ASSERT_TRUE(Probe(fen, score)) << fen;
          ASSERT_EQ(score, ExpectedScore(t, side, slot, game_wtm != 0)) << fen;
          ++checked;
        }
      }
    }
    // Guards against a loop that passes because nearly every slot was skipped as illegal.
    EXPECT_GT(checked, 10000);
  }
}

TEST_F(TablebaseProbeTest, PositionsOutsideTheTablesAreNotFound) {
  // The first position has three men, within the limit the set-up found, so it must fail for want
  // of its table. The other two have four men.
  int score = 0;
  EXPECT_FALSE(Probe("8/8/8/8/8/2k5/8/K1B5 w - -", score));   // kbk is not there
  EXPECT_FALSE(Probe("8/8/8/8/8/2k5/8/KQQ5 w - -", score));   // kqqk neither
  EXPECT_FALSE(Probe("8/8/8/8/8/2k5/P7/K1R5 w - -", score));  // nor krpk
}

TEST_F(TablebaseProbeTest, BestLineEndsInMateAfterTheTablesMoves) {
  control_block->display_mask |= SHOW_MOVENUM;
  control_block->game_move_number = 1;
  struct Case {
    const char* fen;
    const char* line;  // empty: only the shape is checked
    int moves;
  } cases[] = {
      {"k7/8/2K5/8/8/8/8/1Q6 w - -", "1. Qb7#\n", 1},
      {"k7/8/2K5/8/8/8/8/1Q6 b - -", "1. ... Ka7 2. Qb7#\n", 1},
      {"8/8/8/3k4/8/8/8/KQ6 w - -", "", 0},
      {"8/8/3k4/8/8/8/8/R3K3 w - -", "", 0},
  };
  for (const Case& c : cases) {
    LoadTestPosition(c.fen);
    int score = 0;
    ASSERT_TRUE(LookUpTablebaseScore(RootBlock(), 1, game_wtm, score));
    // The reverse of ExpectedScore: 32766 with White to move and -32766 with Black to move both
    // give 1 move.
    const int moves = game_wtm ? (32768 - score) / 2 : (score + 32768) / 2;
    // Printing the line must leave the root position as it was; the hash key taken before and
    // after stands for it.
    const std::uint64_t key = RootBlock()->board_state.hash_key;
    CaptureStdout();
    PrintTablebaseBestLine(RootBlock());
    const std::string line = GetCapturedStdout();
    EXPECT_EQ(RootBlock()->board_state.hash_key, key) << c.fen;
    if (c.line[0] != 0) {
      EXPECT_EQ(line, c.line);
      EXPECT_EQ(moves, c.moves);
    }
    // One move number per white move, and the last move mates.
    std::string joined = line;
    // The line may be wrapped between a number and its move, so line feeds become blanks before
    // the pattern is searched for.
    std::replace(joined.begin(), joined.end(), '\n', ' ');
    int white_moves = 0;
    // Counts a digit followed by ". ", unless a further dot comes next. In "1. ... Ka7 2. Qb7#"
    // only the 2 counts, which matches one white move.
    for (std::size_t at = 1; at + 2 < joined.size(); ++at) {
      white_moves += std::isdigit(static_cast<unsigned char>(joined[at - 1])) && joined.compare(at, 2, ". ") == 0 &&
                     joined[at + 2] != '.';
    }
    EXPECT_EQ(white_moves, moves) << line;
    EXPECT_EQ(joined.substr(joined.size() - 2), "# ") << line;
  }
}

TEST(TablebaseBestLine, WrapsAtTheFirstBlankFromColumn64) {
  std::string text;
  // No word is longer than three characters, so a blank is sure to fall in columns 64 to 79.
  for (int i = 1; text.size() < 150; ++i) text.append(i > 1 ? " " : "").append(std::to_string(i)).append(". Qb7");
  const std::string wrapped = WrapBestLine(text);
  const std::size_t first = wrapped.find('\n');
  EXPECT_GE(first, 64u);
  EXPECT_LE(first, 79u);
  EXPECT_EQ(text.find(' ', 64), first);
  std::string rejoined = wrapped;
  std::replace(rejoined.begin(), rejoined.end(), '\n', ' ');
  // Each line feed stands in place of a blank, except the last, which is added at the end.
  EXPECT_EQ(rejoined, text + " ");
  // No blank in columns 64-79: cut at 80 instead of looping.
  const std::string solid(200, 'x');
  EXPECT_EQ(WrapBestLine(solid), solid.substr(0, 80) + "\n" + solid.substr(80, 80) + "\n" + solid.substr(160) + "\n");
  EXPECT_EQ(WrapBestLine("short"), "short\n");
}

// The bare king's reply that holds out longest, from the retrograde table.
int LongestDefence(const RetrogradeTable& t, int wk, int bk, int p) {
  int best_to = -1;
  int best_n = -1;
  for (const auto& [from, to] : BareKingMoves(t.piece, wk, bk, p)) {
    // Taking the piece counts as 1000, more than any mate distance, so the king does so whenever
    // it can and the caller notices the loss. Otherwise the distance is read with the stronger
    // side to move, as it is after the reply. Among equal replies the first is kept.
    const int n = to == p ? 1000 : t.distance[0][RetrogradeSlot(wk, to, p)];
    if (n > best_n) best_n = n, best_to = to;
  }
  return best_to;
}

TEST_F(TablebaseProbeTest, SearchMatesInTheTablesNumberOfMoves) {
  control_block->fixed_move_time = 360000;
  for (const auto& [piece, fen_squares] : {std::pair{'q', std::array<int, 3>{0, 35, 1}},
                                           std::pair{'r', std::array<int, 3>{4, 43, 0}}}) {
    const RetrogradeTable& t = SolveKingPieceKing(piece);
    int wk = fen_squares[0], bk = fen_squares[1], p = fen_squares[2];
    const int table_moves = t.distance[0][RetrogradeSlot(wk, bk, p)];
    // A mate more than five moves away lies beyond a search limited to depth 4, so steady progress
    // has to come from the tables.
    ASSERT_GT(table_moves, 5);
    int played = 0;
    // The bound ends a game that makes no headway; the count below then fails.
    for (; played < 30; ++played) {
      LoadTestPosition(Fen(piece, wk, bk, p, true));
      depth_limit = 4;
      control_block->own_move_search = 1;
      CaptureStdout();
      DriveIterativeDeepening(1, SEARCH_FOR_MOVE, 0);
      GetCapturedStdout();
      control_block->own_move_search = 0;
      const MoveWord move = RootBlock()->pv_lines[0].path_moves[1];
      // Only the stronger side's move is handled here: if it does not start from the king's
      // square, it is the piece's.
      if (MoveFrom(move) == wk) wk = MoveTo(move); else p = MoveTo(move);
      if (BareKingMoves(piece, wk, bk, p).empty()) break;  // mate (the table has no stalemates on the way)
      bk = LongestDefence(t, wk, bk, p);
      ASSERT_NE(bk, p) << "the piece was lost";
    }
    // The loop breaks before played is raised, so a mate on the ninth move leaves it at 8.
    EXPECT_EQ(played + 1, table_moves) << piece;
    // Having no moves could also mean stalemate; a distance of 0 is what proves mate.
    EXPECT_EQ(t.distance[1][RetrogradeSlot(wk, bk, p)], 0) << "the last position is mate";
  }
}

}  // namespace
}  // namespace tolvex::testing

namespace tolvex::testing {
namespace {

// kpkp is found with the colours reversed; an en-passant square reaches the index function,
// and without one 127 does.
TEST(TablebaseProbeEnPassant, SquareIsPassedToTheIndexFunction) {
  EnsureSearchProcess();
  TestDirectory dir;
  const int kpkp = TablebaseId("kpkp");
  const TablebaseDescriptor& d = tablebase_descriptors[kpkp];
  // Both sides get pattern bytes, so the value at an index is known beforehand and the score
  // reveals which index was read.
  for (int side = 0; side < 2; ++side) WriteBytes(dir.File(side ? "kpkp.nbb" : "kpkp.nbw"), PatternTable(d.entries[side]));
  ASSERT_EQ(SetUpTablebasesFrom(dir.path().string()), 4);
  std::uint64_t indexes[2];
  int slot = 0;
  // The two positions differ only in the en-passant square.
  for (const char* fen : {"8/8/8/8/3pP3/8/8/K6k b - e3", "8/8/8/8/3pP3/8/8/K6k b - -"}) {
    LoadTestPosition(fen);
    int score = 0;
    ASSERT_TRUE(LookUpTablebaseScore(RootBlock(), 1, game_wtm, score)) << fen;
    PieceSquareList white, black;
    MaterialCounts counts;
    BuildPieceSquareLists(RootBlock()->board_state, &white, &black, &counts);
    // Black plays the first-named side: Black's list first, flip 1, and Black to move is side 0.
    const int enpassant = slot == 0 ? 20 : NO_ENPASSANT_SQUARE;
    indexes[slot] = d.index_function[0](black.data(), white.data(), enpassant, 1);
    const std::int32_t value = ConvertTableByte(static_cast<std::int8_t>(PatternByte(indexes[slot])));
    // A positive value gives a score near the losing end and a negative one near the winning end:
    // 3 becomes -32760 and -3 becomes 32758.
    const int expected = value == 0x7FFF ? 0 : value > 0 ? 2 * value - 32766 : value < 0 ? 2 * value + 32764 : -7;
    // The values 0 and 0x7FFF stand for neither, so the score is not compared for them; the
    // indexes are still checked below.
    if (value != 0x7FFF && value != 0) {
      EXPECT_EQ(score, expected) << fen;
    }
    ++slot;
  }
  // If the square were ignored, both positions would read the same entry.
  EXPECT_NE(indexes[0], indexes[1]);
  egtb_enabled = 0;
  tb_max_pieces = 0;
}

}  // namespace
}  // namespace tolvex::testing
