// Making and unmaking moves: en passant, castling rights, the fifty-move count, the piece sets.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "board/attacks.h"
#include "board/bitboards.h"
#include "board/hash_keys.h"
#include "board/make_move.h"
#include "board/move_generation.h"
#include "board_fixture.h"
#include "common/piece_values.h"

namespace tolvex::testing {
namespace {

// ApplyMove at ply 1 leaves its resulting status in ply_status[2]. Its last argument is 1 when
// White moves and 0 when Black does.
TEST_F(BoardTest, DoublePushSetsEnPassantOnlyWhenATakerStandsBeside) {
  SmpBlock* b = Fen("4k3/8/8/8/8/8/4P3/4K3 w - -");
  const MoveWord push = ComposeMove(E2, E4, PIECE_PAWN);
  const std::uint64_t key = b->board_state.hash_key;
  ApplyMove(b, push, 1, 1);
  EXPECT_EQ(b->ply_status[2].enpassant_square, 0);
  // With no black pawn on d4 or f4 the push folds in only the pawn's two squares. An en passant
  // key here would give equal positions different hashes.
  EXPECT_EQ(b->board_state.hash_key, key ^ key_white_pawn[E2] ^ key_white_pawn[E4]);
  RetractMove(b, push, 1, 1);

  b = Fen("4k3/8/8/8/3p4/8/4P3/4K3 w - -");
  const std::uint64_t key2 = b->board_state.hash_key;
  ApplyMove(b, push, 1, 1);
  // The black pawn on d4 stands beside e4, so the skipped square e3 is recorded and its key folded
  // in.
  EXPECT_EQ(b->ply_status[2].enpassant_square, E3);
  EXPECT_EQ(b->board_state.hash_key, key2 ^ key_white_pawn[E2] ^ key_white_pawn[E4] ^ key_enpassant[E3]);
  // Any next move folds the square out again.
  const MoveWord king = ComposeMove(E8, D8, PIECE_KING);
  const std::uint64_t before_reply = b->board_state.hash_key;
  ApplyMove(b, king, 2, 0);
  EXPECT_EQ(b->ply_status[3].enpassant_square, 0);
  EXPECT_EQ(b->board_state.hash_key, before_reply ^ key_enpassant[E3] ^ key_black_king[E8] ^ key_black_king[D8]);
}

TEST_F(BoardTest, CastlingMovesTheRookAndFoldsBothRights) {
  SmpBlock* b = Fen("4k3/8/8/8/8/8/8/R3K2R w KQ -");
  // The count is set by hand on ply 1, the status that the move starts from. Castling moves no
  // pawn and captures nothing, so 7 must become 8 and not 0.
  b->ply_status[1].fifty_move_count = 7;
  const std::uint64_t key = b->board_state.hash_key;
  // Castling is given as a plain king move of two squares with no flag; ApplyMove has to recognise
  // it and bring the rook along.
  const MoveWord castle = ComposeMove(E1, G1, PIECE_KING);
  ApplyMove(b, castle, 1, 1);
  EXPECT_EQ(b->board_state.board[F1], PIECE_ROOK);
  EXPECT_EQ(b->board_state.board[H1], 0);
  // A side that has castled holds the negated ply of that move, here -1 for ply 1, which keeps it
  // distinct from 0, the status of a side that merely lost its rights.
  EXPECT_EQ(b->ply_status[2].white_castling, -1);
  EXPECT_EQ(b->ply_status[2].fifty_move_count, 8);
  // Both castling keys are folded although only the king-side right was used, because the king's
  // move gives up the queen-side right too.
  EXPECT_EQ(b->board_state.hash_key, key ^ key_white_castle[0] ^ key_white_castle[1] ^ key_white_king[E1] ^
                                         key_white_king[G1] ^ key_white_rook[H1] ^ key_white_rook[F1]);
  RetractMove(b, castle, 1, 1);
  EXPECT_EQ(b->board_state.hash_key, key);
  EXPECT_EQ(b->board_state.board[H1], PIECE_ROOK);
}

TEST_F(BoardTest, FiftyMoveCountSaturatesInsteadOfWrapping) {
  SmpBlock* b = Fen("4k3/8/8/8/8/8/8/4K3 w - -");
  b->ply_status[1].fifty_move_count = 255;
  const MoveWord step = ComposeMove(E1, D1, PIECE_KING);
  ApplyMove(b, step, 1, 1);
  // 255 is the ceiling: one more quiet move must leave it there, since a wrap to 0 would look like
  // a fresh count.
  EXPECT_EQ(b->ply_status[2].fifty_move_count, 255);
  RetractMove(b, step, 1, 1);
}

// One move costs two rights: White's because the rook leaves h1, Black's because its rook on h8 is
// taken. Only the keys with index 0 are folded, as neither side held a queen-side right to lose.
TEST_F(BoardTest, CapturedCornerRookLosesItsRight) {
  SmpBlock* b = Fen("4k2r/8/8/8/8/8/8/4K2R w Kk -");
  const std::uint64_t key = b->board_state.hash_key;
  const MoveWord take = ComposeMove(H1, H8, PIECE_ROOK, PIECE_ROOK);
  ApplyMove(b, take, 1, 1);
  EXPECT_EQ(b->ply_status[2].black_castling, 0);
  EXPECT_EQ(b->ply_status[2].white_castling, 0);
  EXPECT_EQ(b->board_state.hash_key, key ^ key_white_rook[H1] ^ key_white_rook[H8] ^ key_black_rook[H8] ^
                                         key_white_castle[0] ^ key_black_castle[0]);
}

TEST_F(BoardTest, CapturedRookAfterCastlingKeepsTheNegativeStatus) {
  // A rook on a8 captured while black's status is negative (castled at ply 2 of this
  // search, -2 has bit 1 set) changes neither the status nor the key.
  SmpBlock* b = Fen("r3k3/8/8/8/8/8/8/R3K3 w - -");
  // In two's complement -2 ends in the bits 10, so a test of bit 1 alone would take it for a right
  // still held. The sign has to be checked before a right is cleared and key_black_castle[1]
  // folded in.
  b->ply_status[1].black_castling = -2;
  const std::uint64_t before = b->board_state.hash_key;
  const MoveWord a_file = ComposeMove(A1, A8, PIECE_ROOK, PIECE_ROOK);
  ApplyMove(b, a_file, 1, 1);
  EXPECT_EQ(b->ply_status[2].black_castling, -2);
  EXPECT_EQ(b->board_state.hash_key,
            before ^ key_white_rook[A1] ^ key_white_rook[A8] ^ key_black_rook[A8]);
}

// The set bishops_queens serves both colours, so a capture can clear and set the same bit. When
// the knight takes the bishop, d5 must leave the set; when the queen takes it, d5 must stay, which
// fails if the captured man is removed after the captor is placed.
TEST_F(BoardTest, CombinedSetsFollowTheManOnTheSquare) {
  SmpBlock* b = Fen("4k3/8/8/3b4/8/4N3/8/3QK3 w - -");
  const MoveWord knight_takes = ComposeMove(E3, D5, PIECE_KNIGHT, PIECE_BISHOP);
  ApplyMove(b, knight_takes, 1, 1);
  EXPECT_EQ(b->board_state.bishops_queens & SquareSet(D5), 0u);
  // Taking the move back puts the bishop on d5 again, which the queen's capture below needs.
  RetractMove(b, knight_takes, 1, 1);
  const MoveWord queen_takes = ComposeMove(D1, D5, PIECE_QUEEN, PIECE_BISHOP);
  ApplyMove(b, queen_takes, 1, 1);
  EXPECT_NE(b->board_state.bishops_queens & SquareSet(D5), 0u);
  EXPECT_NE(b->board_state.rooks_queens & SquareSet(D5), 0u);
  RetractMove(b, queen_takes, 1, 1);
}

TEST_F(BoardTest, CapturePromotionOnTheCorner) {
  SmpBlock* b = Fen("r3k3/1P6/8/8/8/8/8/4K3 w q -");
  const int material = b->board_state.material_evaluation;
  const int pieces = b->board_state.TotalPieces;
  const MoveWord promote = ComposeMove(B7, A8, PIECE_PAWN, PIECE_ROOK, PIECE_QUEEN);
  ApplyMove(b, promote, 1, 1);
  // The balance counts from White's side: the captured black rook and the new queen add to it, and
  // the pawn that disappears is subtracted.
  EXPECT_EQ(b->board_state.material_evaluation, material + rook_value + queen_value - pawn_value);
  // Promotion swaps one man for another, so only the captured rook lowers the count.
  EXPECT_EQ(b->board_state.TotalPieces, pieces - 1);
  // The rook was taken on its home corner by a pawn, so the loss of the right must depend on the
  // target square and not on the kind of man that captures.
  EXPECT_EQ(b->ply_status[2].black_castling, 0);
  EXPECT_EQ(b->board_state.TotalWhiteQueens, 1);
  EXPECT_EQ(b->board_state.white_pawns, 0);
}

// Random mangling of FEN texts: set-up answers with its messages, never crashes, and always
// leaves a position the generators and the attack test can work on.
TEST(PositionSetupFuzz, MangledFensNeverBreakSetUp) {
  PrepareBoardEngine();
  const std::string seeds[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
      "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3",
  };
  const std::string alphabet = "pnbrqkPNBRQK12345678/ -wbKQkqa-h*xyz09\t;";
  // A fixed seed makes each run produce the same texts, so a failure can be repeated; the
  // assertions also print the text concerned.
  std::mt19937 random(12345);
  for (int round = 0; round < 20000; ++round) {
    std::string fen = seeds[random() % 4];
    const int edits = 1 + random() % 6;
    for (int e = 0; e < edits; ++e) {
      // An empty text gets position 0, which avoids a remainder by zero. Inserting and cutting
      // work at that position, while replacing and erasing are skipped.
      const std::size_t at = fen.empty() ? 0 : random() % fen.size();
      switch (random() % 5) {
        case 0: if (!fen.empty()) fen[at] = alphabet[random() % alphabet.size()]; break;
        case 1: fen.insert(at, 1, alphabet[random() % alphabet.size()]); break;
        case 2: if (!fen.empty()) fen.erase(at, 1 + random() % 4); break;
        case 3: fen = fen.substr(0, at); break;
        // Up to 199 copies of one arbitrary byte go in. If that byte is zero, set-up sees only the
        // text before it, because SetUpFen passes a C string.
        default: fen.insert(at, std::string(random() % 200, static_cast<char>(random() % 256))); break;
      }
    }
    ::testing::internal::CaptureStdout();
    SmpBlock* b = SetUpFen(fen);
    ::testing::internal::GetCapturedStdout();
    const BoardState& p = b->board_state;
    // Whatever the text held, both kings must have a square and no square may belong to both
    // sides, since the generators below work from these fields.
    ASSERT_GE(p.white_king, 0) << fen;
    ASSERT_GE(p.black_king, 0) << fen;
    ASSERT_EQ(CountSetSquares(p.white_occupied & p.black_occupied), 0) << fen;
    MoveWord* end = ListAllMoves(b, 1, game_wtm, b->move_store);
    // The end pointer less the start of the store is the number of moves, which must fit the limit
    // for one position even with absurd piece counts.
    ASSERT_LE(end - b->move_store, MAX_MOVES_PER_POSITION);
    // The escape generator is called only for a side in check. Its list overwrites the first one
    // and is not examined; the call just has to return.
    if (SideInCheck(b, game_wtm)) ListEscapesFromCheck(b, 1, game_wtm, b->move_store);
  }
}

}  // namespace
}  // namespace tolvex::testing
