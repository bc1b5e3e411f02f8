// The move generators as templates that hand each move to a sink, in the lists' fixed order or man by man.
#pragma once

#include "board/attacks.h"
#include "board/lookup_tables.h"
#include "board/make_move.h"
#include "common/smp_block.h"

namespace tolvex {

// A sink has `template <int Piece, int Shape> void Take(MoveWord move)`, Shape being what the
// generator knows of the move (MoveShape); this one writes a list.
struct MoveListSink {
  MoveWord* list;
  template <int Piece, int Shape>
  [[gnu::always_inline]] void Take(MoveWord move) { *list++ = move; }
};

namespace move_walk {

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
template <int W, int Piece, bool Quiet, typename Sink>
[[gnu::always_inline]] inline void EmitTargets(const BoardState& b, int from, Bitboard targets, Sink& sink) {
  const MoveWord base = ComposeMove(from, 0, Piece);
  while (targets) {
    const int to = NextSquare<W>(targets);
    targets = WithoutSquare<W>(targets, to);
    const MoveWord move =
        base | (static_cast<MoveWord>(to) << 6) | (Quiet ? 0 : static_cast<MoveWord>(CapturedCode(b, to)) << 15);
    sink.template Take<Piece, Quiet ? kPlainQuiet : kNoPromotion>(move);
  }
}

template <int Piece>
[[gnu::always_inline]] inline Bitboard Reach(int from, Bitboard occupied) {
  switch (Piece) {
    case PIECE_KNIGHT: return knight_reach[from];
    case PIECE_BISHOP: return BishopAttacks(from, occupied);
    case PIECE_ROOK: return RookAttacks(from, occupied);
    case PIECE_QUEEN: return BishopAttacks(from, occupied) | RookAttacks(from, occupied);
    default: return king_reach[from];
  }
}

// Every man of one kind onto the squares of mask, pieces and targets in scanning order.
template <int W, int Piece, bool Quiet, typename Sink>
inline void EmitPieceMoves(const BoardState& b, Bitboard men, Bitboard mask, Sink& sink) {
  const Bitboard occupied = b.white_occupied | b.black_occupied;
  while (men) {
    const int from = NextSquare<W>(men);
    men = WithoutSquare<W>(men, from);
    EmitTargets<W, Piece, Quiet>(b, from, Reach<Piece>(from, occupied) & mask, sink);
  }
}

// Pawn moves whose targets come from a set-wise shift; from = to - Step. The last rank's
// squares come first in either scanning order, so the promotions are handed on first.
template <int W, bool Push, int Step, typename Sink>
inline void EmitPawnTargets(const BoardState& b, Bitboard targets, const int* promotions, int promotion_count,
                            int captured_default, Sink& sink) {
  constexpr bool kDouble = Step == 16 || Step == -16;
  constexpr int kShape = (Push ? kNoCapture : kAnyMove) | (kDouble ? kDoubleStep : kNoDoubleStep);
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
      sink.template Take<PIECE_PAWN, kShape>(ComposeMove(to - Step, to, PIECE_PAWN, captured, promotions[i]));
  }
  for (Bitboard plain = targets & ~Sides<W>::kLast; plain;) {
    const int to = NextSquare<W>(plain);
    plain = WithoutSquare<W>(plain, to);
    sink.template Take<PIECE_PAWN, kShape | kNoPromotion>(ComposeMove(to - Step, to, PIECE_PAWN, captured_on(to)));
  }
}

template <int W, int Step, typename Sink>
inline void EmitPawnPushes(const BoardState& b, Bitboard targets, const int* promotions, int promotion_count,
                           Sink& sink) {
  EmitPawnTargets<W, true, Step>(b, targets, promotions, promotion_count, 0, sink);
}

template <int W, int Step, typename Sink>
inline void EmitPawnCaptures(const BoardState& b, Bitboard targets, const int* promotions, int promotion_count,
                             int captured_default, Sink& sink) {
  EmitPawnTargets<W, false, Step>(b, targets, promotions, promotion_count, captured_default, sink);
}

inline constexpr int kQueenOnly[1] = {PIECE_QUEEN};
inline constexpr int kUnderPromotions[3] = {PIECE_ROOK, PIECE_BISHOP, PIECE_KNIGHT};
inline constexpr int kAllPromotions[4] = {PIECE_QUEEN, PIECE_ROOK, PIECE_BISHOP, PIECE_KNIGHT};

template <int W, typename Sink>
inline void CastlingMoves(const SmpBlock* block, int ply, Sink& sink) {
  const BoardState& b = block->board_state;
  const int castling = W ? block->ply_status[ply].white_castling : block->ply_status[ply].black_castling;
  if (castling <= 0) return;
  const Bitboard occupied = b.white_occupied | b.black_occupied;
  const int e = W ? E1 : E8;
  const int enemy = !W;
  if ((castling & CASTLE_KING_SIDE) && !(occupied & (W ? white_short_castle_path : black_short_castle_path)) &&
      !SquareAttackedBy(b, e, enemy) && !SquareAttackedBy(b, e + 1, enemy) && !SquareAttackedBy(b, e + 2, enemy))
    sink.template Take<PIECE_KING, kPlainQuiet>(ComposeMove(e, e + 2, PIECE_KING));
  if ((castling & CASTLE_QUEEN_SIDE) && !(occupied & (W ? white_long_castle_path : black_long_castle_path)) &&
      !SquareAttackedBy(b, e, enemy) && !SquareAttackedBy(b, e - 1, enemy) && !SquareAttackedBy(b, e - 2, enemy))
    sink.template Take<PIECE_KING, kPlainQuiet>(ComposeMove(e, e - 2, PIECE_KING));
}

// Knights, bishops, rooks, queens and then the king onto the squares of mask, in that order.
template <int W, bool Quiet, typename Sink>
[[gnu::always_inline]] inline void EmitOfficerMoves(const BoardState& b, Bitboard mask, Sink& sink) {
  using S = Sides<W>;
  EmitPieceMoves<W, PIECE_KNIGHT, Quiet>(b, S::Knights(b), mask, sink);
  EmitPieceMoves<W, PIECE_BISHOP, Quiet>(b, S::Bishops(b), mask, sink);
  EmitPieceMoves<W, PIECE_ROOK, Quiet>(b, S::Rooks(b), mask, sink);
  EmitPieceMoves<W, PIECE_QUEEN, Quiet>(b, S::Queens(b), mask, sink);
  const int king = S::King(b);
  if (king >= 0) EmitTargets<W, PIECE_KING, Quiet>(b, king, king_reach[king] & mask, sink);
}

// Each man of one kind onto its captures and then its quiet moves, its reach found once.
template <int W, int Piece, typename Sink>
inline void EmitEveryPieceMove(const BoardState& b, Bitboard men, Sink& sink) {
  const Bitboard occupied = b.white_occupied | b.black_occupied;
  const Bitboard enemy = Sides<W>::Enemy(b);
  while (men) {
    const int from = NextSquare<W>(men);
    men = WithoutSquare<W>(men, from);
    const Bitboard reach = Reach<Piece>(from, occupied);
    EmitTargets<W, Piece, false>(b, from, reach & enemy, sink);
    EmitTargets<W, Piece, true>(b, from, reach & ~occupied, sink);
  }
}

}  // namespace move_walk

// The captures of side W at ply, in the order ListCaptureMoves writes them. A sink that
// changes the position must have restored it before Take returns.
template <int W, typename Sink>
[[gnu::always_inline]] inline void WalkCaptureMoves(const SmpBlock* block, int ply, Sink& sink) {
  using namespace move_walk;
  using S = Sides<W>;
  const BoardState& b = block->board_state;
  const Bitboard enemy = S::Enemy(b);
  const Bitboard empty = ~(b.white_occupied | b.black_occupied);
  EmitOfficerMoves<W, false>(b, enemy, sink);
  const Bitboard pawns = S::Pawns(b);
  EmitPawnPushes<W, S::kPush>(b, S::Forward(pawns & S::kSeventh, 1) & empty, kQueenOnly, 1, sink);
  const int ep = block->ply_status[ply].enpassant_square;
  const Bitboard prey = enemy | (ep ? SquareSet(ep) : 0);
  EmitPawnCaptures<W, S::kCaptureA>(b, S::CaptureA(pawns) & prey, kQueenOnly, 1, PIECE_PAWN, sink);
  EmitPawnCaptures<W, S::kCaptureH>(b, S::CaptureH(pawns) & prey, kQueenOnly, 1, PIECE_PAWN, sink);
}

// The quiet moves of side W at ply, in the order ListQuietMoves writes them.
template <int W, typename Sink>
[[gnu::always_inline]] inline void WalkQuietMoves(const SmpBlock* block, int ply, Sink& sink) {
  using namespace move_walk;
  using S = Sides<W>;
  const BoardState& b = block->board_state;
  const Bitboard empty = ~(b.white_occupied | b.black_occupied);
  CastlingMoves<W>(block, ply, sink);
  EmitOfficerMoves<W, true>(b, empty, sink);
  const Bitboard pawns = S::Pawns(b);
  const Bitboard double_pushes = S::Forward(S::Forward(pawns & S::kSecond, 1) & empty, 1) & empty;
  EmitPawnPushes<W, 2 * S::kPush>(b, double_pushes, nullptr, 0, sink);
  EmitPawnPushes<W, S::kPush>(b, S::Forward(pawns, 1) & empty, kUnderPromotions, 3, sink);
  const Bitboard last_rank_enemy = S::Enemy(b) & S::kLast;
  EmitPawnCaptures<W, S::kCaptureA>(b, S::CaptureA(pawns) & last_rank_enemy, kUnderPromotions, 3, 0, sink);
  EmitPawnCaptures<W, S::kCaptureH>(b, S::CaptureH(pawns) & last_rank_enemy, kUnderPromotions, 3, 0, sink);
}

// The moves of both walks above in another order, man by man, for a sink to which the order
// is nothing: each man's reach is found once, and a pawn's promotions come together.
template <int W, typename Sink>
inline void WalkEveryMove(const SmpBlock* block, int ply, Sink& sink) {
  using namespace move_walk;
  using S = Sides<W>;
  const BoardState& b = block->board_state;
  const Bitboard empty = ~(b.white_occupied | b.black_occupied);
  CastlingMoves<W>(block, ply, sink);
  EmitEveryPieceMove<W, PIECE_KNIGHT>(b, S::Knights(b), sink);
  EmitEveryPieceMove<W, PIECE_BISHOP>(b, S::Bishops(b), sink);
  EmitEveryPieceMove<W, PIECE_ROOK>(b, S::Rooks(b), sink);
  EmitEveryPieceMove<W, PIECE_QUEEN>(b, S::Queens(b), sink);
  const int king = S::King(b);
  if (king >= 0) {
    EmitTargets<W, PIECE_KING, false>(b, king, king_reach[king] & S::Enemy(b), sink);
    EmitTargets<W, PIECE_KING, true>(b, king, king_reach[king] & empty, sink);
  }
  const Bitboard pawns = S::Pawns(b);
  const Bitboard double_pushes = S::Forward(S::Forward(pawns & S::kSecond, 1) & empty, 1) & empty;
  EmitPawnPushes<W, 2 * S::kPush>(b, double_pushes, nullptr, 0, sink);
  EmitPawnPushes<W, S::kPush>(b, S::Forward(pawns, 1) & empty, kAllPromotions, 4, sink);
  const int ep = block->ply_status[ply].enpassant_square;
  const Bitboard prey = S::Enemy(b) | (ep ? SquareSet(ep) : 0);
  EmitPawnCaptures<W, S::kCaptureA>(b, S::CaptureA(pawns) & prey, kAllPromotions, 4, PIECE_PAWN, sink);
  EmitPawnCaptures<W, S::kCaptureH>(b, S::CaptureH(pawns) & prey, kAllPromotions, 4, PIECE_PAWN, sink);
}

}  // namespace tolvex
