// The evaluation routines on the positions that pin down their rules: one table per routine,
// FEN and the expected value with the default terms.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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

namespace tolvex::testing {
namespace {

// Sets up the position and runs the whole evaluation once, so that the scratch fields and
// the pawn record the term routines read are in place.
SmpBlock* Prepared(const std::string& fen) {
  SmpBlock* block = EvalPosition(fen);
  RatePosition(block, 1, game_wtm, -99999, 99999);
  // RatePosition can return before the pawn stage, as it does for a pawnless position, and the
  // record is then still to be computed.
  if (!PawnRecordCurrent(block)) RatePawnFormation(block);
  // The run above may already have added to both sums; without the reset, a term called next would
  // add to those old values.
  block->black_king_tropism = block->white_king_tropism = 0;
  return block;
}

// One table row: what and fen go into the failure trace, expected is the plain return value of the
// routine. For scores that is white minus black, for FindWinnableSides a bit mask.
struct TermCase {
  const char* what;
  const char* fen;
  int expected;
};

// Each row is set up again through Prepared, because the terms write to the block and would
// otherwise affect the row after them.
void ExpectTerm(const std::vector<TermCase>& cases, const std::function<int(SmpBlock*)>& term) {
  for (const TermCase& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.fen);
    EXPECT_EQ(term(Prepared(c.fen)), c.expected);
  }
}

// The expected values are left as sums so that a changed term can be traced to its part: rook
// against bishop is 175 + 16 = 191, knight against three pawns is 25 - 10 + 90 = 105.
TEST(EvaluationDriver, MaterialAndTradeBonus) {
  ExpectTerm({{"rook against bishop: the unit difference is 2, no trade bonus", "4kb2/pppp4/8/8/8/8/PPPP4/4K2R w - - 0 1",
               500 - 325 + (32 - 16)},
              {"knight against three pawns earns the trade bonus", "4k3/ppp5/8/8/8/8/8/1N2K3 w - - 0 1",
               325 - 300 + (2 * 3 - 16) + 90},
              {"start position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0}},
             RateMaterialBalance);
}

// The white king on a1 has no move: the pawn covers a2, the black king b1 and b2. A draw value of
// 7 rather than 0 shows that the result is read from draw_value, at the index of the side to move.
TEST(EvaluationDriver, BareKingStalematePatternScoresTheDrawScore) {
  SmpBlock* block = EvalPosition("8/8/8/8/8/1p6/2k5/K7 w - - 0 1");
  control_block->draw_value[1] = 7;
  EXPECT_EQ(RatePosition(block, 1, 1, -99999, 99999), 7);
}

// The kings on c6 and a8 are 2 apart, one less than the 3 in the formula, so the corner value of
// 200 grows by 10. The whole score is 837.
TEST(EvaluationDriver, PawnlessExitAddsTheMopUpAndSkipsTheRest) {
  SmpBlock* block = EvalPosition("k7/8/2K5/8/8/8/8/7R w - - 0 1");
  // 500 + rook imbalance 32 + trade bonus 90 + wtm 5, then 200 - (2 - 3) * 10 for the corner.
  EXPECT_EQ(RatePosition(block, 1, 1, -99999, 99999), 627 + 210);
  // A generation still at 0 shows that the early exit came before the pawn stage.
  EXPECT_EQ(block->pawn_record.term_generation, 0) << "the pawn structure was computed";
}

// In the start position the other terms cancel, so just the bonus for the move is left. WhiteScore
// gives both results from white's view, hence the change of sign.
TEST(EvaluationDriver, WhiteToMoveAndBlackToMoveDifferByTwiceTheBonus) {
  const int white = WhiteScore(EvalPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), 1);
  const int black = WhiteScore(EvalPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"), 0);
  EXPECT_EQ(white, wtm_bonus);
  EXPECT_EQ(black, -wtm_bonus);
}

// Two pawns against a bishop are 200 - 325 in material, so the score leans to black, the side that
// cannot win, and is replaced by the draw value.
TEST(EvaluationDriver, OnlyOneSideCanWinCutsTheOtherSidesScoreToTheDrawScore) {
  SmpBlock* block = EvalPosition("4k3/8/8/8/8/8/3PP3/4K2b w - - 0 1");
  EXPECT_EQ(FindWinnableSides(block), 1);
  control_block->draw_value[1] = -3;
  EXPECT_EQ(RatePosition(block, 1, 1, -99999, 99999), -3);
}

// The driver's sum before the opposite-bishop scaling, for positions without castling rights
// in which both sides can win, white to move.
int UnscaledWhiteScore(SmpBlock* b) {
  // Called for its side effects: it fills the pawn record and the scratch fields that the lines
  // below read.
  RatePosition(b, 1, 1, -99999, 99999);
  const BoardState& p = b->board_state;
  const int pieces = p.white_pieces + p.black_pieces;
  int s = RateMaterialBalance(b) + wtm_bonus + b->pawn_record.pawn_score;
  // The balance is stored with an offset of 64, so 64 means even. A stored 66 with 6 units of
  // pieces gives 2 * 5 * 56 / 62 = 9. Multiplying before dividing matters, as a different order
  // rounds differently.
  s += (b->pawn_record.protected_pawn_balance - 64) * 5 * (62 - pieces) / 62;
  // Passed pawns weigh more as pieces leave the board: the factor is 62/86 with none left and
  // stays at 20/86 from 42 units upwards.
  s += RatePassedPawns(b) * (62 - std::min(pieces, 42)) / 86;
  // RatePosition has already used these sums, so they start again from zero for the second pass
  // over the terms.
  b->black_king_tropism = b->white_king_tropism = 0;
  return s + RateCombinedTerms(b) + RateKnights(b) + RateBishops(b) + RateRooks(b) + RateQueens(b) +
         RateKings(b, 1) + RateSliderMobility(b);
}

// The pawn counts are 3 against 3, 3 against 2 and 7 against 2. With the large majority, material
// keeps its full value and just the rest is halved.
TEST(EvaluationDriver, OppositeBishopsScaleTheScore) {
  struct BishopCase {
    const char* fen;
    bool whole_score;  // halve the whole score, else only what is not material
  } cases[] = {{"4kb2/5ppp/8/8/8/8/5PPP/3BK3 w - - 0 1", true},
               {"4kb2/6pp/8/8/8/8/5PPP/3BK3 w - - 0 1", true},
               {"4kb2/6pp/8/8/8/PP6/3PPPPP/3BK3 w - - 0 1", false}};
  for (const BishopCase& c : cases) {
    SCOPED_TRACE(c.fen);
    SmpBlock* block = EvalPosition(c.fen);
    // UnscaledWhiteScore holds only when both sides can win, since it leaves out the cut to the
    // draw score.
    ASSERT_EQ(FindWinnableSides(block), 3);
    const int unscaled = UnscaledWhiteScore(block);
    const int material = block->board_state.material_evaluation;
    // For example, material 500 and an unscaled 540 would give 270 when the whole score is halved,
    // but 500 + 40 / 2 = 520 when material is kept.
    const int expected = c.whole_score ? unscaled / 2 : material + (unscaled - material) / 2;
    // The position is set up afresh because the helper has run the terms on the block and changed
    // its scratch fields.
    EXPECT_EQ(RatePosition(EvalPosition(c.fen), 1, 1, -99999, 99999), expected);
  }
}

// The expected values fit score * (101 - count) / 20 plus the draw value of 3: at 81 the factor is
// 20/20, giving 403, and at 100 it is 1/20, giving 20 + 3 = 23. Without the cap, a count of 120
// would make the factor negative and turn the sign of the score.
TEST(EvaluationDriver, FiftyMoveFadeWithItsCountCappedAtOneHundred) {
  SmpBlock* block = EvalPosition("4k3/pp6/8/8/8/8/PPP5/4K3 w - - 0 1");
  control_block->draw_value[1] = 3;
  struct FadeCase {
    int count, score, expected;
  } cases[] = {{81, 400, 403}, {100, 400, 23}, {100, -400, -17}, {120, 400, 23}, {255, -400, -17}};
  for (const FadeCase& c : cases) {
    block->ply_status[1].fifty_move_count = static_cast<std::uint8_t>(c.count);
    EXPECT_EQ(ApplyDrawScaling(block, 1, c.score), c.expected) << c.count;
  }
  // 80 is the last count without the fade. At 81 the score still has its full weight, but the draw
  // value of 3 is already added, hence the step of exactly 3.
  block->ply_status[1].fifty_move_count = 80;
  const int at80 = RatePosition(block, 1, 1, -99999, 99999);
  block->ply_status[1].fifty_move_count = 81;
  EXPECT_EQ(RatePosition(block, 1, 1, -99999, 99999), at80 + 3);
}

TEST(PawnFormation, EdgeCases) {
  ExpectTerm({{"lone a2 pawn: isolated, weak and passed", "4k3/8/8/8/8/8/P7/4K3 w - - 0 1", -10},
              {"e4 e5 d3: each e-pawn pays doubled[2]", "4k3/8/8/4P3/4P3/3P4/8/4K3 w - - 0 1", 13 + 16 + 10 - 10}},
             RatePawnFormation);
  SmpBlock* block = Prepared("4k3/8/8/8/8/8/P7/4K3 w - - 0 1");
  EXPECT_EQ(block->pawn_record.white.weak_count, 1);
  // File masks hold the a-file in bit 0, so the pawn on a2 gives 1 here and leaves 0xFE, the other
  // seven files, open.
  EXPECT_EQ(block->pawn_record.white.passed_files, 1);
  EXPECT_EQ(block->pawn_record.open_files, 0xFE);
}

// The passers on a5 and h4 are both three steps from queening, so whoever has the move wins the
// race. RatePawnFormation gets no side to move as an argument, so the same pawns can give two
// different records.
TEST(PawnFormation, OutsidePasserRaceDependsOnTheGamesSideToMove) {
  EXPECT_EQ(Prepared("7k/8/8/P2p4/3P3p/8/8/2K5 w - - 0 1")->pawn_record.outside_flags, 0x01);
  EXPECT_EQ(Prepared("7k/8/8/P2p4/3P3p/8/8/2K5 b - - 0 1")->pawn_record.outside_flags, 0x00);
}

TEST(PawnFormation, HiddenPasserAndShelterStorm) {
  // White can play g6: if the h7 pawn takes, the pawn on h6 is free to run. Bit 7 is the h-file.
  EXPECT_EQ(Prepared("4k3/7p/7P/6P1/8/8/8/4K3 w - - 0 1")->pawn_record.white.hidden_passed_files, 0x80);
  // e-file wing (files d, e, f): two open files 4 + 4, no white e-pawn 3, then the storm.
  EXPECT_EQ(Prepared("4k3/8/8/8/8/8/4p3/4K3 w - - 0 1")->pawn_record.white.shelter_defects[1], 11);
  // The files add the same 4 + 4 + 3 = 11 as above; the black pawn on e3 adds 3 for the storm,
  // while on e2 it added nothing.
  EXPECT_EQ(Prepared("4k3/8/8/8/8/4p3/8/4K3 w - - 0 1")->pawn_record.white.shelter_defects[1], 14);
}

// The blockade takes half of the 150 for d7. The last row is the position whose record has the
// hidden passer bit set, which shows that the bit alone earns nothing here.
TEST(PassedPawns, EdgeCases) {
  ExpectTerm({{"a6 and h6 against no pieces: passers 240, outside 100, split 250", "4k3/8/P6P/8/8/8/8/4K3 w - - 0 1",
               240 + 100 + 250},
              {"d7 blockaded by a rook on d8", "3r2k1/p2P3p/8/8/8/8/P6P/4K3 w - - 0 1", 150 - 75},
              {"a hidden passer without a passer scores nothing", "4k3/7p/7P/6P1/8/8/8/4K3 w - - 0 1", 0}},
             RatePassedPawns);
}

TEST(PawnRaces, EdgeCases) {
  const int p = pawn_can_promote;
  const std::vector<TermCase> white_to_move = {
      {"e4 escorted from e5 against d7, white to move", "8/3k4/8/4K3/4P3/8/8/8 w - - 0 1", p},
      {"e5 with the king on the sixth rank", "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", p},
      {"h5 rook pawn, king on g7, the defender far away", "8/6K1/8/7P/8/8/8/k7 w - - 0 1", p},
      {"equal unstoppable runners, white queens with check", "K6k/8/8/2P5/5p2/8/8/8 w - - 0 1", p - 30 + 50}};
  // The side to move is fixed in the lambda, so this table may hold only positions with white to
  // move; the black case needs its own call below. In the last row both runners need three moves,
  // and white queens first on c8 with check along the eighth rank.
  ExpectTerm(white_to_move, [](SmpBlock* b) { return RatePawnRaces(b, 1); });
  ExpectTerm({{"e4 escorted from e5 against d7, black to move", "8/3k4/8/4K3/4P3/8/8/8 b - - 0 1", 0}},
             [](SmpBlock* b) { return RatePawnRaces(b, 0); });
}

// D7 and E5 are the black and white kings of the escorted e4 pawn above, and the flag is 1 for
// white to move. The answer there depends on the move, as the race score does; the other pairs
// hold even with black to move.
TEST(PawnRaces, KingOpposition) {
  EXPECT_EQ(CheckKingOpposition(D7, 0, E5), 0);
  EXPECT_EQ(CheckKingOpposition(D7, 1, E5), 1);
  EXPECT_EQ(CheckKingOpposition(E8, 0, E6), 1);
  EXPECT_EQ(CheckKingOpposition(C8, 0, E6), 1);
  EXPECT_EQ(CheckKingOpposition(E7, 0, A6), 1);
}

TEST(PieceTerms, EdgeCases) {
  ExpectTerm({{"start position: knights beside rooks cancel", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0}},
             RateCombinedTerms);
  // Each bishop counts its 22 less 16, so 6; a second one adds 38 on top, which makes 6 + 6 + 38 =
  // 50.
  ExpectTerm({{"lone bishop on a1", "k7/8/8/8/8/8/8/B3K3 w - - 0 1", 22 - 16},
              {"two bishops of 22 each", "4k3/8/8/8/8/8/8/B3K2B w - - 0 1", 22 + 22 - 32 + 38}},
             RateSliderMobility);
  ExpectTerm({{"rook on the open e-file, three open files", "6k1/pppp3p/8/8/8/8/PPPP3P/4RK2 w - - 0 1", 20}},
             RateRooks);
  // The same outpost is tried for both colours, because each side has its own code path to get
  // wrong: black's must come back with the opposite sign.
  ExpectTerm({{"knight outpost on e5", "4k3/8/8/4N3/3P4/8/8/4K3 w - - 0 1", 24},
              {"black knight outpost on d4, mirrored", "4k3/8/8/4p3/3n4/8/8/4K3 w - - 0 1", -24}},
             RateKnights);
  ExpectTerm({{"white bishop trapped on a7", "4k3/B7/1p6/8/8/8/8/4K3 w - - 0 1", -174},
              {"black bishop trapped on h2", "4k3/8/8/8/8/6P1/7b/4K3 w - - 0 1", 174}},
             RateBishops);
  ExpectTerm({{"queen offside on a4 against a king-side king", "6k1/8/8/8/Q7/8/PPPPP3/4K3 w - - 0 1", -30}},
             RateQueens);
  ExpectTerm({{"d2 pawn blocked by a bishop on d3",
               "rnbqkbnr/pppppppp/8/8/8/3B4/PPPPPPPP/RN1QKBNR w KQkq - 0 1", -12}},
             RateCombinedTerms);
}

// The queen stands next to the black king, yet with white_attacking at 0 it adds nothing to the
// sum against that king. Its distance from its own king is counted all the same.
TEST(PieceTerms, QueenDefendsItsKingWithoutAttacking) {
  SmpBlock* block = Prepared("4k3/3Q4/8/8/8/8/8/4K3 b - - 0 1");
  ASSERT_EQ(block->white_attacking, 0);
  RateQueens(block);
  EXPECT_EQ(block->black_king_tropism, 0);
  EXPECT_EQ(block->white_king_tropism, 1);  // distance 6 from its own king: defence -1
}

TEST(KingSafety, EdgeCases) {
  ExpectTerm({{"queen-side pawns only, king on c5", "8/1p1k4/8/2K5/8/8/P7/8 w - - 0 1", 60},
              {"no pawns at all", "8/8/3k4/8/8/2K5/8/8 w - - 0 1", 0},
              {"king g1 shuts in the rook h1", "rnb1kbn1/pppppppp/8/8/8/2N5/PPPPPPPP/1NB2BKR w - - 0 1", -40},
              {"king d1 never counts", "rnb1kbn1/pppppppp/8/8/8/2N5/PPPPPPPP/RNBK1B2 w - - 0 1", 0}},
             [](SmpBlock* b) { return RateKings(b, 1); });
}

TEST(KingSafety, DefectsWithCastlingRightsAndTheTableCorner) {
  SmpBlock* block = Prepared("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  // The flags are set by hand after Prepared, so the result does not hang on what the full
  // evaluation decided. Just black is attacking, so the penalties below are white's.
  block->endgame_flag = 0;
  block->white_attacking = 0;
  block->black_attacking = 1;
  PawnSideInfo& white = block->pawn_record.white;
  // Index 1 is the e-file wing. The counts 2, 5 and 4 all differ from the expected 3, so the test
  // fails if any of them is passed through unchanged.
  white.shelter_defects[0] = 2, white.shelter_defects[1] = 5, white.shelter_defects[3] = 4;
  block->ply_status[1].white_castling = CASTLE_BOTH_SIDES;
  block->white_king_tropism = 0;
  RateKings(block, 1);
  EXPECT_EQ(block->white_king_defects, 3);

  for (auto& count : white.shelter_defects) count = 15;
  block->ply_status[1].white_castling = 0;
  // 20 is beyond the highest tropism the table takes; RateKings must cut it to 15 and store that
  // back. Together with 15 defects this reaches the corner entry of 515.
  block->white_king_tropism = 20;
  EXPECT_EQ(RateKings(block, 1), -(515 + 90));
  EXPECT_EQ(block->white_king_tropism, 15);
}

TEST(KingSafety, DevelopmentLostCastlingSinceTheRoot) {
  SmpBlock* block = Prepared("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  // Ply 2 starts as a copy of the root at ply 1, so the first check sees no lost rights and gives
  // the base of -20. Losing both rights costs 40 more, losing one costs 10 more, and a negative
  // value removes the base as well.
  block->ply_status[2] = block->ply_status[1];
  EXPECT_EQ(RateWhiteDevelopment(block, 2), -20);
  block->ply_status[2].white_castling = 0;
  EXPECT_EQ(RateWhiteDevelopment(block, 2), -60);
  block->ply_status[2].white_castling = 1;
  EXPECT_EQ(RateWhiteDevelopment(block, 2), -30);
  block->ply_status[2].white_castling = -3;
  EXPECT_EQ(RateWhiteDevelopment(block, 2), 0);
}

// The result is a mask: 1 for white, 2 for black, 3 for both. In the a-pawn row the bishop on c1
// runs on dark squares and cannot cover the light corner a8.
TEST(WinnableSides, EdgeCases) {
  ExpectTerm({{"K+R against K", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 1},
              {"K+B against K", "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", 0},
              {"K+N+N against K", "4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", 0},
              {"K+B+B against K+N, defender on the edge", "n3k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 1},
              {"K+B+B against K+N, defender in the middle", "n7/8/8/8/3k4/8/8/2B1KB2 w - - 0 1", 0},
              {"K+B+N against K+B", "b3k3/8/8/8/8/8/8/2B1KN2 w - - 0 1", 0},
              {"a-pawn with the wrong bishop, defender in the corner", "k7/8/P7/8/8/8/8/2B1K3 w - - 0 1", 0},
              {"pawns on both sides", "4k3/pp6/8/8/8/8/PP6/4K3 w - - 0 1", 3}},
             FindWinnableSides);
}

// The light bishop needs the defender in a light corner, so h1 scores 99 and the dark a1 just 30.
// The queen row adds 10 for kings 2 apart, as in the mop-up test, to 100 for a king on e4.
TEST(WinnableSides, BareKingMate) {
  ExpectTerm({{"K+B+N, light bishop, defender on h1", "8/8/8/4N3/8/8/8/4KB1k w - - 0 1", 99},
              {"K+B+N, light bishop, defender on a1", "8/8/8/4N3/8/8/8/k3KB2 w - - 0 1", 30},
              {"K+Q against K on e4, kings two apart", "8/8/8/8/4k3/8/4K3/Q7 w - - 0 1", 110}},
             RateBareKingMate);
}

}  // namespace
}  // namespace tolvex::testing
