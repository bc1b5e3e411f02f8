// Move generation: captures, quiet moves, castling, promotions, en passant and check evasions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/move_generation.h"
#include "board/move_walk.h"
#include "board_fixture.h"

namespace tolvex::testing {
namespace {

// The low three bits of the index are the file and the rest the rank: 28 gives 28 & 7 = 4, so 'e',
// and 28 >> 3 = 3, so '4', which reads "e4".
std::string SquareName(int s) { return std::string{static_cast<char>('a' + (s & 7)), static_cast<char>('1' + (s >> 3))}; }

// Coordinate text with the promotion letter, for readable expectations.
std::string MoveName(MoveWord m) {
  std::string text = SquareName(MoveFrom(m)) + SquareName(MoveTo(m));
  // The promotion code indexes the string directly: 2 gives 'n', 5 'b', 6 'r' and 7 'q'. Code 0
  // means no promotion and adds nothing, and a '?' in a failure message shows a code that stands
  // for no piece listed here.
  if (MovePromote(m)) text += "??nk?brq"[MovePromote(m)];
  return text;
}

// Takes the half-open range the generators produce, whose return value points one past the last
// move. Order is kept, so callers can assert the scanning order.
std::vector<std::string> Names(const MoveWord* begin, const MoveWord* end) {
  std::vector<std::string> names;
  for (const MoveWord* m = begin; m < end; ++m) names.push_back(MoveName(*m));
  return names;
}

// Both arguments are evaluated before Names runs, so the local array is already filled when it is
// read. The names are copies and outlive the array.
std::vector<std::string> Captures(SmpBlock* b, int wtm) {
  MoveWord list[MAX_MOVES_PER_POSITION];
  return Names(list, ListCaptureMoves(b, 1, wtm, list));
}

std::vector<std::string> Quiets(SmpBlock* b, int wtm) {
  MoveWord list[MAX_MOVES_PER_POSITION];
  return Names(list, ListQuietMoves(b, 1, wtm, list));
}

using Moves = std::vector<std::string>;

TEST_F(BoardTest, StartPositionQuietMovesInScanningOrder) {
  SmpBlock* b = Fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  EXPECT_TRUE(Captures(b, 1).empty());
  // White's squares are scanned from high to low: g1 before b1, then h before a. Knight moves come
  // first, then double pawn steps, then single ones: 4 + 8 + 8 = 20.
  EXPECT_EQ(Quiets(b, 1), (Moves{"g1h3", "g1f3", "b1c3", "b1a3", "h2h4", "g2g4", "f2f4", "e2e4", "d2d4", "c2c4",
                                 "b2b4", "a2a4", "h2h3", "g2g3", "f2f3", "e2e3", "d2d3", "c2c3", "b2b3", "a2a3"}));
  b = Fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -");
  // Black's squares run the other way, from low to high, so b8 comes before g8 and the a-pawn
  // before the h-pawn.
  EXPECT_EQ(Quiets(b, 0), (Moves{"b8a6", "b8c6", "g8f6", "g8h6", "a7a5", "b7b5", "c7c5", "d7d5", "e7e5", "f7f5",
                                 "g7g5", "h7h5", "a7a6", "b7b6", "c7c6", "d7d6", "e7e6", "f7f6", "g7g6", "h7h6"}));
}

TEST_F(BoardTest, CastlingComesFirstAndRespectsAttackedSquares) {
  SmpBlock* b = Fen("4k3/8/8/8/8/8/8/R3K2R w KQ -");
  Moves quiet = Quiets(b, 1);
  // A fatal assertion, because the next two lines index the vector.
  ASSERT_GE(quiet.size(), 2u);
  EXPECT_EQ(quiet[0], "e1g1");
  EXPECT_EQ(quiet[1], "e1c1");
  b = Fen("4k3/8/8/8/8/8/8/Rr2K2R w KQ -");  // a rook on b1 does not stop e1-c1... it blocks it
  quiet = Quiets(b, 1);
  EXPECT_EQ(std::count(quiet.begin(), quiet.end(), "e1c1"), 0);
  b = Fen("1r2k3/8/8/8/8/8/8/R3K2R w KQ -");  // b1 attacked: long castling still allowed
  quiet = Quiets(b, 1);
  EXPECT_EQ(quiet[1], "e1c1");
  // A rook on c8 attacks the king's target square c1, and one on d8 attacks d1, which the king
  // crosses. Either bars long castling, while f1 and g1 stay free and short castling moves up to
  // index 0.
  for (const char* fen : {"2r1k3/8/8/8/8/8/8/R3K2R w KQ -", "3rk3/8/8/8/8/8/8/R3K2R w KQ -"}) {
    b = Fen(fen);
    quiet = Quiets(b, 1);
    EXPECT_EQ(std::count(quiet.begin(), quiet.end(), "e1c1"), 0) << fen;
    EXPECT_EQ(quiet[0], "e1g1") << fen;
  }
}

// Promotions to a queen go to the capture list even when the pawn only steps forward, and those to
// rook, bishop and knight go to the quiet list even when they capture.
TEST_F(BoardTest, PromotionsSplitBetweenGenerators) {
  SmpBlock* b = Fen("r3k2r/1P4P1/8/8/8/8/8/4K3 w - -");
  const Moves captures = Captures(b, 1);
  ASSERT_GE(captures.size(), 4u);
  EXPECT_EQ(Moves(captures.end() - 4, captures.end()), (Moves{"g7g8q", "b7b8q", "b7a8q", "g7h8q"}));
  const Moves quiet = Quiets(b, 1);
  // Two steps and two captures, each with three lesser pieces, make twelve entries. Only the tail
  // is compared, since king moves are listed before them.
  const Moves tail(quiet.end() - 12, quiet.end());
  EXPECT_EQ(tail, (Moves{"g7g8r", "g7g8b", "g7g8n", "b7b8r", "b7b8b", "b7b8n", "b7a8r", "b7a8b", "b7a8n", "g7h8r",
                         "g7h8b", "g7h8n"}));
}

TEST_F(BoardTest, EnPassantCaptureListedInItsDirection) {
  SmpBlock* b = Fen("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
  const Moves captures = Captures(b, 1);
  EXPECT_EQ(captures, (Moves{"e5d6"}));
  MoveWord list[8];
  // The names do not show the captured piece, so the raw word is fetched as well. The target d6 is
  // empty, yet the word must carry the pawn that stands on d5.
  ListCaptureMoves(b, 1, 1, list);
  EXPECT_EQ(MoveCaptured(list[0]), PIECE_PAWN);
}

// Legal moves by brute force: captures and quiet moves that do not leave the king in check.
std::vector<MoveWord> LegalByFilter(SmpBlock* b, int wtm) {
  MoveWord list[MAX_MOVES_PER_POSITION];
  MoveWord* end = ListAllMoves(b, 1, wtm, list);
  std::vector<MoveWord> legal;
  for (MoveWord* m = list; m < end; ++m) {
    // The mover's king is tested after the move is on the board, still with the mover's side. The
    // move is taken back whether or not it was legal, so the next candidate starts from the same
    // position.
    ApplyMove(b, *m, 1, wtm);
    if (!SideInCheck(b, wtm)) legal.push_back(*m);
    RetractMove(b, *m, 1, wtm);
  }
  return legal;
}

TEST_F(BoardTest, EvasionsAreExactlyTheLegalMoves) {
  const char* fens[] = {
      "4k3/8/8/8/1b6/8/8/1N2K3 w - -",          // bishop check: the knight may block
      "4k3/8/8/8/8/5n2/8/R3K2R w KQ -",         // knight check: only capture or king moves
      "4k3/8/8/8/8/5n2/8/R3K2r w Q -",          // double check
      "8/8/8/2k5/3Pp3/8/8/4K3 b - d3",          // en passant removes the checker
      "4k3/8/8/q7/8/8/3B4/r3K3 w - -",          // a pinned man never blocks
      "r3k2r/8/8/8/8/8/3q4/R3K2R w KQkq -",     // queen check next to the king
      "4k3/8/8/8/4q3/8/3P1P2/4K1NR w K -",      // file check, block
      "r1bqkbnr/pppp1Qpp/2n5/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq -",  // mate
      "1k6/8/8/8/8/8/8/K6r w - -",
      "3k4/3r4/8/8/8/8/2P5/3K4 w - -",
  };
  for (const char* fen : fens) {
    SmpBlock* b = Fen(fen);
    // The evasion generator is tried only on positions where the side to move stands in check, so
    // an entry that breaks this stops the test.
    ASSERT_TRUE(SideInCheck(b, game_wtm)) << fen;
    std::vector<MoveWord> expected = LegalByFilter(b, game_wtm);
    MoveWord list[MAX_MOVES_PER_POSITION];
    MoveWord* end = ListEscapesFromCheck(b, 1, game_wtm, list);
    std::vector<MoveWord> got(list, end);
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    // Whole words are compared after sorting, so order does not matter, but a missing, extra or
    // repeated evasion does. For the mate both lists must be empty.
    EXPECT_EQ(got, expected) << fen;
  }
}

// The walk perft uses hands on the moves of the two lists, each once, in its own order.
TEST_F(BoardTest, WalkOfEveryMoveHandsOnTheListsMoves) {
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 b kq -",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
      "4k3/8/8/3pP3/8/8/8/4K3 w - d6",
      "8/8/8/2k5/3Pp3/8/8/4K3 b - d3",
      "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - -",
  };
  for (const char* fen : fens) {
    SmpBlock* b = Fen(fen);
    MoveWord list[MAX_MOVES_PER_POSITION];
    std::vector<MoveWord> expected(list, ListAllMoves(b, 1, game_wtm, list));
    MoveWord walked[MAX_MOVES_PER_POSITION];
    MoveListSink sink{walked};
    // The walk takes the side as a template argument, so the run-time side has to choose between
    // two instantiations.
    if (game_wtm)
      WalkEveryMove<1>(b, 1, sink);
    else
      WalkEveryMove<0>(b, 1, sink);
    // The sink's pointer starts at walked and moves on with the moves it receives, so after the
    // walk it marks the end of the range. Neither list is filtered for moves that leave the king
    // in check.
    std::vector<MoveWord> got(walked, sink.list);
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected) << fen;
  }
}

TEST_F(BoardTest, EvasionOrderKingThenBlocks) {
  SmpBlock* b = Fen("4k3/1pp5/8/8/b7/8/8/4K3 w - -");
  (void)b;
  // The bishop on a4 checks through b5, c6 and d7. Of the pawns, only b7b5 and c7c6 reach that
  // line, so exactly two blocks must follow the king moves.
  b = Fen("4k3/1pp5/8/8/B7/8/8/4K3 b - -");
  MoveWord list[MAX_MOVES_PER_POSITION];
  MoveWord* end = ListEscapesFromCheck(b, 1, 0, list);
  const Moves got = Names(list, end);
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(Moves(got.end() - 2, got.end()), (Moves{"b7b5", "c7c6"}));
  for (auto it = got.begin(); it != got.end() - 2; ++it) EXPECT_EQ(it->substr(0, 2), "e8");
}

TEST_F(BoardTest, DoubleCheckGivesOnlyKingMoves) {
  // The knight on f3 and the rook on h1 both give check, and no single capture or block answers
  // both.
  SmpBlock* b = Fen("4k3/8/8/8/8/5n2/8/Q3K2r w - -");
  MoveWord list[MAX_MOVES_PER_POSITION];
  MoveWord* end = ListEscapesFromCheck(b, 1, 1, list);
  for (MoveWord* m = list; m < end; ++m) EXPECT_EQ(MovePiece(*m), PIECE_KING);
}

TEST_F(BoardTest, BusiestPositionFitsOnePly) {
  // 218 legal moves; the lists stay inside one ply's share of the move store.
  SmpBlock* b = Fen("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - -");
  MoveWord* start = b->move_store;
  // The moves are written into the block's own store rather than a local array, because the limit
  // being checked is a ply's share of it. The count includes moves that leave the king in check.
  MoveWord* end = ListAllMoves(b, 1, 1, start);
  EXPECT_LE(end - start, MAX_MOVES_PER_POSITION);
  EXPECT_EQ(LegalByFilter(b, 1).size(), 218u);
}

TEST_F(BoardTest, AttackAndPinTests) {
  // A pawn attacks diagonally only: from d2 or f2 it hits e1, from e2 it does not. The last
  // argument names the attacking side.
  SmpBlock* b = Fen("4k3/8/8/8/8/8/3p4/4K3 w - -");
  EXPECT_EQ(TestSquareUnderAttack(b, E1, 0), 1);
  b = Fen("4k3/8/8/8/8/8/5p2/4K3 w - -");
  EXPECT_EQ(TestSquareUnderAttack(b, E1, 0), 1);
  b = Fen("4k3/8/8/8/8/8/4p3/4K3 w - -");
  EXPECT_EQ(TestSquareUnderAttack(b, E1, 0), 0);
  b = Fen("4k3/8/8/8/1b6/8/3N4/4K3 w - -");
  EXPECT_EQ(TestPinAgainstKing(b, D2, 1), 1);
  b = Fen("4k3/8/8/8/1r6/8/3N4/4K3 w - -");
  EXPECT_EQ(TestPinAgainstKing(b, D2, 1), 0);
  b = Fen("4k3/8/8/8/4r3/8/4N3/4K3 w - -");
  EXPECT_EQ(TestPinAgainstKing(b, E2, 1), 1);
  // The bishop on e3 now stands between the rook and e2, so the knight is no longer the only man
  // shielding the king.
  b = Fen("4k3/8/8/8/4r3/4B3/4N3/4K3 w - -");
  EXPECT_EQ(TestPinAgainstKing(b, E2, 1), 0);
}

TEST_F(BoardTest, StoredMovesArePseudoLegalOnlyWhereTheyFit) {
  const MoveWord castle = ComposeMove(E1, G1, PIECE_KING);
  SmpBlock* b = Fen("4k3/8/8/8/8/8/8/4K2R w K -");
  EXPECT_EQ(TestMovePseudoLegal(b, 1, castle, 1), 1);
  b = Fen("4kr2/8/8/8/8/8/8/4K2R w K -");  // f1 attacked
  EXPECT_EQ(TestMovePseudoLegal(b, 1, castle, 1), 0);
  b = Fen("4k3/8/8/8/8/8/8/4K1NR w K -");  // g1 occupied
  EXPECT_EQ(TestMovePseudoLegal(b, 1, castle, 1), 0);
  b = Fen("4k3/8/8/8/8/8/8/4K2R w - -");  // no right
  EXPECT_EQ(TestMovePseudoLegal(b, 1, castle, 1), 0);
  // In two's complement -3 has its lowest bit set, so a test of that bit alone would take it for
  // the right to castle short. A negative value must count as no right.
  b->ply_status[1].white_castling = -3;  // castled earlier in the search
  EXPECT_EQ(TestMovePseudoLegal(b, 1, castle, 1), 0);
  b = Fen("4k3/8/8/8/3b4/8/8/B3K3 w - -");
  EXPECT_EQ(TestMovePseudoLegal(b, 1, ComposeMove(A1, C3, PIECE_BISHOP), 1), 1);
  EXPECT_EQ(TestMovePseudoLegal(b, 1, ComposeMove(A1, E5, PIECE_BISHOP), 1), 0);  // d4 in the way
  // The captured piece in the word must match the one on the board. A bishop stands on d4, so a
  // word naming a knight is refused although the path is free.
  EXPECT_EQ(TestMovePseudoLegal(b, 1, ComposeMove(A1, D4, PIECE_BISHOP, PIECE_KNIGHT), 1), 0);
  EXPECT_EQ(TestMovePseudoLegal(b, 1, ComposeMove(A1, D4, PIECE_BISHOP, PIECE_BISHOP), 1), 1);
  b = Fen("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
  const MoveWord ep = ComposeMove(E5, D6, PIECE_PAWN, PIECE_PAWN);
  EXPECT_EQ(TestMovePseudoLegal(b, 1, ep, 1), 1);
  b->ply_status[2] = b->ply_status[1];
  // The board still has both pawns in place; only ply 2 has no en passant target. The same word
  // must therefore fail there, since the target is read from the ply's status.
  b->ply_status[2].enpassant_square = 0;
  EXPECT_EQ(TestMovePseudoLegal(b, 1, ep, 2), 0);
}

TEST_F(BoardTest, ConfirmMoveLegalRejectsSelfCheckAndAlteredWords) {
  SmpBlock* b = Fen("4k3/8/8/8/4r3/8/4N3/4K3 w - -");
  EXPECT_EQ(ConfirmMoveLegal(b, 1, 1, ComposeMove(E2, C3, PIECE_KNIGHT)), 0);  // pinned
  EXPECT_EQ(ConfirmMoveLegal(b, 1, 1, ComposeMove(E1, D1, PIECE_KING)), 1);
  EXPECT_EQ(ConfirmMoveLegal(b, 1, 1, 0), 0);
  b = Fen("4k3/8/8/3p4/4P3/8/8/4K3 w - -");
  EXPECT_EQ(ConfirmMoveLegal(b, 1, 1, ComposeMove(E4, D5, PIECE_PAWN, PIECE_PAWN)), 1);
  // The same squares as the line above, but without the captured pawn. A word that does not match
  // the board in every field is refused.
  EXPECT_EQ(ConfirmMoveLegal(b, 1, 1, ComposeMove(E4, D5, PIECE_PAWN)), 0);
  const BoardState before = b->board_state;
  ConfirmMoveLegal(b, 1, 1, ComposeMove(E1, F1, PIECE_KING));
  // The copy was taken by value before the call, so this shows that a confirmed move leaves no
  // trace on the board.
  EXPECT_TRUE(b->board_state == before);
}

}  // namespace
}  // namespace tolvex::testing
