// A position and its colour-mirrored twin with the other side to move must score the same
// for the side to move, term by term: the catcher of sign and mirroring faults.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "eval/eval_terms.h"
#include "eval/king_safety.h"
#include "eval/passed_pawns.h"
#include "eval/pawn_structure.h"
#include "eval/piece_terms.h"
#include "eval/slider_mobility.h"
#include "eval/winnable_sides.h"
#include "tests/eval/eval_fixture.h"
#include "tests/eval/fen_text.h"

namespace tolvex::testing {
namespace {

std::vector<std::string> RealPlayPositions() {
  std::ifstream in(std::string(TOLVEX_FIXTURES) + "/eval-positions.txt");
  std::vector<std::string> fens;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) fens.push_back(line);
  return fens;
}

// Every term of the evaluation for one position, white's view (the mirror negates them).
struct TermValues {
  int total, material, pawns, passed, races, white_dev, black_dev, combined, knights, bishops, rooks, queens, kings,
      mobility, winnable, mate;
};

TermValues RateTerms(const std::string& fen) {
  SmpBlock* b = EvalPosition(fen);
  const int wtm = game_wtm;
  TermValues t{};
  t.total = WhiteScore(b, wtm);
  t.material = RateMaterialBalance(b);
  t.pawns = RatePawnFormation(b);
  t.passed = RatePassedPawns(b);
  t.races = RatePawnRaces(b, wtm);
  t.white_dev = RateWhiteDevelopment(b, 1);
  t.black_dev = RateBlackDevelopment(b, 1);
  b->white_attacking = b->black_attacking = 1;  // exercise the tropism sums as well
  b->black_king_tropism = b->white_king_tropism = 0;
  t.combined = RateCombinedTerms(b);
  t.knights = RateKnights(b);
  t.bishops = RateBishops(b);
  t.rooks = RateRooks(b);
  t.queens = RateQueens(b);
  t.kings = RateKings(b, 1);
  t.mobility = RateSliderMobility(b);
  t.winnable = FindWinnableSides(b);
  t.mate = RateBareKingMate(b);
  return t;
}

int SwapWinnable(int sides) { return ((sides & 1) << 1) | ((sides & 2) >> 1); }

// Black reads the knight and queen tables unmirrored; their defaults are rank-symmetric, so
// positions with knights and queens mirror too.
TEST(EvaluationSymmetry, KnightAndQueenTablesAreRankSymmetric) {
  for (int s = 0; s < 64; ++s) {
    const int mirror = (7 - RankOf(s)) * 8 + FileOf(s);
    EXPECT_EQ(knight_square_table[s], knight_square_table[mirror]) << s;
    EXPECT_EQ(queen_square_table[s], queen_square_table[mirror]) << s;
  }
}

TEST(EvaluationSymmetry, MirroredPositionsScoreTheSameForTheSideToMove) {
  const std::vector<std::string> fens = RealPlayPositions();
  ASSERT_GE(fens.size(), 300u);
  int live[8] = {};  // positions in which a term is not 0: no term may be dead
  for (const std::string& fen : fens) {
    const std::string mirror = MirrorFen(fen);
    const TermValues a = RateTerms(fen), m = RateTerms(mirror);
    SCOPED_TRACE(fen + "  <->  " + mirror);
    EXPECT_EQ(a.total, -m.total);
    EXPECT_EQ(a.material, -m.material);
    EXPECT_EQ(a.pawns, -m.pawns);
    EXPECT_EQ(a.passed, -m.passed);
    EXPECT_EQ(a.races, -m.races);
    EXPECT_EQ(a.white_dev, -m.black_dev);
    EXPECT_EQ(a.black_dev, -m.white_dev);
    EXPECT_EQ(a.combined, -m.combined);
    EXPECT_EQ(a.knights, -m.knights);
    EXPECT_EQ(a.bishops, -m.bishops);
    EXPECT_EQ(a.rooks, -m.rooks);
    EXPECT_EQ(a.queens, -m.queens);
    EXPECT_EQ(a.kings, -m.kings);
    EXPECT_EQ(a.mobility, -m.mobility);
    EXPECT_EQ(a.winnable, SwapWinnable(m.winnable));
    EXPECT_EQ(a.mate, -m.mate);
    const int values[8] = {a.pawns, a.passed, a.white_dev, a.knights, a.bishops, a.rooks, a.kings, a.mobility};
    for (int i = 0; i < 8; ++i) live[i] += values[i] != 0;
  }
  for (int i = 0; i < 8; ++i) EXPECT_GT(live[i], 20) << "term " << i;
}

}  // namespace
}  // namespace tolvex::testing
