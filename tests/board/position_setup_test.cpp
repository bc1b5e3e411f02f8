// FEN set-up: its reading rules, its fault messages and the fallback position.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "board/attacks.h"
#include "board/hash_keys.h"
#include "board/make_move.h"
#include "board/move_generation.h"
#include "board_fixture.h"
#include "common/piece_values.h"

namespace tolvex::testing {
namespace {

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// The position stays in the root block after the call, so callers can check the board as well as
// the returned text.
std::string SetUpAndCapture(const std::string& fen) {
  ::testing::internal::CaptureStdout();
  SetUpFen(fen);
  return ::testing::internal::GetCapturedStdout();
}

// Replaces the root position. The key is taken from the engine rather than written out, so the
// comparison does not depend on the values in the key tables.
std::uint64_t StartKey() {
  SetUpFen(kStart);
  return RootBlock()->board_state.hash_key;
}

constexpr const char* kFallback = "Illegal position, using normal initial chess position\n";

// When falls_back is set, the start position must be in place with White to move; otherwise the
// FEN's own position must have been kept.
struct FenMessageCase {
  const char* fen;
  std::string expected;
  bool falls_back;
};

TEST(PositionSetup, FaultMessagesAndFallback) {
  PrepareBoardEngine();
  const std::uint64_t start_key = StartKey();
  // Both missing kings are reported, yet the nine white pawns give one line although those on d7
  // and f7 also attack the king of the side not on move. A castling field that begins with "-" is
  // accepted whatever follows. The e3 case fails because White is to move, while a square behind a
  // white pawn's double step can only be used by Black.
  const FenMessageCase cases[] = {
      {"8/8/8/8/8/8/8/8 w - -",
       std::string("illegal position, no white king\nillegal position, no black king\n") + kFallback, true},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", std::string("side to move is bad\n") + kFallback, true},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w KQkq -",
       std::string("ERROR-- castling status does not match board position\n") + kFallback, true},
      {"4k2r/8/8/8/8/8/8/R3K2R w KQkx -", std::string("castling status is bad.\n") + kFallback, true},
      {"4k3/8/8/8/8/8/8/R3K2R w -xy -", "", false},
      {"4k3/8/8/8/8/8/8/R3K2R w K z9", std::string("enpassant status is bad.\n") + kFallback, true},
      {"4k3/8/8/8/4P3/8/8/4K3 w - e4",
       std::string("enpassant status is bad (must be on 3rd/6th rank only.\n") + kFallback, true},
      // An en passant square must face the side to move.
      {"4k3/8/8/8/4P3/8/3P4/4K3 w - e3",
       std::string("enpassant status is bad (must be on 3rd/6th rank only.\n") + kFallback, true},
      {"4k3/8/8/8/8/8/8/4K2R b K -", "", false},
      {"4R1k1/8/8/8/8/8/8/4K3 w - -", std::string("ERROR side not on move is in check!\n") + kFallback, true},
      {"4k3/8/8/8/8/8/8/R5KR w K -",
       std::string("ERROR-- castling status does not match board position\n") + kFallback, true},
      {"4k3/PPPPPPPP/P7/8/8/8/8/4K3 w - -", std::string("illegal position, too many white pawns\n") + kFallback,
       true},
      {"P3k3/8/8/8/8/8/8/4K3 w - -",
       std::string("illegal position, white pawns on first/eighth rank(s)\n") + kFallback, true},
      {"4k3/8/8/8/8/8/8/p3K3 w - -",
       std::string("illegal position, black pawns on first/eighth rank(s)\n") + kFallback, true},
      {"4k3/8/8/8/8/8/8/K3K3 w - -", std::string("illegal position, too many white kings\n") + kFallback, true},
      {"4k3/8/8/8/8/8/8/*3K3 w - -", std::string("illegal position, unknown piece on the board\n") + kFallback,
       true},
  };
  for (const FenMessageCase& c : cases) {
    EXPECT_EQ(SetUpAndCapture(c.fen), c.expected) << c.fen;
    if (c.falls_back) {
      EXPECT_EQ(RootBlock()->board_state.hash_key, start_key) << c.fen;
      EXPECT_EQ(game_wtm, 1) << c.fen;
    } else {
      // Catches a fallback that printed nothing, which the text comparison alone would let
      // through.
      EXPECT_NE(RootBlock()->board_state.hash_key, start_key) << c.fen;
    }
  }
}

TEST(PositionSetup, OverfullRankChangesNothing) {
  // Black is to move here, whereas the refused FENs and the start position have White to move, so
  // either a partial load or a fallback would show in game_wtm.
  SetUpFen("4k3/8/8/8/8/8/8/R3K2R b K -");
  const BoardState before = RootBlock()->board_state;
  const int wtm_before = game_wtm;
  EXPECT_EQ(SetUpAndCapture("4k3/8/8/8/8/8/8/PPPPPPPPP w - -"), "more than 8 squares on one rank\n");
  // The digits count towards the limit too: R3K2R already fills 8 squares and the 4 would make 12.
  EXPECT_EQ(SetUpAndCapture("4k3/8/8/8/8/8/8/R3K2R4 w - -"), "more than 8 squares on one rank\n");
  EXPECT_TRUE(RootBlock()->board_state == before);
  EXPECT_EQ(game_wtm, wtm_before);
}

TEST(PositionSetup, ReadingRules) {
  // Unknown characters end the placement; the squares after them stay empty.
  SetUpFen("4k3/8/8/8/8/8/8/4K3x/PPPP w - -");
  // The first eight ranks are complete and hold both kings, so pawns could come only from the PPPP
  // after the x.
  EXPECT_EQ(RootBlock()->board_state.w_pawn, 0u);
  // Clock fields read the same as without them, and the fifty count starts at 0.
  SetUpFen("4k3/8/8/8/8/8/8/R3K2R w K - 37 80");
  // Kept to compare with the same FEN without clocks; the 37 must reach neither the key nor the
  // fifty count.
  const std::uint64_t with_clock = RootBlock()->board_state.hash_key;
  EXPECT_EQ(RootBlock()->ply_status[0].fifty_move_count, 0);
  SetUpFen("4k3/8/8/8/8/8/8/R3K2R w K -");
  EXPECT_EQ(RootBlock()->board_state.hash_key, with_clock);
  // After e2-e4 with no black pawn beside it, e3 is dropped silently.
  SetUpFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
  // A kept e3 would change the key, so equality with the "-" version shows that the square was
  // dropped from the key as well as from the status.
  const std::uint64_t with_square = RootBlock()->board_state.hash_key;
  EXPECT_EQ(RootBlock()->ply_status[0].enpassant_square, 0);
  SetUpFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
  EXPECT_EQ(RootBlock()->board_state.hash_key, with_square);
  // With a black pawn beside it the square is kept and keyed.
  SetUpFen("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
  // The black pawn on d4 can capture on e3, which is what makes the square worth keeping; in the
  // status 0 means no square.
  EXPECT_EQ(RootBlock()->ply_status[0].enpassant_square, E3);
}

}  // namespace
}  // namespace tolvex::testing
