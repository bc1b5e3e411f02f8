// Move text read in every form and written as SAN or long algebraic.
#include "board/move_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/move_generation.h"
#include "tests/board/text_test_support.h"

namespace tolvex {
namespace {

using text_test::Coordinates;
using text_test::LoadFen;

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Knights on g1 and g5 share a file, so only the rank can tell them apart when both go to f3.
constexpr const char* TWO_KNIGHTS_G = "7k/8/8/6N1/8/8/8/4K1N1 w - - 0 1";
// Knights on d6, d2 and f2 all reach e4. The one on d2 shares its file with d6 and its rank with
// f2, so it needs its full square; rank 6 or file f is enough for the others.
constexpr const char* THREE_KNIGHTS = "7k/8/3N4/8/4p3/8/3N1N2/4K3 w - - 0 1";
constexpr const char* CASTLES = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1";
constexpr const char* CASTLES_BLACK = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1";
// The pawn on e7 can step to e8 or take the rook on d8, with four promotion pieces each.
constexpr const char* PROMOTION = "3r4/4P3/8/8/8/8/7k/4K3 w - - 0 1";
// The pawn can take the knight on c3, which also guards d1 and e2 against the white king.
constexpr const char* B_FILE = "4k3/8/8/8/8/2n5/1P6/4K3 w - - 0 1";
constexpr const char* ITALIAN = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2";
constexpr const char* AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
// From h7 the rook checks the king on a7 along the rank; from h8 it does not.
constexpr const char* ROOK_LINE = "8/k7/8/8/8/8/8/4K2R w - - 0 1";
constexpr const char* BARE_KINGS = "4k3/8/8/8/8/8/8/4K3 w - - 0 1";
// Ra8 is mate here because Black's own pawns close f7, g7 and h7. The next position drops them, so
// the same move is only a check.
constexpr const char* BACK_RANK = "6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1";
constexpr const char* OPEN_KING = "6k1/8/8/8/8/8/8/R3K3 w - - 0 1";
constexpr const char* EN_PASSANT = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";
constexpr const char* PINNED = "4k3/8/8/8/1b6/8/3N4/4K3 w - - 0 1";
// Castling short puts the rook on f1, facing the king on f8, so the castling text must carry a
// check mark.
constexpr const char* OPEN_F_FILE = "5k2/8/8/8/8/8/8/4K2R w K - 0 1";

class MoveTextTest : public ::testing::Test {
 protected:
  // The tests share the root block and several globals, so each one begins from a reset game.
  void SetUp() override { text_test::ResetGame(); }

  // Runs a reader and checks that it left the position exactly as it found it.
  template <typename Reader>
  auto Unchanged(Reader reader) {
    // The board and the status of ply 0 are copied by value before the reader runs. The checks
    // afterwards are EXPECTs because a fatal assertion cannot be used in a function that returns a
    // value, and the reader's result still has to reach the caller.
    SmpBlock* root = RootBlock();
    const BoardState before = root->board_state;
    const PlyStatus status = root->ply_status[0];
    const auto result = reader();
    EXPECT_TRUE(root->board_state == before);
    EXPECT_EQ(root->ply_status[0].white_castling, status.white_castling);
    EXPECT_EQ(root->ply_status[0].black_castling, status.black_castling);
    EXPECT_EQ(root->ply_status[0].enpassant_square, status.enpassant_square);
    return result;
  }

  // The move named by coordinates, found among the legal moves.
  MoveWord Legal(const char* coordinates) {
    return ParseCoordinateMoveText(RootBlock(), coordinates, 0, game_wtm, SILENT_ILLEGAL, GENERATED_MOVES);
  }
};

struct ParseCase {
  const char* fen;
  const char* text;
  const char* expected;  // coordinates, or "none"
  const char* output;    // what the reader prints
};

TEST_F(MoveTextTest, ReadsEveryFormOfAMoveAndRefusesWhatFitsNoneOrSeveral) {
  // Short text without a promotion letter fits several moves, so "e8" is ambiguous, whereas "e7e8"
  // names one move that does not exist and is plainly illegal. A capture mark needs a real capture
  // and a check mark a real check, but leaving either out does no harm. A leading 'b' can be a
  // file or a bishop: "bxc3" is a pawn move, "bb5" a bishop move when no pawn can make it.
  const ParseCase cases[] = {
      // One knight move in every way of writing it.
      {START, "nf3", "g1f3", ""},
      {START, "Nf3", "g1f3", ""},
      {START, "Ngf3", "g1f3", ""},
      {START, "N1f3", "g1f3", ""},
      {START, "Ng1f3", "g1f3", ""},
      {START, "Ng1-f3", "g1f3", ""},
      {START, "Ng1xf3", "none", "Illegal move: Ng1xf3\n"},
      {START, "g1f3", "g1f3", ""},
      {START, "e4", "e2e4", ""},
      {START, "e2-e4", "e2e4", ""},
      {START, "Pe4", "e2e4", ""},
      {START, "e5", "none", "Illegal move: e5\n"},
      {START, "Nd2", "none", "Illegal move: Nd2\n"},
      {START, "Ngzzf3", "none", "Illegal move: Ngzzf3\n"},
      {START, "hello", "none", "Illegal move: hello\n"},
      {START, "Zf3", "none", "Illegal move: Zf3\n"},
      // Disambiguation.
      {TWO_KNIGHTS_G, "Nf3", "none", "Illegal move (ambiguous): Nf3\n"},
      {TWO_KNIGHTS_G, "Ngf3", "none", "Illegal move (ambiguous): Ngf3\n"},
      {TWO_KNIGHTS_G, "N1f3", "g1f3", ""},
      {TWO_KNIGHTS_G, "N5f3", "g5f3", ""},
      {THREE_KNIGHTS, "Nxe4", "none", "Illegal move (ambiguous): Nxe4\n"},
      {THREE_KNIGHTS, "Ndxe4", "none", "Illegal move (ambiguous): Ndxe4\n"},
      {THREE_KNIGHTS, "N6xe4", "d6e4", ""},
      {THREE_KNIGHTS, "Nfxe4", "f2e4", ""},
      {THREE_KNIGHTS, "Nd2xe4", "d2e4", ""},
      {THREE_KNIGHTS, "Nd2e4", "d2e4", ""},
      {THREE_KNIGHTS, "N2xe4", "none", "Illegal move (ambiguous): N2xe4\n"},
      // The b-file: a bishop only when written so, pawns otherwise.
      {ITALIAN, "bb5", "f1b5", ""},
      {ITALIAN, "Bb5", "f1b5", ""},
      {ITALIAN, "b4", "b2b4", ""},
      {B_FILE, "bxc3", "b2c3", ""},
      {B_FILE, "bc3", "b2c3", ""},
      {B_FILE, "b3", "b2b3", ""},
      // Promotions.
      {PROMOTION, "e8", "none", "Illegal move (ambiguous): e8\n"},
      {PROMOTION, "e8=Q", "e7e8q", ""},
      {PROMOTION, "e8Q", "e7e8q", ""},
      {PROMOTION, "e8q", "e7e8q", ""},
      {PROMOTION, "e8=q", "e7e8q", ""},
      {PROMOTION, "e7e8q", "e7e8q", ""},
      {PROMOTION, "e7e8=q", "e7e8q", ""},
      {PROMOTION, "e7e8=N", "e7e8n", ""},
      {PROMOTION, "e8=N", "e7e8n", ""},
      {PROMOTION, "e8=R", "e7e8r", ""},
      {PROMOTION, "e8=B", "e7e8b", ""},
      {PROMOTION, "e7e8", "none", "Illegal move: e7e8\n"},
      {PROMOTION, "e7e8=K", "none", "Illegal move: e7e8=K\n"},
      {PROMOTION, "e7e8=", "none", "Illegal move: e7e8=\n"},
      {PROMOTION, "e8=", "none", "Illegal move: e8=\n"},
      {PROMOTION, "e8=K", "none", "Illegal move: e8=K\n"},
      {PROMOTION, "exd8=Q", "e7d8q", ""},
      {PROMOTION, "ed8n", "e7d8n", ""},
      {PROMOTION, "exd8", "none", "Illegal move (ambiguous): exd8\n"},
      // Castling in all its forms; the king's move in coordinates, but never with a mark.
      {CASTLES, "O-O", "e1g1", ""},
      {CASTLES, "O-O#", "e1g1", ""},
      {CASTLES, "o-o+", "e1g1", ""},
      {CASTLES, "0-0", "e1g1", ""},
      {CASTLES, "0-0+", "e1g1", ""},
      {CASTLES, "0-0#", "e1g1", ""},
      {CASTLES, "e1g1", "e1g1", ""},
      {CASTLES, "e1g1+", "none", "Illegal move: e1g1+\n"},
      {CASTLES, "O-O-O", "e1c1", ""},
      {CASTLES, "o-o-o", "e1c1", ""},
      {CASTLES, "0-0-0+", "e1c1", ""},
      {CASTLES, "0-0-0#", "e1c1", ""},
      {CASTLES, "e1c1", "e1c1", ""},
      {CASTLES, "Kg1", "e1g1", ""},
      {CASTLES_BLACK, "O-O", "e8g8", ""},
      {CASTLES_BLACK, "O-O-O", "e8c8", ""},
      {CASTLES_BLACK, "e8g8", "e8g8", ""},
      {BARE_KINGS, "O-O", "none", "Illegal move: O-O\n"},
      // Check marks must be true; a mate mark is read as a check mark.
      {ROOK_LINE, "Rh8+", "none", "Illegal move: Rh8+\n"},
      {ROOK_LINE, "Rh8", "h1h8", ""},
      {ROOK_LINE, "Rh7+", "h1h7", ""},
      {ROOK_LINE, "Rh7#", "h1h7", ""},
      {BACK_RANK, "Ra8#", "a1a8", ""},
      // Captures must capture; a capture may be written without "x".
      {BARE_KINGS, "Kxe2", "none", "Illegal move: Kxe2\n"},
      {BARE_KINGS, "Ke2", "e1e2", ""},
      {THREE_KNIGHTS, "N6e4", "d6e4", ""},
      {EN_PASSANT, "exd6", "e5d6", ""},
      {EN_PASSANT, "ed6", "e5d6", ""},
      {EN_PASSANT, "e5d6", "e5d6", ""},
      // Annotation marks are cut off, also in the message.
      {BARE_KINGS, "Ke2?!", "e1e2", ""},
      {BARE_KINGS, "Ke2!!", "e1e2", ""},
      {BARE_KINGS, "Kxe2?", "none", "Illegal move: Kxe2\n"},
      // Moves that leave the own king attacked.
      {PINNED, "Nf3", "none", "Illegal move: Nf3\n"},
      {PINNED, "d2f3", "none", "Illegal move: d2f3\n"},
      {PINNED, "Kd1", "e1d1", ""},
      {B_FILE, "Kd1", "none", "Illegal move: Kd1\n"},
      {B_FILE, "Kd2", "e1d2", ""},
      // Black to move.
      {AFTER_E4, "e5", "e7e5", ""},
      {AFTER_E4, "Nf6", "g8f6", ""},
      {AFTER_E4, "e7e5", "e7e5", ""},
      {AFTER_E4, "e4", "none", "Illegal move: e4\n"},
      // Empty texts are nothing, without a word.
      {START, "", "none", ""},
      {START, "!?", "none", ""},
  };
  for (const ParseCase& test : cases) {
    SCOPED_TRACE(std::string(test.fen) + " : " + test.text);
    // Loaded before the capture starts, so anything printed while loading cannot mix with the
    // reader's message.
    LoadFen(test.fen);
    ::testing::internal::CaptureStdout();
    const MoveWord move =
        Unchanged([&] { return ParseMoveText(RootBlock(), 0, test.text, game_wtm, REPORT_ILLEGAL, GENERATED_MOVES); });
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), test.output);
    EXPECT_EQ(Coordinates(move), test.expected);
    if (move) {
      // Coordinates hide the moving and the captured piece. Comparing the word with the one found
      // by coordinates covers those fields too.
      EXPECT_EQ(move, Legal(Coordinates(move).c_str()));
    }

    ::testing::internal::CaptureStdout();
    // The same text is read again in silent mode: the answer must be the same word with nothing
    // printed, so the report mode may change only the output.
    const MoveWord silent =
        Unchanged([&] { return ParseMoveText(RootBlock(), 0, test.text, game_wtm, SILENT_ILLEGAL, GENERATED_MOVES); });
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(silent, move);
  }
}

TEST_F(MoveTextTest, ReadsAtADeeperPlyWithThatPlysStatus) {
  LoadFen(CASTLES);
  SmpBlock* root = RootBlock();
  root->ply_status[5] = root->ply_status[0];
  // The value 1 leaves only short castling at ply 5, while ply 0 keeps both rights on the same
  // board. "O-O-O" must therefore fail at ply 5 and still work at ply 0, in both readers.
  root->ply_status[5].white_castling = 1;
  EXPECT_EQ(Coordinates(ParseMoveText(root, 5, "O-O", 1, SILENT_ILLEGAL, GENERATED_MOVES)), "e1g1");
  EXPECT_EQ(ParseMoveText(root, 5, "O-O-O", 1, SILENT_ILLEGAL, GENERATED_MOVES), 0u);
  EXPECT_EQ(ParseCoordinateMoveText(root, "e1c1", 5, 1, SILENT_ILLEGAL, GENERATED_MOVES), 0u);
  EXPECT_EQ(Coordinates(ParseMoveText(root, 0, "O-O-O", 1, SILENT_ILLEGAL, GENERATED_MOVES)), "e1c1");
}

// After a mate the move passes to the mating side, whose pieces attack the mated king: no
// reader may offer the king as a capture.
TEST_F(MoveTextTest, NoMoveTakesAKing) {
  LoadFen("6k1/5ppp/8/8/8/8/8/4R1K1 w - - 0 1");
  SmpBlock* root = RootBlock();
  const MoveWord mate = ParseMoveText(root, 0, "Re8", 1, SILENT_ILLEGAL, GENERATED_MOVES);
  ASSERT_NE(mate, 0u);
  ApplyMove(root, mate, 0, 1);
  // Applying the move at ply 0 leaves the resulting status at ply 1. It is copied down because the
  // readers below are called at ply 0 on the board after the move.
  root->ply_status[0] = root->ply_status[1];
  // Built by hand because a reader should never give it. The rook's path from e8 over f8 to g8 is
  // open, so nothing but the king as target speaks against the move.
  const MoveWord king_capture = ComposeMove(E8, G8, PIECE_ROOK, PIECE_KING);
  for (const char* text : {"Rxg8", "Rg8", "e8g8", "Rxg8+"})
    EXPECT_EQ(Unchanged([&] { return ParseMoveText(root, 0, text, 1, SILENT_ILLEGAL, GENERATED_MOVES); }), 0u) << text;
  EXPECT_EQ(ConfirmMoveLegal(root, 1, 0, king_capture), 0);
  // An ordinary move by the same side is still read, so the refusals above come from the king
  // capture and not from the position.
  EXPECT_NE(ParseMoveText(root, 0, "Kh1", 1, SILENT_ILLEGAL, GENERATED_MOVES), 0u);
}

TEST_F(MoveTextTest, ALongTextIsNoMoveAndIsPrintedWhole) {
  LoadFen(START);
  // The text starts with a good move and runs to 503 characters. Cutting it short would turn it
  // into "Nf3", so the whole length must count, and the message must hold all of it.
  const std::string text = "Nf3" + std::string(500, 'x');
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(Unchanged([&] { return ParseMoveText(RootBlock(), 0, text.c_str(), 1, REPORT_ILLEGAL, GENERATED_MOVES); }),
            0u);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Illegal move: " + text + "\n");
  // Trailing blanks are not trimmed either: "e2e4" followed by 500 spaces is no move.
  const std::string coordinates = "e2e4" + std::string(500, ' ');
  EXPECT_EQ(Coordinates(ParseMoveText(RootBlock(), 0, coordinates.c_str(), 1, SILENT_ILLEGAL, GENERATED_MOVES)),
            "none");
}

TEST_F(MoveTextTest, ReadsFromThePreparedReplyListWithoutTestsOfItsOwn) {
  LoadFen(START);
  const MoveWord e4 = Legal("e2e4");
  const MoveWord nf3 = Legal("g1f3");
  legal_reply_moves[0] = e4;
  legal_reply_moves[1] = nf3;
  // Only two of the twenty legal moves are in the list. That makes "d4" illegal below although the
  // position allows it, which shows that the reader looks at the list alone.
  legal_reply_count = 2;
  EXPECT_EQ(ParseMoveText(RootBlock(), 0, "e4", 1, SILENT_ILLEGAL, PONDER_REPLY_LIST), e4);
  EXPECT_EQ(ParseMoveText(RootBlock(), 0, "g1f3", 1, SILENT_ILLEGAL, PONDER_REPLY_LIST), nf3);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(ParseMoveText(RootBlock(), 0, "d4", 1, REPORT_ILLEGAL, PONDER_REPLY_LIST), 0u);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Illegal move: d4\n");
  // No check test with the list: the mark alone does not refuse the move.
  EXPECT_EQ(ParseMoveText(RootBlock(), 0, "Nf3+", 1, SILENT_ILLEGAL, PONDER_REPLY_LIST), nf3);
  // The list is global and outlives the test, so it is emptied for whatever runs next.
  legal_reply_count = 0;
}

TEST_F(MoveTextTest, ResolvesThePieceOfAUniqueText) {
  LoadFen(TWO_KNIGHTS_G);
  EXPECT_EQ(ResolveTextMovePiece(RootBlock(), 1, "N1f3", 0), PIECE_KNIGHT);
  // Zero answers both kinds of failure: here two knights fit, and further down "Kd5" fits no move
  // at all.
  EXPECT_EQ(ResolveTextMovePiece(RootBlock(), 1, "Nf3", 0), 0);
  EXPECT_EQ(ResolveTextMovePiece(RootBlock(), 1, "Kd2", 0), PIECE_KING);
  EXPECT_EQ(ResolveTextMovePiece(RootBlock(), 1, "Kd5", 0), 0);
}

struct TokenCase {
  const char* fen;
  const char* token;
  const char* expected;  // coordinates, "none" for 0, "exit" for -1
};

TEST_F(MoveTextTest, DecodesTheTokensOfAGameScore) {
  // A move number with one or three dots is skipped, and "12." with nothing after it is no move.
  // The results "1-0" and "0-1" look much like a move number or "0-0" at first and must still give
  // 0. Only the exact word "exit" gives -1; "exits" is just unreadable text.
  const TokenCase cases[] = {
      {START, "12.e4", "e2e4"},      {START, "e4", "e2e4"},
      {START, "1.Nf3", "g1f3"},      {AFTER_E4, "12...e5", "e7e5"},
      {AFTER_E4, "1...Nc6", "b8c6"}, {CASTLES, "0-0", "e1g1"},
      {CASTLES, "0-0+", "e1g1"},     {CASTLES, "0-0#", "e1g1"},
      {CASTLES, "0-0-0", "e1c1"},    {CASTLES, "0-0-0+", "e1c1"},
      {CASTLES, "O-O-O", "e1c1"},    {CASTLES, "12.O-O", "e1g1"},
      {CASTLES, "12.0-0", "e1g1"},   {CASTLES, "12.0-0-0#", "e1c1"},
      {CASTLES, "0-0!", "e1g1"},     {CASTLES, "0-0-0+?!", "e1c1"},
      {CASTLES_BLACK, "12...0-0", "e8g8"},
      {START, "1-0", "none"},        {START, "0-1", "none"},
      {START, "1/2-1/2", "none"},    {START, "*", "none"},
      {START, "12.", "none"},        {START, "", "none"},
      {START, "{comment}", "none"},  {START, "e5", "none"},
      {START, "exit", "exit"},       {START, "exits", "none"},
  };
  for (const TokenCase& test : cases) {
    SCOPED_TRACE(std::string(test.fen) + " : " + test.token);
    LoadFen(test.fen);
    ::testing::internal::CaptureStdout();
    const int result =
        Unchanged([&] { return DecodeGameMoveToken(RootBlock(), test.token, 0, game_wtm); });
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // The value -1 is sorted out before the cast, since it is a signal and not a move word.
    const std::string seen = result == -1 ? "exit" : Coordinates(static_cast<MoveWord>(result));
    EXPECT_EQ(seen, test.expected);
  }
}

struct RenderCase {
  const char* fen;
  const char* move;  // coordinates of a legal move
  const char* san;
  const char* long_form;
};

TEST_F(MoveTextTest, WritesTheShortestUniqueTextOrTheLongForm) {
  // The short form adds the least that separates the pieces: the file if that is enough, otherwise
  // the rank, otherwise both, as in "Nfxe4", "N6xe4" and "Nd2xe4". The long form always gives the
  // starting square except for castling, and both keep the capture, check and mate marks.
  const RenderCase cases[] = {
      {START, "g1f3", "Nf3", "Ng1f3"},
      {START, "e2e4", "e4", "e2e4"},
      {START, "b1c3", "Nc3", "Nb1c3"},
      {TWO_KNIGHTS_G, "g1f3", "N1f3", "Ng1f3"},
      {TWO_KNIGHTS_G, "g5f3", "N5f3", "Ng5f3"},
      {TWO_KNIGHTS_G, "g5e6", "Ne6", "Ng5e6"},
      {THREE_KNIGHTS, "d6e4", "N6xe4", "Nd6xe4"},
      {THREE_KNIGHTS, "f2e4", "Nfxe4", "Nf2xe4"},
      {THREE_KNIGHTS, "d2e4", "Nd2xe4", "Nd2xe4"},
      {THREE_KNIGHTS, "d2b3", "Nb3", "Nd2b3"},
      {ITALIAN, "f1b5", "Bb5", "Bf1b5"},
      {B_FILE, "b2c3", "bxc3", "b2xc3"},
      {PROMOTION, "e7e8q", "e8=Q", "e7e8=Q"},
      {PROMOTION, "e7e8n", "e8=N", "e7e8=N"},
      {PROMOTION, "e7d8q", "exd8=Q", "e7xd8=Q"},
      {PROMOTION, "e7d8n", "exd8=N", "e7xd8=N"},
      {EN_PASSANT, "e5d6", "exd6", "e5xd6"},
      {CASTLES, "e1g1", "O-O", "O-O"},
      {CASTLES, "e1c1", "O-O-O", "O-O-O"},
      {CASTLES_BLACK, "e8g8", "O-O", "O-O"},
      {CASTLES_BLACK, "e8c8", "O-O-O", "O-O-O"},
      {OPEN_F_FILE, "e1g1", "O-O+", "O-O+"},
      {ROOK_LINE, "h1h7", "Rh7+", "Rh1h7+"},
      {ROOK_LINE, "h1h8", "Rh8", "Rh1h8"},
      {OPEN_KING, "a1a8", "Ra8+", "Ra1a8+"},
      {BACK_RANK, "a1a8", "Ra8#", "Ra1a8#"},
      {AFTER_E4, "g8f6", "Nf6", "Ng8f6"},
      {AFTER_E4, "e7e5", "e5", "e7e5"},
      {"4k3/8/8/8/8/8/3q4/6K1 b - - 0 1", "d2e1", "Qe1+", "Qd2e1+"},
      {"4k3/8/8/8/8/3q4/5PPP/7K b - - 0 1", "d3d1", "Qd1#", "Qd3d1#"},
      {"4k3/8/8/8/8/3q4/5PPP/7K b - - 0 1", "d3f3", "Qf3", "Qd3f3"},
  };
  for (const RenderCase& test : cases) {
    SCOPED_TRACE(std::string(test.fen) + " : " + test.move);
    LoadFen(test.fen);
    const MoveWord move = Legal(test.move);
    // A zero move would be rendered as "null" and only confuse the comparisons below, so the test
    // stops here.
    ASSERT_NE(move, 0u);
    const auto render = [&] {
      // The returned pointer is copied into a string at once, so a later rendering cannot change
      // the text being compared.
      return std::string(Unchanged([&] { return RenderMoveText(RootBlock(), move, 0, game_wtm); }));
    };
    long_notation = 0;
    EXPECT_EQ(render(), test.san);
    long_notation = 1;
    EXPECT_EQ(render(), test.long_form);
    // The notation switch is global; it goes back to the short form so that later cases and tests
    // are not affected.
    long_notation = 0;
  }
  EXPECT_STREQ(RenderMoveText(RootBlock(), 0, 0, 1), "null");
}

// Every legal move of each position: the text read back is the move, in both forms.
TEST_F(MoveTextTest, EveryLegalMoveReadsBackFromItsText) {
  const char* const fens[] = {
      START,
      CASTLES,
      CASTLES_BLACK,
      THREE_KNIGHTS,
      PROMOTION,
      EN_PASSANT,
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
      "kn1n4/2P1P3/8/8/3Q1Q2/8/3Q1Q2/2K5 w - - 0 1",
      "R6R/8/3k4/8/8/8/8/R3K2R w KQ - 0 1",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
  };
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    LoadFen(fen);
    SmpBlock* root = RootBlock();
    MoveWord list[MAX_MOVES_PER_POSITION];
    MoveWord* end = ListAllMoves(root, 0, game_wtm, list);
    int legal = 0;
    for (MoveWord* move = list; move < end; ++move) {
      // The list also holds moves that expose the king. They are skipped because the reader would
      // refuse their text.
      if (!ConfirmMoveLegal(root, game_wtm, 0, *move)) continue;
      ++legal;
      for (int form = 0; form < 2; ++form) {
        long_notation = form;
        const std::string text = RenderMoveText(root, *move, 0, game_wtm);
        SCOPED_TRACE(text);
        // The full word must come back, so the text has to carry enough to recover the piece, the
        // squares, the capture and the promotion.
        EXPECT_EQ(
            Unchanged([&] { return ParseMoveText(root, 0, text.c_str(), game_wtm, SILENT_ILLEGAL, GENERATED_MOVES); }),
            *move);
      }
      long_notation = 0;
    }
    // Without this, a position that gave no legal moves would pass with nothing checked.
    EXPECT_GT(legal, 0);
  }
}

// Random and mutated texts: never a crash, never a changed position, never an illegal move.
TEST_F(MoveTextTest, RandomTextsNeverDisturbThePositionOrYieldAnIllegalMove) {
  const char* const fens[] = {START, CASTLES_BLACK, PROMOTION, EN_PASSANT, THREE_KNIGHTS};
  // The texts begin as real move forms, so after a few edits many still get deep into the reader
  // instead of failing on the first character.
  const char* const seeds[] = {"Nf3", "exd6", "e8=Q", "O-O-O", "0-0+", "N6xe4", "12...e5",
                               "Ng1-f3", "e7e8q", "bb5", "Kxe2?!"};
  const std::string alphabet = "abcdefghKQRBNPkqrbnpxX=+#-!?0123456789/. oO\t";
  // A fixed seed repeats the same texts on every run of the same build, so a failure can be
  // reproduced.
  std::mt19937 random(20261227);
  for (const char* fen : fens) {
    LoadFen(fen);
    SmpBlock* root = RootBlock();
    ::testing::internal::CaptureStdout();
    for (int round = 0; round < 3000; ++round) {
      std::string text = seeds[random() % std::size(seeds)];
      const int edits = static_cast<int>(random() % 4);
      for (int e = 0; e < edits; ++e) {
        // The position may equal the length, which is valid for inserting but not for replacing or
        // erasing; that is why both of those test it first.
        const std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
        // Seven times in eight the character comes from the alphabet of move text. Otherwise it is
        // a byte from 1 to 255, never 0, which would end the C string early.
        const char c = random() % 8 ? alphabet[random() % alphabet.size()]
                                    : static_cast<char>(1 + random() % 255);
        // Inside the text, about half the edits replace a character, a quarter erase one and a
        // quarter insert one. At the end, or in an empty text, the edit is always an insertion.
        if (random() % 2 && at < text.size()) text[at] = c;
        else if (random() % 2 && at < text.size()) text.erase(at, 1);
        else text.insert(at, 1, c);
      }
      // Every fiftieth round uses a run of 0 to 199 equal letters from a to h instead, which also
      // covers the empty text and long ones.
      if (round % 50 == 0) text.assign(random() % 200, static_cast<char>('a' + random() % 8));
      SCOPED_TRACE(text);
      const MoveWord move = Unchanged(
          [&] {
            // The report mode alternates with the round. What the reporting rounds print is
            // captured and thrown away, as only the position and the move matter here.
            return ParseMoveText(root, 0, text.c_str(), game_wtm, static_cast<MoveTextReport>(round % 2),
                                 GENERATED_MOVES);
          });
      const int token =
          Unchanged([&] { return DecodeGameMoveToken(root, text.c_str(), 0, game_wtm); });
      // Refusing the text is always acceptable. Only a move that was actually returned has to pass
      // the legality test.
      if (move) {
        EXPECT_TRUE(ConfirmMoveLegal(root, game_wtm, 0, move));
      }
      // Leaves out both 0 for no move and -1 for the exit word.
      if (token > 0) {
        EXPECT_TRUE(ConfirmMoveLegal(root, game_wtm, 0, static_cast<MoveWord>(token)));
      }
    }
    ::testing::internal::GetCapturedStdout();
  }
}

TEST_F(MoveTextTest, EachThreadKeepsItsOwnText) {
  LoadFen(START);
  SmpBlock* root = RootBlock();
  // The pointer is kept without a copy on purpose: the check after the helper has finished depends
  // on reading the same memory again.
  const char* main_text = RenderMoveText(root, Legal("g1f3"), 0, 1);
  ASSERT_STREQ(main_text, "Nf3");
  // The helper gets a block of its own, so the two threads do not work on the same board. The
  // position and the status of ply 0 are copied into it, as the text is rendered at ply 0.
  SmpBlock* other = static_cast<SmpBlock*>(AllocatePages(sizeof(SmpBlock)));
  other->board_state = root->board_state;
  other->ply_status[0] = root->ply_status[0];
  // Looked up on the main thread before the helper starts, because Legal works on the root block.
  const MoveWord e4 = Legal("e2e4");
  std::string seen;
  std::thread helper([&] {
    for (int i = 0; i < 100; ++i) seen = RenderMoveText(other, e4, 0, 1);
  });
  // The helper writes seen through a reference, so it must have ended before the string is read
  // and before the block is released.
  helper.join();
  EXPECT_EQ(seen, "e4");
  // If the threads shared one buffer, the helper's hundred renderings would have left "e4" here.
  EXPECT_STREQ(main_text, "Nf3");
  ReleasePages(other, sizeof(SmpBlock));
}

}  // namespace
}  // namespace tolvex
