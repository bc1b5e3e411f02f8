/*
 * Judges endings in two ways: which sides can still win, and how far a lone king has been driven
 * towards mate. FindWinnableSides starts with bit 1 for white and bit 2 for black and only ever
 * clears bits, going from general material rules to particular endings. The helpers above it
 * recognise drawn rook-pawn and rook endings and take the side to move from the global game_wtm,
 * which must be 0 or 1. RateBareKingMate is independent of this and returns a score from white's
 * view.
 */
#include "eval/winnable_sides.h"

#include <cstdlib>

#include "board/lookup_tables.h"
#include "common/game_state.h"
#include "eval/eval_helpers.h"
#include "eval/eval_terms.h"

namespace tolvex {

using eval::Distance;
using eval::Has;

namespace {

// By the weaker king's square, a1 first.
constexpr int kMopupKingSquare[64] = {
    200, 180, 160, 140, 140, 160, 180, 200,
    180, 160, 140, 120, 120, 140, 160, 180,
    160, 140, 120, 100, 100, 120, 140, 160,
    140, 120, 100, 100, 100, 100, 120, 140,
    140, 120, 100, 100, 100, 100, 120, 140,
    160, 140, 120, 100, 100, 120, 140, 160,
    180, 160, 140, 120, 120, 140, 160, 180,
    200, 180, 160, 140, 140, 160, 180, 200,
};

// For bishop and knight: the lone king belongs in a corner of the bishop's colour.
constexpr int kKbnDarkCorner[64] = {
    99, 90, 80, 70, 60, 50, 40, 30,
    90, 80, 70, 60, 50, 40, 30, 40,
    80, 70, 60, 50, 40, 30, 40, 50,
    70, 60, 50, 40, 30, 40, 50, 60,
    60, 50, 40, 30, 40, 50, 60, 70,
    50, 40, 30, 40, 50, 60, 70, 80,
    40, 30, 40, 50, 60, 70, 80, 90,
    30, 40, 50, 60, 70, 80, 90, 99,
};
// The dark table mirrored: h1 and a8 score 99, and the diagonal from a1 to h8 scores 30.
constexpr int kKbnLightCorner[64] = {
    30, 40, 50, 60, 70, 80, 90, 99,
    40, 30, 40, 50, 60, 70, 80, 90,
    50, 40, 30, 40, 50, 60, 70, 80,
    60, 50, 40, 30, 40, 50, 60, 70,
    70, 60, 50, 40, 30, 40, 50, 60,
    80, 70, 60, 50, 40, 30, 40, 50,
    90, 80, 70, 60, 50, 40, 30, 40,
    99, 90, 80, 70, 60, 50, 40, 30,
};

constexpr Bitboard kFileA = 0x0101010101010101ULL;
constexpr Bitboard kFileH = kFileA << 7;

// Rook pawns with at most a minor piece: the lone defender's king reaching the corner draws,
// unless the bishop controls the corner.
bool WhiteRookPawnsDraw(const BoardState& b) {
  if (!b.w_pawn || (b.w_pawn & not_edge_files) || b.white_pieces > 3 || b.w_knight) return false;
  const bool a_pawns = b.w_pawn & kFileA, h_pawns = b.w_pawn & kFileH;
  if (b.white_pieces == 0 && a_pawns && h_pawns) return false;
  if (b.w_bishop) {
    const bool dark = b.w_bishop & dark_squares;
    // The a8 corner is light and h8 is dark, so a light bishop with a-pawns covers the queening
    // corner and no draw is claimed.
    if (!dark && a_pawns) return false;
    if (dark && (b.b_bishop & dark_squares) && a_pawns) return false;
    if (dark && !(b.b_bishop & dark_squares) && h_pawns) return false;
  }
  if (a_pawns && h_pawns) return false;
  const int corner = h_pawns ? H8 : A8;
  // The side to move is credited one step. With black to move and his king 3 from the corner, r is
  // 2, so the draw needs the white king and the foremost pawn both at least 3 away.
  const int r = Distance(b.black_king, corner) - (game_wtm == 0 ? 1 : 0);
  if (r < 2) return true;
  const int pawn = FindHighestSquare(b.w_pawn & (h_pawns ? kFileH : kFileA));
  return r < Distance(b.white_king, corner) - game_wtm && r < Distance(pawn, corner) - game_wtm;
}

// The mirror of WhiteRookPawnsDraw. Here h1 is light and a1 dark, so the bishop tests swap files,
// the foremost pawn is the lowest one, and 1 - game_wtm is black's credit for the move.
bool BlackRookPawnsDraw(const BoardState& b) {
  if (!b.b_pawn || (b.b_pawn & not_edge_files) || b.black_pieces > 3 || b.b_knight) return false;
  const bool a_pawns = b.b_pawn & kFileA, h_pawns = b.b_pawn & kFileH;
  if (b.black_pieces == 0 && a_pawns && h_pawns) return false;
  if (b.b_bishop) {
    const bool dark = b.b_bishop & dark_squares;
    if (!dark && h_pawns) return false;
    if (dark && (b.w_bishop & dark_squares) && h_pawns) return false;
    if (dark && !(b.w_bishop & dark_squares) && a_pawns) return false;
  }
  if (a_pawns && h_pawns) return false;
  const int corner = h_pawns ? H1 : A1;
  const int r = Distance(b.white_king, corner) - game_wtm;
  if (r < 2) return true;
  const int pawn = FindLowestSquare(b.b_pawn & (h_pawns ? kFileH : kFileA));
  return r < Distance(b.black_king, corner) - (1 - game_wtm) && r < Distance(pawn, corner) - (1 - game_wtm);
}

// Rook and pawn against rook: the pawn's side wins only with its king beside or ahead of the
// pawn and the defending king not in front of it.
bool RookPawnEndingDrawn(const BoardState& b) {
  // Relies on the caller having checked that exactly one pawn is on the board; without a white
  // pawn, the black set is searched and must not be empty.
  if (b.w_pawn) {
    const int p = FindLowestSquare(b.w_pawn);
    const bool defender_in_front =
        std::abs(FileOf(b.black_king) - FileOf(p)) <= 1 && RankOf(b.black_king) > RankOf(p);
    const bool escorted = RankOf(b.white_king) >= RankOf(p) && std::abs(FileOf(b.white_king) - FileOf(p)) <= 1;
    // With a white pawn on e5, a black king on d7 stands in front and draws. With that king on b7
    // and the white king on d5, the pawn is escorted and the ending counts as winnable.
    return defender_in_front || !escorted;
  }
  const int p = FindLowestSquare(b.b_pawn);
  const bool defender_in_front = std::abs(FileOf(b.white_king) - FileOf(p)) <= 1 && RankOf(b.white_king) < RankOf(p);
  const bool escorted = RankOf(p) >= RankOf(b.black_king) && std::abs(FileOf(b.black_king) - FileOf(p)) <= 1;
  return defender_in_front || !escorted;
}

}  // namespace

int FindWinnableSides(SmpBlock* block) {
  const BoardState& b = block->board_state;
  const int w = b.white_pieces, bl = b.black_pieces, pw = b.white_pawns, pb = b.black_pawns;
  int d = 3;
  // A pawnless side needs a lead of more than 3, or else more than 3 in pieces and the enemy king
  // off the inner squares. Rook and knight against rook, 8 to 5, thus stays winnable only while
  // the black king is outside them.
  if (pw == 0 && w - bl <= 3 && (Has(inner_squares, b.black_king) || w <= 3)) d &= ~1;
  if (pb == 0 && bl - w <= 3 && (Has(inner_squares, b.white_king) || bl <= 3)) d &= ~2;
  if (d == 0) return 0;

  const int majors = 2 * (b.TotalWhiteQueens - b.TotalBlackQueens) + b.TotalWhiteRooks - b.TotalBlackRooks;
  const int minors = (b.TotalBlackBishops + b.TotalBlackKnights) - (b.TotalWhiteBishops + b.TotalWhiteKnights);
  // A surplus in rooks, a queen counting as two, is matched by the same deficit in minor pieces.
  // Rook against bishop gives 1 and 1, so a side without pawns cannot win; with black ahead both
  // numbers are negative.
  if (majors != 0 && majors == minors) {
    if (pb == 0) d &= ~2;
    if (pw == 0) d &= ~1;
    if (d == 0) return 0;
  }

  // A shortcut for pure pawn endings: none of the rules below would clear a bit here.
  if (w == 0 && bl == 0 && (b.w_pawn & not_edge_files) && (b.b_pawn & not_edge_files)) return d;

  // A bare king cannot win, and neither can a single pawn facing at least one piece.
  if (bl == 0 && (pb == 0 || (pb == 1 && w > 0))) d &= ~2;
  if (w == 0 && (pw == 0 || (pw == 1 && bl > 0))) d &= ~1;

  if (WhiteRookPawnsDraw(b)) d &= ~1;
  if (BlackRookPawnsDraw(b)) d &= ~2;

  // The remaining rules presume that at least one side has no pawns.
  if (pw && pb) return d;

  if (pw == 0 && w == 6 && bl == 3) {
    // Two minors against one keep the win only as two bishops against a knight.
    if (b.w_knight || !b.b_knight) d &= ~1;
  } else if (pb == 0 && bl == 6 && w == 3) {
    if (b.b_knight || !b.w_knight) d &= ~2;
  }

  // Six points without a bishop means two knights, which cannot force mate against a bare king.
  if (pw == 0 && w == 6 && !b.w_bishop && bl == 0 && pb == 0) d &= ~1;
  if (pb == 0 && bl == 6 && !b.b_bishop && w == 0 && pw == 0) d &= ~2;

  if (pw + pb == 1 && w == 5 && bl == 5 && RookPawnEndingDrawn(b)) d &= pw ? ~1 : ~2;
  return d;
}

int RateBareKingMate(SmpBlock* block) {
  const BoardState& b = block->board_state;
  if (b.black_pieces == 0 && b.white_pieces == 6 && b.w_bishop && b.w_knight)
    return (b.w_bishop & dark_squares) ? kKbnDarkCorner[b.black_king] : kKbnLightCorner[b.black_king];
  if (b.white_pieces == 0 && b.black_pieces == 6 && b.b_bishop && b.b_knight)
    return -((b.b_bishop & dark_squares) ? kKbnDarkCorner[b.white_king] : kKbnLightCorner[b.white_king]);
  const int distance = Distance(b.white_king, b.black_king);
  // Kings 3 apart leave the table value unchanged. With the black king on a1 and the kings 5
  // apart, white gets 200 - 2 * king_king_tropism, so the stronger side gains by bringing its king
  // closer.
  if (b.material_evaluation > 0) return kMopupKingSquare[b.black_king] - (distance - 3) * king_king_tropism;
  if (b.material_evaluation < 0) return -kMopupKingSquare[b.white_king] + (distance - 3) * king_king_tropism;
  return 0;
}

}  // namespace tolvex
