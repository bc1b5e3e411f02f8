// The table of named terms: its rows, changes by number with their messages and refusals,
// the derived tables, and the term and personality files read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/position_setup.h"
#include "common/words.h"
#include "eval/eval_terms.h"
#include "eval/pawn_structure.h"
#include "eval/term_editing.h"
#include "tests/eval/eval_fixture.h"

namespace tolvex::testing {
namespace {

// Puts every term back as the test found it.
class EvalTermsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareBoardEngine();
    for (int row = 0; row < EVAL_TERM_ROWS; ++row) {
      const EvalTermRow& r = eval_terms[row];
      // Length of a row's value array: none for a header or undefined row, one for size code 0, 64
      // for a negative code (square table), else the code itself, as 72 for row 76. The null test
      // comes first so that a row without values is never read.
      const int count = r.values == nullptr ? 0 : r.size_code == 0 ? 1 : r.size_code < 0 ? 64 : r.size_code;
      saved_[row].assign(r.values, r.values + count);
    }
    // While this flag is set a change prints nothing, so tests that compare the echo need it
    // cleared.
    loading_personality = 0;
  }
  void TearDown() override {
    // Rows without values saved an empty vector, so their null pointer is never followed here.
    for (int row = 0; row < EVAL_TERM_ROWS; ++row)
      for (std::size_t i = 0; i < saved_[row].size(); ++i) eval_terms[row].values[i] = saved_[row][i];
    // The loop writes the raw values only; tables derived from them, such as
    // black_pawn_square_table, are left to this call.
    ApplyEvalTermChange(1);
    loading_personality = 0;
  }

  // Runs "evaluation ..." as the interpreter would and returns what reached standard output.
  static std::string Evaluation(const std::string& line) {
    WordBuffers words;
    // The command word is counted too: "evaluation 7 10" gives 3.
    const int count = BreakLineIntoWords(line.c_str(), " \t;=", words.words);
    ::testing::internal::CaptureStdout();
    RunEvaluationCommand(count, words.words);
    return ::testing::internal::GetCapturedStdout();
  }

  // The process id keeps test processes running side by side apart; the same name within one
  // process gives the same path again.
  static std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()))).string();
  }

  // Binary mode keeps the bytes as written, for exact comparison. A file that can't be opened
  // reads as an empty string.
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Reads a saved file back line by line, as "input" or "personality load" would.
  static void ReadBack(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // A failure here returns from this helper only; the calling test goes on.
    ASSERT_NE(file, nullptr);
    char line[COMMAND_LINE_SIZE];
    while (TakePersonalityLine(file, line, sizeof(line))) {
      WordBuffers words;
      const int count = BreakLineIntoWords(line, " \t;=", words.words);
      // Blank lines have no first word to look at, hence the count test. The closing "exit" line
      // is read but changes nothing.
      if (count > 0 && std::string(words.words[0]) == "evaluation") ChangeEvalTerm(count, words.words);
    }
    std::fclose(file);
  }

  std::vector<std::int32_t> saved_[EVAL_TERM_ROWS];
};

// A row is undefined (no title, and then no values either), a header (title only) or a term
// (both).
TEST_F(EvalTermsTest, RowsHeadersAndTitles) {
  int headers = 0, terms = 0;
  for (int row = 0; row < EVAL_TERM_ROWS; ++row) {
    const EvalTermRow& r = eval_terms[row];
    if (r.term_title == nullptr) {
      EXPECT_EQ(r.values, nullptr) << row;
      continue;
    }
    EXPECT_EQ(std::string(r.term_title).size(), 32u) << row;
    (r.values ? terms : headers) += 1;
    EXPECT_LE(row, 124);
  }
  EXPECT_EQ(headers, 8);
  EXPECT_EQ(terms, 59);
  EXPECT_STREQ(eval_terms[0].term_title, "raw piece values----------------");
  // Addresses are compared, not values: a change by number must land in the very variable the row
  // names.
  EXPECT_EQ(eval_terms[1].values, &pawn_value);
  EXPECT_EQ(eval_terms[5].values, &queen_value);
  EXPECT_EQ(eval_terms[76].size_code, 72);
  EXPECT_EQ(eval_terms[31].size_code, EVAL_TERM_SQUARE_TABLE);
}

TEST_F(EvalTermsTest, DerivedTables) {
  EXPECT_EQ(king_safety_table[0][0], 0);
  EXPECT_EQ(king_safety_table[1][0], 7);
  EXPECT_EQ(king_safety_table[0][15], 200);
  EXPECT_EQ(king_safety_table[15][15], 515);
  EXPECT_EQ(pawn_square_table[E2], -12);
  EXPECT_EQ(black_pawn_square_table[E7], -12);
  // The black tables mirror the rank and keep the file, so black's D4 holds white's D5.
  EXPECT_EQ(black_knight_outpost[D4], knight_outpost[D5]);
  EXPECT_EQ(black_king_square_qside[C4], king_square_qside[C5]);
}

TEST_F(EvalTermsTest, OneValueChangeEchoesTheOldAndNewValue) {
  EXPECT_EQ(Evaluation("evaluation 7 10"), "wtm bonus                        old:5  new:10\n");
  EXPECT_EQ(wtm_bonus, 10);
  // Loading silences the echo, yet the value must still be stored.
  loading_personality = 1;
  EXPECT_EQ(Evaluation("evaluation 7 12"), "");
  EXPECT_EQ(wtm_bonus, 12);
}

// Words that are no number count as term 0, which is a header and so refused; "list" with an extra
// word and "save" without a file name end up there as well.
TEST_F(EvalTermsTest, RefusalsChangeNothing) {
  struct Refusal {
    const char* line;
    const char* answer;
  } refusals[] = {
      {"evaluation 20 5", "ERROR.  evaluation term 20 is not defined\n"},
      {"evaluation 300 5", "ERROR.  evaluation term 300 is not defined\n"},
      {"evaluation -1 5", "ERROR.  evaluation term -1 is not defined\n"},
      {"evaluation list extra", "ERROR.  evaluation term 0 is not defined\n"},
      {"evaluation save", "ERROR.  evaluation term 0 is not defined\n"},
      {"evaluation", "ERROR.  evaluation term 0 is not defined\n"},
      {"evaluation 7", "this eval term requires exactly 1 value.\n"},
      {"evaluation 7 1 2", "this eval term requires exactly 1 value.\n"},
      {"evaluation 34 1 2 3", "this eval term (passed pawn [rank]               [34]) requires exactly 8 values.\n"},
      {"evaluation 31 1 2", "this eval term (pawn piece/square table          [31]) requires exactly 64 values.\n"},
      {"evaluation 7 40000", "ERROR.  evaluation value 40000 is outside -32467 .. 32467\n"},
      {"evaluation 7 -32468", "ERROR.  evaluation value -32468 is outside -32467 .. 32467\n"},
      {"evaluation 7 -99999999999999999999",
       "ERROR.  evaluation value -99999999999999999999 is outside -32467 .. 32467\n"},
      {"evaluation 34 1 2 3 4 5 6 7 99999999999", "ERROR.  evaluation value 99999999999 is outside -32467 .. 32467\n"},
  };
  // The last refusal has seven good values before the bad one, so this copy would reveal a row
  // stored in part.
  const auto passed_before = passed_pawn;
  for (const Refusal& r : refusals) EXPECT_EQ(Evaluation(r.line), r.answer) << r.line;
  EXPECT_EQ(passed_pawn, passed_before);
  EXPECT_EQ(wtm_bonus, 5);
}

TEST_F(EvalTermsTest, SquareTablesAreEnteredRankEightFirst) {
  std::string line = "evaluation 31";
  // The first eight numbers are 1 to 8 and the other 56 are zero, so only the rank entered first
  // can hold anything else.
  for (int i = 1; i <= 64; ++i) {
    line += ' ';
    line += std::to_string(i <= 8 ? i : 0);
  }
  const std::string out = Evaluation(line);
  // rfind with position 0 can match only at the start, which makes it a prefix test.
  EXPECT_EQ(out.rfind("31  " + std::string(eval_terms[31].term_title) + "\nold:\n", 0), 0u) << out;
  EXPECT_NE(out.find("new:\n      1   2   3   4   5   6   7   8  | 8\n"), std::string::npos) << out;
  for (int f = 0; f < 8; ++f) {
    // Value 1 lands on index 56 and value 8 on index 63; the black table has the same values on
    // indexes 0 to 7.
    EXPECT_EQ(pawn_square_table[56 + f], f + 1);
    EXPECT_EQ(black_pawn_square_table[f], f + 1);
  }
  EXPECT_EQ(pawn_square_table[E2], 0);
}

TEST_F(EvalTermsTest, ZeroVectorsEmptyTheKingSafetyTable) {
  std::string zeros;
  for (int i = 0; i < 16; ++i) zeros += " 0";
  Evaluation("evaluation 108" + zeros);
  Evaluation("evaluation 109" + zeros);
  for (const auto& row : king_safety_table)
    for (int value : row) EXPECT_EQ(value, 0);
}

TEST_F(EvalTermsTest, UnusedTermsChangeNoScoreWhileUsedOnesDo) {
  const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
  // The position is set up anew before each rating, which also resets the pawn records, so no
  // cached score can hide a change.
  const int before = WhiteScore(EvalPosition(fen), 1);
  Evaluation("evaluation 21 500");
  Evaluation("evaluation 28 500");
  EXPECT_EQ(WhiteScore(EvalPosition(fen), 1), before);
  Evaluation("evaluation 7 25");
  // The bonus goes from 5 to 25 and white is on move, hence 20 more.
  EXPECT_EQ(WhiteScore(EvalPosition(fen), 1), before + 20);
}

TEST_F(EvalTermsTest, PawnTermChangeInvalidatesCachedPawnScores) {
  SmpBlock* block = EvalPosition("4k3/pp6/8/8/8/8/PPP5/4K3 w - - 0 1");
  // RatePawnFormation is called directly here, so the test fills in both_pawns itself.
  block->both_pawns = block->board_state.w_pawn | block->board_state.b_pawn;
  const int before = RatePawnFormation(block);
  // Without a current record at this point, the check after the change would prove nothing.
  ASSERT_TRUE(PawnRecordCurrent(block));
  Evaluation("evaluation 23 50");  // pawn duo: white has two duos, black one
  EXPECT_FALSE(PawnRecordCurrent(block));
  // The duo value rises from 2 to 50, and white has one duo more than black: 48 in all.
  EXPECT_EQ(RatePawnFormation(block), before + (50 - 2) * (3 - 2));
}

TEST_F(EvalTermsTest, ValueTermChangeRederivesTheGamePosition) {
  SmpBlock* root = SetUpFen("4k3/8/8/8/8/8/8/1N2K3 w - - 0 1");
  Evaluation("evaluation 2 300");
  EXPECT_EQ(root->board_state.material_evaluation, 300);
  // The state left by the command is kept, then derived again from the position; both must give
  // the same material.
  const BoardState kept = root->board_state;
  RederiveBoardState(&root->ply_status[0]);
  EXPECT_EQ(root->board_state.material_evaluation, kept.material_evaluation);
  EXPECT_EQ(ReportSetUpFaults(&root->board_state), 0);
}

TEST_F(EvalTermsTest, ListingHeadAndTail) {
  const std::string list = Evaluation("evaluation list");
  EXPECT_EQ(list.rfind("------------raw piece values----------------\n"
                       "  1  pawn value                           100\n"
                       "  2  knight value                         325\n",
                       0),
            0u)
      << list.substr(0, 200);
  const std::string tail =
      "------------development scoring-------------\n"
      "121  development thematic                  12\n"
      "122  development blocked center pawn       12\n"
      "123  development losing castle             20\n"
      "124  development not castled               20\n"
      "\n";
  // A listing shorter than the tail would make the unsigned subtraction below wrap around, so the
  // test stops here.
  ASSERT_GE(list.size(), tail.size());
  EXPECT_EQ(list.substr(list.size() - tail.size()), tail);
  EXPECT_NE(list.find(" 25  " + std::string(eval_terms[25].term_title) +
                      "\n      0  10  20  30  40  50  60  70  80 \n"),
            std::string::npos);
}

TEST_F(EvalTermsTest, TermFileRoundTrip) {
  const std::string base = TempPath("tolvex_terms_");
  const std::string out = Evaluation("evaluation save " + base);
  EXPECT_EQ(out, "saving to file \"" + base + ".prs\"\n");
  const std::string first = ReadFile(base + ".prs");
  EXPECT_EQ(first.rfind("evaluation   1     100\nevaluation   2     325\n", 0), 0u);
  // The file ends in "exit" with no newline after it.
  EXPECT_EQ(first.substr(first.size() - 5), "\nexit");

  loading_personality = 1;
  // The variables are spoiled directly, so the start values can come back only from the file. A8
  // is the first entry of its square table, and [8][7] the last of the 72 rook values.
  wtm_bonus = 77;
  pawn_square_table[A8] = -5;
  rook_open_file[8][7] = 99;
  ReadBack(base + ".prs");
  EXPECT_EQ(wtm_bonus, 5);
  EXPECT_EQ(pawn_square_table[A8], 0);
  EXPECT_EQ(rook_open_file[8][7], 10);

  Evaluation("evaluation save " + base);
  // Saving what was read back must give the same file byte for byte.
  EXPECT_EQ(ReadFile(base + ".prs"), first);
  std::filesystem::remove(base + ".prs");
  // The error names the path as typed, while the success message shows it with ".prs" added.
  EXPECT_EQ(Evaluation("evaluation save /nonexistent-dir/x"), "ERROR.  Unable to open /nonexistent-dir/x for writing\n");
}

TEST_F(EvalTermsTest, PersonalityTermLinesRoundTripAlsoWhenLongerThan511) {
  // The longest row at the widest value a term may take writes a line of more than 511.
  auto rook_values = [] {
    std::vector<std::int32_t> values;
    for (const auto& rank : rook_open_file) values.insert(values.end(), rank.begin(), rank.end());
    return values;
  };
  // Each value is written as a space and six characters: 72 times 7 is 504, and the 14 of
  // "evaluation  76" bring the line to 518.
  for (auto& rank : rook_open_file)
    for (int& v : rank) v = -MAX_SCORE_SETTING;
  ApplyEvalTermChange(76);
  const std::string path = TempPath("tolvex_personality_") + ".prs";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  WritePersonalityTermLines(file);
  std::fclose(file);
  const std::string first = ReadFile(path);
  EXPECT_NE(first.find("evaluation   7       5  -> wtm bonus                       \n"), std::string::npos);
  const std::size_t long_line = first.find("evaluation  76 -32467 -32467 ");
  ASSERT_NE(long_line, std::string::npos);
  EXPECT_GT(first.find('\n', long_line) - long_line, 511u);
  const std::vector<std::int32_t> long_table = rook_values();

  loading_personality = 1;
  for (auto& rank : rook_open_file)
    for (int& v : rank) v = 0;
  wtm_bonus = 3;
  ::testing::internal::CaptureStdout();
  ReadBack(path);
  // Silence also shows that the long line was not refused for a wrong number of values.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(rook_values(), long_table);
  EXPECT_EQ(wtm_bonus, 5);

  file = std::fopen(path.c_str(), "wb");
  WritePersonalityTermLines(file);
  std::fclose(file);
  EXPECT_EQ(ReadFile(path), first);
  std::filesystem::remove(path);
}

TEST_F(EvalTermsTest, PersonalityLinesAreCutAtTheArrowAndCarriageReturn) {
  const std::string path = TempPath("tolvex_lines_");
  {
    std::ofstream out(path, std::ios::binary);
    // The first line ends in a carriage return and newline, the last has no line end at all.
    out << "evaluation 7 9  -> wtm bonus\r\nexit";
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  char line[64];
  ASSERT_EQ(TakePersonalityLine(file, line, sizeof(line)), 1);
  // The cut is made right at the arrow, so the two spaces before it stay.
  EXPECT_STREQ(line, "evaluation 7 9  ");
  ASSERT_EQ(TakePersonalityLine(file, line, sizeof(line)), 1);
  EXPECT_STREQ(line, "exit");
  // Zero marks the end of the file; the unterminated "exit" before it still counted as a line.
  EXPECT_EQ(TakePersonalityLine(file, line, sizeof(line)), 0);
  std::fclose(file);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace tolvex::testing
