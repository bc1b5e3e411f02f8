/*
 * Answers from a block's current board whether a square is attacked, a king is in check, a man is
 * pinned or a move can be played. SquareAttackedBy is the base of the check and castling tests;
 * the pin tests follow the slider lines to the king instead. TestMovePseudoLegal compares a move
 * with the board without playing it and, castling aside, ignores the safety of the mover's king.
 * ConfirmMoveLegal does play moves out and takes them back on the same block, so nothing else may
 * use that block meanwhile. Castling rights and the en passant square come from the status of the
 * given ply.
 */
#include "board/attacks.h"

#include "board/lookup_tables.h"
#include "board/make_move.h"
#include "board/move_generation.h"

namespace tolvex {

namespace {

bool CastlingAllowed(const SmpBlock* block, int wtm, int ply, int to) {
  const BoardState& b = block->board_state;
  const PlyStatus& status = block->ply_status[ply];
  const int castling = wtm ? status.white_castling : status.black_castling;
  // Besides "no rights" this turns away negative values, whose set bits would pass the mask tests
  // below: -1 has every bit set.
  if (castling <= 0) return false;
  const int e = wtm ? E1 : E8;
  const Bitboard occupied = b.white_occupied | b.black_occupied;
  const int enemy = !wtm;
  // The path must be empty and the king may not stand on, cross or reach an attacked square: E1,
  // F1 and G1 for White. The rook is not looked up, so the rights bits must already be cleared
  // once it has moved or been captured.
  if (to == e + 2) {
    return (castling & CASTLE_KING_SIDE) && !(occupied & (wtm ? white_short_castle_path : black_short_castle_path)) &&
           !SquareAttackedBy(b, e, enemy) && !SquareAttackedBy(b, e + 1, enemy) &&
           !SquareAttackedBy(b, e + 2, enemy);
  }
  // The attack tests cover the king's own path, E1, D1 and C1 for White. An attack on B1 does not
  // matter, because the king never crosses it.
  if (to == e - 2) {
    return (castling & CASTLE_QUEEN_SIDE) && !(occupied & (wtm ? white_long_castle_path : black_long_castle_path)) &&
           !SquareAttackedBy(b, e, enemy) && !SquareAttackedBy(b, e - 1, enemy) &&
           !SquareAttackedBy(b, e - 2, enemy);
  }
  return false;
}

}  // namespace

int SquareAttackedBy(const BoardState& b, int square, int by_white) {
  // A king square of -1 ends here, so a side without a king counts as not in check.
  if (square < 0 || square > 63) return 0;
  const Bitboard attackers = by_white ? b.white_occupied : b.black_occupied;
  // Looks backwards from the target: a white pawn attacks the square exactly when a black pawn
  // standing there would attack the white pawn. For E5, black_pawn_reach holds D4 and F4.
  if (by_white ? (black_pawn_reach[square] & b.w_pawn) : (white_pawn_reach[square] & b.b_pawn)) return 1;
  if (knight_reach[square] & (by_white ? b.w_knight : b.b_knight)) return 1;
  const Bitboard occupied = b.white_occupied | b.black_occupied;
  const Bitboard diagonal = b.bishops_queens & attackers, straight = b.rooks_queens & attackers;
  // The line masks ignore blockers and are a cheap first filter. The attack lookup, which respects
  // blockers, is done only if an enemy slider stands on one of the lines at all.
  if ((diagonal_lines[square] & diagonal) && (BishopAttacks(square, occupied) & diagonal)) return 1;
  if ((straight_lines[square] & straight) && (RookAttacks(square, occupied) & straight)) return 1;
  const int king = by_white ? b.white_king : b.black_king;
  return king >= 0 && (king_reach[square] & SquareSet(king)) ? 1 : 0;
}

int TestSquareUnderAttack(const SmpBlock* block, int square, int by_white) {
  return SquareAttackedBy(block->board_state, square, by_white);
}

int SideInCheck(const SmpBlock* block, int wtm) {
  const BoardState& b = block->board_state;
  return SquareAttackedBy(b, wtm ? b.white_king : b.black_king, !wtm);
}

// Returns the men whose moves could leave their own king attacked, so a move by a man outside the
// set needs no check test afterwards. When the king is missing or already in check the answer is
// every man, since then any move has to be tested.
Bitboard MenThatMayExposeKing(const SmpBlock* block, int ply, int white) {
  const BoardState& b = block->board_state;
  const int king = white ? b.white_king : b.black_king;
  constexpr Bitboard kEveryMan = ~Bitboard{0};
  if (king < 0) return kEveryMan;
  const Bitboard own = white ? b.white_occupied : b.black_occupied;
  const Bitboard enemy = white ? b.black_occupied : b.white_occupied;
  const int enemy_king = white ? b.black_king : b.white_king;
  const Bitboard near_checkers =
      (white ? white_pawn_reach[king] & b.b_pawn : black_pawn_reach[king] & b.w_pawn) |
      (knight_reach[king] & (white ? b.b_knight : b.w_knight)) |
      (enemy_king >= 0 ? king_reach[king] & SquareSet(enemy_king) : 0);
  if (near_checkers) return kEveryMan;
  // The enemy sliders on the king's lines: with nothing between, one gives check; with one own
  // man between, that man is pinned.
  const Bitboard occupied = own | enemy;
  // The king is in the set from the start, because its own moves change the square to be tested.
  Bitboard exposing = SquareSet(king);
  Bitboard sliders = ((straight_lines[king] & b.rooks_queens) | (diagonal_lines[king] & b.bishops_queens)) & enemy;
  while (sliders) {
    const Bitboard between = squares_between[__builtin_ctzll(sliders)][king] & occupied;
    sliders &= sliders - 1;
    if (!between) return kEveryMan;
    // Clearing the lowest bit leaves zero when exactly one man stands between. With the king on
    // E1, an own knight on E3 and an enemy rook on E8, the knight is added; a second man on E5
    // shields the king and nothing is added. A lone enemy man is no pin.
    if (!(between & (between - 1)) && (between & own)) exposing |= between;
  }
  const int ep = block->ply_status[ply].enpassant_square;
  // An en passant capture takes two men off the same rank at once, which the scan above does not
  // see because it finds two men between. So every pawn able to capture that way is added. Zero
  // means no en passant square.
  if (ep) exposing |= white ? black_pawn_reach[ep] & b.w_pawn : white_pawn_reach[ep] & b.b_pawn;
  return exposing;
}

// Works outward from the man, not from the king. The attack set along the line ends at the first
// man in each direction, so if it holds both the king and a matching enemy slider, they stand on
// opposite sides and the man is pinned.
int TestPinAgainstKing(const SmpBlock* block, int square, int white) {
  const BoardState& b = block->board_state;
  const int king = white ? b.white_king : b.black_king;
  if (king < 0) return 0;
  const int step = line_step[square][king];
  const Bitboard enemy = white ? b.black_occupied : b.white_occupied;
  const Bitboard occupied = b.white_occupied | b.black_occupied;
  Bitboard line, attacks, pinners;
  if (step == 1 || step == -1 || step == 8 || step == -8) {
    line = (step == 1 || step == -1) ? rank_squares[RankOf(square)] : file_squares[FileOf(square)];
    attacks = RookAttacks(square, occupied) & line;
    pinners = b.rooks_queens & enemy;
  } else if (step == 7 || step == -7) {
    line = ray_north_west[square] | ray_south_east[square];
    attacks = BishopAttacks(square, occupied) & line;
    pinners = b.bishops_queens & enemy;
  } else if (step == 9 || step == -9) {
    line = ray_north_east[square] | ray_south_west[square];
    attacks = BishopAttacks(square, occupied) & line;
    pinners = b.bishops_queens & enemy;
  } else {
    return 0;
  }
  if (!(attacks & SquareSet(king))) return 0;
  return (attacks & pinners) ? 1 : 0;
}

int TestMovePseudoLegal(const SmpBlock* block, int wtm, MoveWord move, int ply) {
  const BoardState& b = block->board_state;
  const int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move), captured = MoveCaptured(move);
  const int sign = wtm ? 1 : -1;
  // The board stores white men as positive and black men as negative codes, so the sign check also
  // refuses a move of the other side's man.
  if (piece == PIECE_NONE || b.board[from] != sign * piece) return 0;
  switch (piece) {
    case PIECE_PAWN: {
      const int step = to - from;
      if (step == 8 || step == -8) {
        if (step != (wtm ? 8 : -8)) return 0;
        return b.board[to] == 0 && captured == 0 ? 1 : 0;
      }
      if (step == 16 || step == -16) {
        if (step != (wtm ? 16 : -16)) return 0;
        // The square passed over must be empty too: from 12 to 28 it is 12 + 8 = 20.
        return b.board[to] == 0 && b.board[from + step / 2] == 0 && captured == 0 ? 1 : 0;
      }
      if (captured == 0) return 0;
      // With the target empty and an enemy pawn just behind it, the capture can only be en
      // passant, and the target must equal the square stored for this ply. For White capturing to
      // 43 the pawn stands on 35. Other pawn captures go on to the general test at the end.
      const int behind = wtm ? to - 8 : to + 8;
      if (b.board[to] == 0 && behind >= 0 && behind < 64 && b.board[behind] == -sign * PIECE_PAWN)
        return to == block->ply_status[ply].enpassant_square ? 1 : 0;
      break;
    }
    case PIECE_KING:
      if (to - from == 2 || from - to == 2) return CastlingAllowed(block, wtm, ply, to) ? 1 : 0;
      break;
    case PIECE_BISHOP:
    case PIECE_ROOK:
    case PIECE_QUEEN:
      // Only blockers are tested here, not whether the piece can move along that line, so the move
      // word must be one that was generated for such a piece.
      if (squares_between[from][to] & (b.white_occupied | b.black_occupied)) return 0;
      break;
    default:
      break;
  }
  if (captured == PIECE_KING) return 0;
  // The captured code has to match what stands on the target. For a quiet move it is 0, so the
  // square must be empty; an own man there has the wrong sign and fails.
  return b.board[to] == -sign * captured ? 1 : 0;
}

int ConfirmMoveLegal(SmpBlock* block, int wtm, int ply, MoveWord move) {
  if (move == 0 || MoveCaptured(move) == PIECE_KING) return 0;
  // Slot 65 serves as a scratch copy, so that trying moves does not overwrite the statuses of the
  // current line. ApplyMove writes to the slot after it as well.
  block->ply_status[65] = block->ply_status[ply];
  MoveWord moves[MAX_MOVES_PER_POSITION];
  MoveWord* end = ListAllMoves(block, 65, wtm, moves);
  for (MoveWord* m = moves; m < end; ++m) {
    ApplyMove(block, *m, 65, wtm);
    const bool legal = !SideInCheck(block, wtm);
    RetractMove(block, *m, 65, wtm);
    // The whole word has to match a generated move, so a word with the right squares but another
    // captured piece is refused. The move is taken back before the return, which leaves the board
    // as it was.
    if (legal && *m == move) return 1;
  }
  return 0;
}

}  // namespace tolvex
