#include "board/move_generation.h"

#include "board/attacks.h"
#include "board/bitboards.h"
#include "board/lookup_tables.h"

namespace tolvex {

namespace {

constexpr Bitboard kRank1 = 0xFFULL, kRank2 = 0xFF00ULL, kRank7 = 0x00FF000000000000ULL,
                   kRank8 = 0xFF00000000000000ULL;
constexpr Bitboard kFileA = 0x0101010101010101ULL, kFileH = 0x8080808080808080ULL;

// White takes squares from the highest down, black from the lowest up.
template <int W>
inline int NextSquare(Bitboard set) {
  return W ? 63 - __builtin_clzll(set) : __builtin_ctzll(set);
}

template <int W>
inline Bitboard WithoutSquare(Bitboard set, int square) {
  return W ? set & ~SquareSet(square) : set & (set - 1);
}

template <int W>
struct Sides {
  static Bitboard Own(const BoardState& b) { return W ? b.white_occupied : b.black_occupied; }
  static Bitboard Enemy(const BoardState& b) { return W ? b.black_occupied : b.white_occupied; }
  static Bitboard Knights(const BoardState& b) { return W ? b.w_knight : b.b_knight; }
  static Bitboard Bishops(const BoardState& b) { return W ? b.w_bishop : b.b_bishop; }
  static Bitboard Rooks(const BoardState& b) { return W ? b.w_rook : b.b_rook; }
  static Bitboard Queens(const BoardState& b) { return W ? b.w_queen : b.b_queen; }
  static Bitboard Pawns(const BoardState& b) { return W ? b.w_pawn : b.b_pawn; }
  static int King(const BoardState& b) { return W ? b.white_king : b.black_king; }
  static Bitboard Forward(Bitboard set, int ranks) { return W ? set << (8 * ranks) : set >> (8 * ranks); }
  static constexpr int kPush = W ? 8 : -8;
  static constexpr int kCaptureA = W ? 7 : -9;  // towards the a-file
  static constexpr int kCaptureH = W ? 9 : -7;  // towards the h-file
  static constexpr Bitboard kSeventh = W ? kRank7 : kRank2;
  static constexpr Bitboard kSecond = W ? kRank2 : kRank7;
  static constexpr Bitboard kLast = W ? kRank8 : kRank1;
  static Bitboard CaptureA(Bitboard pawns) { return W ? (pawns & ~kFileA) << 7 : (pawns & ~kFileA) >> 9; }
  static Bitboard CaptureH(Bitboard pawns) { return W ? (pawns & ~kFileH) << 9 : (pawns & ~kFileH) >> 7; }
};

inline int CapturedCode(const BoardState& b, int to) {
  const int code = b.board[to];
  return code < 0 ? -code : code;
}

// Quiet targets are empty squares: their captured field is known to be 0.
template <int W, bool Quiet = false>
inline MoveWord* EmitTargets(const BoardState& b, int from, int piece, Bitboard targets, MoveWord* list) {
  const MoveWord base = ComposeMove(from, 0, piece);
  while (targets) {
    const int to = NextSquare<W>(targets);
    targets = WithoutSquare<W>(targets, to);
    *list++ = base | (static_cast<MoveWord>(to) << 6) |
              (Quiet ? 0 : static_cast<MoveWord>(CapturedCode(b, to)) << 15);
  }
  return list;
}

template <int W>
inline Bitboard Reach(int piece, int from, Bitboard occupied) {
  switch (piece) {
    case PIECE_KNIGHT: return knight_reach[from];
    case PIECE_BISHOP: return BishopAttacks(from, occupied);
    case PIECE_ROOK: return RookAttacks(from, occupied);
    case PIECE_QUEEN: return QueenAttacks(from, occupied);
    default: return king_reach[from];
  }
}

// Every man of one kind onto the squares of mask, pieces and targets in scanning order.
template <int W, int Piece, bool Quiet>
inline MoveWord* EmitPieceMoves(const BoardState& b, Bitboard men, Bitboard mask, MoveWord* list) {
  const Bitboard occupied = b.white_occupied | b.black_occupied;
  while (men) {
    const int from = NextSquare<W>(men);
    men = WithoutSquare<W>(men, from);
    list = EmitTargets<W, Quiet>(b, from, Piece, Reach<W>(Piece, from, occupied) & mask, list);
  }
  return list;
}

// Pawn moves whose targets come from a set-wise shift; from = to - step. The last rank's
// squares come first in either scanning order, so the promotions are written first.
template <int W, bool Push>
inline MoveWord* EmitPawnTargets(const BoardState& b, Bitboard targets, int step, const int* promotions,
                                 int promotion_count, int captured_default, MoveWord* list) {
  auto captured_on = [&](int to) {
    if (Push) return 0;
    const int captured = CapturedCode(b, to);
    return captured == 0 ? captured_default : captured;
  };
  for (Bitboard promoting = targets & Sides<W>::kLast; promoting;) {
    const int to = NextSquare<W>(promoting);
    promoting = WithoutSquare<W>(promoting, to);
    const int captured = captured_on(to);
    for (int i = 0; i < promotion_count; ++i)
      *list++ = ComposeMove(to - step, to, PIECE_PAWN, captured, promotions[i]);
  }
  for (Bitboard plain = targets & ~Sides<W>::kLast; plain;) {
    const int to = NextSquare<W>(plain);
    plain = WithoutSquare<W>(plain, to);
    *list++ = ComposeMove(to - step, to, PIECE_PAWN, captured_on(to));
  }
  return list;
}

template <int W>
inline MoveWord* EmitPawnPushes(const BoardState& b, Bitboard targets, int step, const int* promotions,
                                int promotion_count, MoveWord* list) {
  return EmitPawnTargets<W, true>(b, targets, step, promotions, promotion_count, 0, list);
}

template <int W>
inline MoveWord* EmitPawnCaptures(const BoardState& b, Bitboard targets, int step, const int* promotions,
                                  int promotion_count, int captured_default, MoveWord* list) {
  return EmitPawnTargets<W, false>(b, targets, step, promotions, promotion_count, captured_default, list);
}

constexpr int kQueenOnly[1] = {PIECE_QUEEN};
constexpr int kUnderPromotions[3] = {PIECE_ROOK, PIECE_BISHOP, PIECE_KNIGHT};
constexpr int kAllPromotions[4] = {PIECE_QUEEN, PIECE_ROOK, PIECE_BISHOP, PIECE_KNIGHT};

template <int W>
MoveWord* Captures(SmpBlock* block, int ply, MoveWord* list) {
  using S = Sides<W>;
  const BoardState& b = block->board_state;
  const Bitboard enemy = S::Enemy(b);
  const Bitboard empty = ~(b.white_occupied | b.black_occupied);
  list = EmitPieceMoves<W, PIECE_KNIGHT, false>(b, S::Knights(b), enemy, list);
  list = EmitPieceMoves<W, PIECE_BISHOP, false>(b, S::Bishops(b), enemy, list);
  list = EmitPieceMoves<W, PIECE_ROOK, false>(b, S::Rooks(b), enemy, list);
  list = EmitPieceMoves<W, PIECE_QUEEN, false>(b, S::Queens(b), enemy, list);
  const int king = S::King(b);
  if (king >= 0) list = EmitTargets<W>(b, king, PIECE_KING, king_reach[king] & enemy, list);
  const Bitboard pawns = S::Pawns(b);
  list = EmitPawnPushes<W>(b, S::Forward(pawns & S::kSeventh, 1) & empty, S::kPush, kQueenOnly, 1, list);
  const int ep = block->ply_status[ply].enpassant_square;
  const Bitboard prey = enemy | (ep ? SquareSet(ep) : 0);
  list = EmitPawnCaptures<W>(b, S::CaptureA(pawns) & prey, S::kCaptureA, kQueenOnly, 1, PIECE_PAWN, list);
  list = EmitPawnCaptures<W>(b, S::CaptureH(pawns) & prey, S::kCaptureH, kQueenOnly, 1, PIECE_PAWN, list);
  return list;
}

template <int W>
MoveWord* CastlingMoves(const SmpBlock* block, int ply, MoveWord* list) {
  const BoardState& b = block->board_state;
  const int castling = W ? block->ply_status[ply].white_castling : block->ply_status[ply].black_castling;
  if (castling <= 0) return list;
  const Bitboard occupied = b.white_occupied | b.black_occupied;
  const int e = W ? E1 : E8;
  const int enemy = !W;
  if ((castling & CASTLE_KING_SIDE) && !(occupied & (W ? white_short_castle_path : black_short_castle_path)) &&
      !SquareAttackedBy(b, e, enemy) && !SquareAttackedBy(b, e + 1, enemy) && !SquareAttackedBy(b, e + 2, enemy))
    *list++ = ComposeMove(e, e + 2, PIECE_KING);
  if ((castling & CASTLE_QUEEN_SIDE) && !(occupied & (W ? white_long_castle_path : black_long_castle_path)) &&
      !SquareAttackedBy(b, e, enemy) && !SquareAttackedBy(b, e - 1, enemy) && !SquareAttackedBy(b, e - 2, enemy))
    *list++ = ComposeMove(e, e - 2, PIECE_KING);
  return list;
}

template <int W>
MoveWord* Quiets(SmpBlock* block, int ply, MoveWord* list) {
  using S = Sides<W>;
  const BoardState& b = block->board_state;
  const Bitboard empty = ~(b.white_occupied | b.black_occupied);
  list = CastlingMoves<W>(block, ply, list);
  list = EmitPieceMoves<W, PIECE_KNIGHT, true>(b, S::Knights(b), empty, list);
  list = EmitPieceMoves<W, PIECE_BISHOP, true>(b, S::Bishops(b), empty, list);
  list = EmitPieceMoves<W, PIECE_ROOK, true>(b, S::Rooks(b), empty, list);
  list = EmitPieceMoves<W, PIECE_QUEEN, true>(b, S::Queens(b), empty, list);
  const int king = S::King(b);
  if (king >= 0) list = EmitTargets<W, true>(b, king, PIECE_KING, king_reach[king] & empty, list);
  const Bitboard pawns = S::Pawns(b);
  const Bitboard double_pushes = S::Forward(S::Forward(pawns & S::kSecond, 1) & empty, 1) & empty;
  list = EmitPawnPushes<W>(b, double_pushes, 2 * S::kPush, nullptr, 0, list);
  list = EmitPawnPushes<W>(b, S::Forward(pawns, 1) & empty, S::kPush, kUnderPromotions, 3, list);
  const Bitboard last_rank_enemy = S::Enemy(b) & S::kLast;
  list = EmitPawnCaptures<W>(b, S::CaptureA(pawns) & last_rank_enemy, S::kCaptureA, kUnderPromotions, 3, 0, list);
  list = EmitPawnCaptures<W>(b, S::CaptureH(pawns) & last_rank_enemy, S::kCaptureH, kUnderPromotions, 3, 0, list);
  return list;
}

// Men of one kind that are not pinned, onto the target squares.
template <int W, int Piece>
inline MoveWord* EmitUnpinnedMoves(const SmpBlock* block, Bitboard men, Bitboard targets, MoveWord* list) {
  const BoardState& b = block->board_state;
  const Bitboard occupied = b.white_occupied | b.black_occupied;
  while (men) {
    const int from = NextSquare<W>(men);
    men = WithoutSquare<W>(men, from);
    const Bitboard reach = Reach<W>(Piece, from, occupied) & targets;
    if (reach && !TestPinAgainstKing(block, from, W)) list = EmitTargets<W>(b, from, Piece, reach, list);
  }
  return list;
}

template <int W>
inline Bitboard UnpinnedPawns(const SmpBlock* block, Bitboard pawns) {
  Bitboard free = 0;
  while (pawns) {
    const int from = __builtin_ctzll(pawns);
    pawns &= pawns - 1;
    if (!TestPinAgainstKing(block, from, W)) free |= SquareSet(from);
  }
  return free;
}

template <int W>
MoveWord* Evasions(SmpBlock* block, int ply, MoveWord* list) {
  using S = Sides<W>;
  const BoardState& b = block->board_state;
  const int enemy = !W;
  const int king = S::King(b);
  if (king < 0) return list;
  const Bitboard occupied = b.white_occupied | b.black_occupied;
  const Bitboard enemy_men = S::Enemy(b);
  const Bitboard checkers =
      ((W ? white_pawn_reach[king] & b.b_pawn : black_pawn_reach[king] & b.w_pawn) |
       (knight_reach[king] & (W ? b.b_knight : b.w_knight)) |
       (BishopAttacks(king, occupied) & b.bishops_queens & enemy_men) |
       (RookAttacks(king, occupied) & b.rooks_queens & enemy_men));

  // Squares behind the king on a checking slider's line stay attacked once the king steps there.
  Bitboard beyond = 0;
  for (Bitboard sliders = checkers & (b.bishops_queens | b.rooks_queens); sliders; sliders &= sliders - 1) {
    const int checker = __builtin_ctzll(sliders);
    const int behind = king + line_step[checker][king];
    if (behind >= 0 && behind < 64 && (king_reach[king] & SquareSet(behind))) beyond |= SquareSet(behind);
  }
  Bitboard king_targets = king_reach[king] & ~S::Own(b) & ~beyond;
  while (king_targets) {
    const int to = NextSquare<W>(king_targets);
    king_targets = WithoutSquare<W>(king_targets, to);
    if (!SquareAttackedBy(b, to, enemy)) *list++ = ComposeMove(king, to, PIECE_KING, CapturedCode(b, to));
  }
  if (CountSetSquares(checkers) != 1) return list;

  const int checker = __builtin_ctzll(checkers);
  const int checker_kind = CapturedCode(b, checker);
  const bool slider = checker_kind == PIECE_BISHOP || checker_kind == PIECE_ROOK || checker_kind == PIECE_QUEEN;
  const Bitboard blocks = slider ? squares_between[checker][king] : 0;
  const Bitboard targets = SquareSet(checker) | blocks;
  list = EmitUnpinnedMoves<W, PIECE_KNIGHT>(block, S::Knights(b), targets, list);
  list = EmitUnpinnedMoves<W, PIECE_BISHOP>(block, S::Bishops(b), targets, list);
  list = EmitUnpinnedMoves<W, PIECE_ROOK>(block, S::Rooks(b), targets, list);
  list = EmitUnpinnedMoves<W, PIECE_QUEEN>(block, S::Queens(b), targets, list);

  const Bitboard pawns = UnpinnedPawns<W>(block, S::Pawns(b));
  const Bitboard empty = ~occupied;
  const Bitboard double_pushes = S::Forward(S::Forward(pawns & S::kSecond, 1) & empty, 1) & blocks;
  list = EmitPawnPushes<W>(b, double_pushes, 2 * S::kPush, nullptr, 0, list);
  list = EmitPawnPushes<W>(b, S::Forward(pawns, 1) & blocks, S::kPush, kAllPromotions, 4, list);
  Bitboard prey = SquareSet(checker);
  const int ep = block->ply_status[ply].enpassant_square;
  if (ep && checker == (W ? ep - 8 : ep + 8)) prey |= SquareSet(ep);
  list = EmitPawnCaptures<W>(b, S::CaptureA(pawns) & prey, S::kCaptureA, kAllPromotions, 4, PIECE_PAWN, list);
  list = EmitPawnCaptures<W>(b, S::CaptureH(pawns) & prey, S::kCaptureH, kAllPromotions, 4, PIECE_PAWN, list);
  return list;
}

}  // namespace

MoveWord* ListCaptureMoves(SmpBlock* block, int ply, int wtm, MoveWord* list) {
  return wtm ? Captures<1>(block, ply, list) : Captures<0>(block, ply, list);
}

MoveWord* ListQuietMoves(SmpBlock* block, int ply, int wtm, MoveWord* list) {
  return wtm ? Quiets<1>(block, ply, list) : Quiets<0>(block, ply, list);
}

MoveWord* ListEscapesFromCheck(SmpBlock* block, int ply, int wtm, MoveWord* list) {
  return wtm ? Evasions<1>(block, ply, list) : Evasions<0>(block, ply, list);
}

MoveWord* ListAllMoves(SmpBlock* block, int ply, int wtm, MoveWord* list) {
  return ListQuietMoves(block, ply, wtm, ListCaptureMoves(block, ply, wtm, list));
}

}  // namespace tolvex
