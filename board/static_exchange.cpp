#include "board/static_exchange.h"

#include "board/lookup_tables.h"

namespace tolvex {

const int piece_value_by_code_table[15] = {950, 500, 325, 0, 40000, 325, 100, 0,
                                           100, 325, 40000, 0, 325, 500, 950};

namespace {

// Values of men that capture after the first.
constexpr int kLaterValue[8] = {0, 100, 300, 9900, 0, 300, 500, 900};
constexpr int kMaxSwaps = 33;

// The side's cheapest man among the attackers, in the order pawn, knight, bishop, rook,
// queen, king; mine holds the side's attackers and is not empty.
template <int W>
inline int CheapestAttacker(const BoardState& b, Bitboard mine, Bitboard* group) {
  if ((*group = mine & (W ? b.w_pawn : b.b_pawn))) return PIECE_PAWN;
  if ((*group = mine & (W ? b.w_knight : b.b_knight))) return PIECE_KNIGHT;
  if ((*group = mine & (W ? b.w_bishop : b.b_bishop))) return PIECE_BISHOP;
  if ((*group = mine & (W ? b.w_rook : b.b_rook))) return PIECE_ROOK;
  if ((*group = mine & (W ? b.w_queen : b.b_queen))) return PIECE_QUEEN;
  *group = mine;  // what is left of the side's men is its king
  return PIECE_KING;
}

constexpr bool MovesDiagonally(int kind) { return kind == PIECE_PAWN || kind == PIECE_BISHOP || kind == PIECE_QUEEN; }
constexpr bool MovesStraight(int kind) { return kind == PIECE_ROOK || kind == PIECE_QUEEN; }

}  // namespace

int ComputeStaticExchange(const SmpBlock* block, int to, int from, int wtm) {
  const BoardState& b = block->board_state;
  Bitboard occupied = b.white_occupied | b.black_occupied;
  Bitboard kings = 0;
  if (b.white_king >= 0) kings |= SquareSet(b.white_king);
  if (b.black_king >= 0) kings |= SquareSet(b.black_king);
  int gain[kMaxSwaps];
  gain[0] = PieceValueByCode(b.board[to]);
  const int first = b.board[from] < 0 ? -b.board[from] : b.board[from];
  int standing = kLaterValue[first & 7];

  // The first man's own move uncovers the sliders behind it at once (a knight is on no line
  // through the target, so removing it changes nothing); a king's uncovers them only when a
  // later diagonal or straight capture looks again.
  const Bitboard after_first = occupied & ~SquareSet(from);
  const Bitboard sliders_see = first == PIECE_KING ? occupied : after_first;
  // Only sliders on the target's lines can ever join: without any left to uncover, a
  // capture need not look along its line again.
  const Bitboard diagonal_sliders = b.bishops_queens & diagonal_lines[to];
  const Bitboard straight_sliders = b.rooks_queens & straight_lines[to];
  Bitboard attackers = (black_pawn_reach[to] & b.w_pawn) | (white_pawn_reach[to] & b.b_pawn) |
                       (knight_reach[to] & (b.w_knight | b.b_knight)) | (king_reach[to] & kings);
  if (diagonal_sliders) attackers |= BishopAttacks(to, sliders_see) & diagonal_sliders;
  if (straight_sliders) attackers |= RookAttacks(to, sliders_see) & straight_sliders;
  occupied = after_first;
  attackers &= occupied;

  const Bitboard side_men[2] = {b.black_occupied, b.white_occupied};
  int side = !wtm;
  Bitboard mine = attackers & side_men[side];
  int count = 1;
  while (mine && count < kMaxSwaps) {
    Bitboard group;
    const int kind = side ? CheapestAttacker<1>(b, mine, &group) : CheapestAttacker<0>(b, mine, &group);
    occupied &= ~SquareSet(__builtin_ctzll(group));
    if (MovesDiagonally(kind) && (diagonal_sliders & occupied & ~attackers))
      attackers |= BishopAttacks(to, occupied) & diagonal_sliders;
    if (MovesStraight(kind) && (straight_sliders & occupied & ~attackers))
      attackers |= RookAttacks(to, occupied) & straight_sliders;
    attackers &= occupied;
    gain[count] = standing - gain[count - 1];
    standing = kLaterValue[kind];
    ++count;
    side = !side;
    mine = attackers & side_men[side];
  }
  for (int n = count - 1; n >= 1; --n)
    if (-gain[n] < gain[n - 1]) gain[n - 1] = -gain[n];
  return gain[0];
}

}  // namespace tolvex
