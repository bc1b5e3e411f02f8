// Static exchange evaluation of captures.
#include <gtest/gtest.h>

#include "board/static_exchange.h"
#include "board_fixture.h"

namespace tolvex::testing {
namespace {

struct ExchangeCase {
  const char* fen;
  int from, to, wtm, expected;
};

TEST_F(BoardTest, StaticExchangeValues) {
  const ExchangeCase cases[] = {
      {"4k3/8/8/4n3/3P4/8/8/4K3 w - -", D4, E5, 1, 325},        // undefended knight
      {"4k3/8/3p4/4n3/3P4/8/8/4K3 w - -", D4, E5, 1, 225},      // defended by a pawn
      {"4k3/8/3p4/4p3/3Q4/8/8/4K3 w - -", D4, E5, 1, -800},     // queen takes a defended pawn
      {"4k3/4r3/8/4p3/8/8/4R3/4R1K1 w - -", E2, E5, 1, 100},    // the e1 rook joins behind
      {"3qk3/8/8/3b4/8/8/8/3RK3 w - -", D1, D5, 1, -175},       // bishop defended by a queen
      {"3rk3/3r4/8/3b4/8/8/B7/3RK3 w - -", D1, D5, 1, 25},      // bishop joins at 300
      {"4k3/8/8/8/8/8/4p3/4K3 w - -", E1, E2, 1, 100},          // king takes an undefended pawn
      {"4k3/8/8/8/8/3p4/4p3/4K3 w - -", E1, E2, 1, 100 - 9900}, // defended: the king is lost
      {"3k4/8/8/8/8/8/8/R3K3 w - -", A1, D1, 1, 0},             // no capture at all
  };
  for (const ExchangeCase& c : cases) {
    SmpBlock* b = Fen(c.fen);
    EXPECT_EQ(ComputeStaticExchange(b, c.to, c.from, c.wtm), c.expected) << c.fen;
  }
}

TEST_F(BoardTest, StaticExchangeValuesTheKingAtFirstCapture) {
  SmpBlock* b = Fen("4k3/8/8/8/8/8/8/R3K3 w - -");
  // Place a black king where the rook can take it: only the exchange routine sees it.
  b->board_state.board[A8] = -PIECE_KING;
  EXPECT_EQ(ComputeStaticExchange(b, A8, A1, 1), 40000);
}

}  // namespace
}  // namespace tolvex::testing
