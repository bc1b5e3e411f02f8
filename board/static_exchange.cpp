#include "board/static_exchange.h"

#include "board/lookup_tables.h"

namespace tolvex {

const int piece_value_by_code_table[15] = {950, 500, 325, 0, 40000, 325, 100, 0,
                                           100, 325, 40000, 0, 325, 500, 950};

namespace {

// Values of men that capture after the first.
constexpr int kLaterValue[8] = {0, 100, 300, 9900, 0, 300, 500, 900};
constexpr int kMaxSwaps = 33;

struct Attackers {
  Bitboard pawns, knights, bishops, rooks, queens, kings;
};

}  // namespace

int ComputeStaticExchange(const SmpBlock* block, int to, int from, int wtm) {
  const BoardState& b = block->board_state;
  Bitboard occupied = b.white_occupied | b.black_occupied;
  Bitboard kings = 0;
  if (b.white_king >= 0) kings |= SquareSet(b.white_king);
  if (b.black_king >= 0) kings |= SquareSet(b.black_king);
  Bitboard attackers = (black_pawn_reach[to] & b.w_pawn) | (white_pawn_reach[to] & b.b_pawn) |
                       (knight_reach[to] & (b.w_knight | b.b_knight)) | (king_reach[to] & kings) |
                       (BishopAttacks(to, occupied) & b.bishops_queens) | (RookAttacks(to, occupied) & b.rooks_queens);

  int gain[kMaxSwaps];
  gain[0] = PieceValueByCode(b.board[to]);
  const int first = b.board[from] < 0 ? -b.board[from] : b.board[from];
  int standing = kLaterValue[first & 7];

  occupied &= ~SquareSet(from);
  if (first != PIECE_KNIGHT && first != PIECE_KING) {
    const int step = line_step[from][to];
    if (step == 7 || step == -7 || step == 9 || step == -9)
      attackers |= BishopAttacks(to, occupied) & b.bishops_queens;
    else if (step != 0)
      attackers |= RookAttacks(to, occupied) & b.rooks_queens;
  }
  attackers &= occupied;

  const Attackers sides[2] = {
      {b.b_pawn, b.b_knight, b.b_bishop, b.b_rook, b.b_queen, b.black_king >= 0 ? SquareSet(b.black_king) : 0},
      {b.w_pawn, b.w_knight, b.w_bishop, b.w_rook, b.w_queen, b.white_king >= 0 ? SquareSet(b.white_king) : 0}};
  int side = !wtm;
  int count = 1;
  while (count < kMaxSwaps) {
    const Attackers& own = sides[side];
    const Bitboard groups[6] = {own.pawns, own.knights, own.bishops, own.rooks, own.queens, own.kings};
    static constexpr int kinds[6] = {PIECE_PAWN, PIECE_KNIGHT, PIECE_BISHOP, PIECE_ROOK, PIECE_QUEEN, PIECE_KING};
    int kind = 0;
    Bitboard group = 0;
    for (int g = 0; g < 6; ++g) {
      group = groups[g] & attackers;
      if (group) {
        kind = kinds[g];
        break;
      }
    }
    if (!group) break;
    const int square = __builtin_ctzll(group);
    occupied &= ~SquareSet(square);
    if (kind == PIECE_PAWN || kind == PIECE_BISHOP || kind == PIECE_QUEEN)
      attackers |= BishopAttacks(to, occupied) & b.bishops_queens;
    if (kind == PIECE_ROOK || kind == PIECE_QUEEN) attackers |= RookAttacks(to, occupied) & b.rooks_queens;
    attackers &= occupied;
    gain[count] = standing - gain[count - 1];
    standing = kLaterValue[kind];
    ++count;
    side = !side;
  }
  for (int n = count - 1; n >= 1; --n)
    if (-gain[n] < gain[n - 1]) gain[n - 1] = -gain[n];
  return gain[0];
}

}  // namespace tolvex
