// The move lists: captures, quiet moves and escapes from check.
#include "board/move_generation.h"

#include "board/attacks.h"
#include "board/bitboards.h"
#include "board/lookup_tables.h"
#include "board/move_walk.h"

namespace tolvex {

namespace {

using namespace move_walk;

// Men of one kind that are not pinned, onto the target squares.
template <int W, int Piece>
inline void EmitUnpinnedMoves(const SmpBlock* block, Bitboard men, Bitboard targets, MoveListSink& sink) {
  const BoardState& b = block->board_state;
  const Bitboard occupied = b.white_occupied | b.black_occupied;
  while (men) {
    const int from = NextSquare<W>(men);
    men = WithoutSquare<W>(men, from);
    const Bitboard reach = Reach<Piece>(from, occupied) & targets;
    // The pin test is left until a target is in reach. A pinned man is skipped whole: it may move
    // only along its pin line, which cannot meet another checker's line except at the king.
    if (reach && !TestPinAgainstKing(block, from, W)) EmitTargets<W, Piece, false>(b, from, reach, sink);
  }
}

// Filters the pawns once as a set, because the pushes and captures in Evasions shift the whole set
// together.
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

// Lists king steps first, then, against a single checker, captures of it and blocks by unpinned
// men. Returns the end of the list.
template <int W>
MoveWord* Evasions(SmpBlock* block, int ply, MoveWord* list) {
  MoveListSink sink{list};
  using S = Sides<W>;
  const BoardState& b = block->board_state;
  const int enemy = !W;
  const int king = S::King(b);
  if (king < 0) return sink.list;
  const Bitboard occupied = b.white_occupied | b.black_occupied;
  const Bitboard enemy_men = S::Enemy(b);
  // Looks outward from the king: a black pawn attacks a white king exactly when a white pawn on
  // the king's square would attack that pawn.
  const Bitboard checkers =
      ((W ? white_pawn_reach[king] & b.b_pawn : black_pawn_reach[king] & b.w_pawn) |
       (knight_reach[king] & (W ? b.b_knight : b.w_knight)) |
       (BishopAttacks(king, occupied) & b.bishops_queens & enemy_men) |
       (RookAttacks(king, occupied) & b.rooks_queens & enemy_men));

  // Squares behind the king on a checking slider's line stay attacked once the king steps there.
  Bitboard beyond = 0;
  // SquareAttackedBy sees the king still on its old square, shielding what lies behind it. With a
  // rook on e8 and the king on e4, e3 would look free.
  for (Bitboard sliders = checkers & (b.bishops_queens | b.rooks_queens); sliders; sliders &= sliders - 1) {
    const int checker = __builtin_ctzll(sliders);
    const int behind = king + line_step[checker][king];
    // The king_reach test also drops wrapped squares: for a king on h4 (31) checked along the rank
    // from a4, 31 + 1 is a5, no neighbour.
    if (behind >= 0 && behind < 64 && (king_reach[king] & SquareSet(behind))) beyond |= SquareSet(behind);
  }
  Bitboard king_targets = king_reach[king] & ~S::Own(b) & ~beyond;
  while (king_targets) {
    const int to = NextSquare<W>(king_targets);
    king_targets = WithoutSquare<W>(king_targets, to);
    if (!SquareAttackedBy(b, to, enemy))
      sink.Take<PIECE_KING, kNoPromotion>(ComposeMove(king, to, PIECE_KING, CapturedCode(b, to)));
  }
  // Against two checkers no single capture or block helps, so only the king's steps remain.
  if (CountSetSquares(checkers) != 1) return sink.list;

  const int checker = __builtin_ctzll(checkers);
  const int checker_kind = CapturedCode(b, checker);
  const bool slider = checker_kind == PIECE_BISHOP || checker_kind == PIECE_ROOK || checker_kind == PIECE_QUEEN;
  // A knight's or pawn's check cannot be blocked, so only capturing the checker is left.
  const Bitboard blocks = slider ? squares_between[checker][king] : 0;
  const Bitboard targets = SquareSet(checker) | blocks;
  EmitUnpinnedMoves<W, PIECE_KNIGHT>(block, S::Knights(b), targets, sink);
  EmitUnpinnedMoves<W, PIECE_BISHOP>(block, S::Bishops(b), targets, sink);
  EmitUnpinnedMoves<W, PIECE_ROOK>(block, S::Rooks(b), targets, sink);
  EmitUnpinnedMoves<W, PIECE_QUEEN>(block, S::Queens(b), targets, sink);

  const Bitboard pawns = UnpinnedPawns<W>(block, S::Pawns(b));
  const Bitboard empty = ~occupied;
  // The square passed over must be empty. The landing square needs no such test, as blocks holds
  // only squares between slider and king, which are empty.
  const Bitboard double_pushes = S::Forward(S::Forward(pawns & S::kSecond, 1) & empty, 1) & blocks;
  EmitPawnPushes<W, 2 * S::kPush>(b, double_pushes, nullptr, 0, sink);
  EmitPawnPushes<W, S::kPush>(b, S::Forward(pawns, 1) & blocks, kAllPromotions, 4, sink);
  Bitboard prey = SquareSet(checker);
  const int ep = block->ply_status[ply].enpassant_square;
  // En passant lands beside the pawn it removes, so it counts only when that pawn gives the check:
  // for White with ep 44 (e6), the checker must stand on 36 (e5).
  if (ep && checker == (W ? ep - 8 : ep + 8)) prey |= SquareSet(ep);
  EmitPawnCaptures<W, S::kCaptureA>(b, S::CaptureA(pawns) & prey, kAllPromotions, 4, PIECE_PAWN, sink);
  EmitPawnCaptures<W, S::kCaptureH>(b, S::CaptureH(pawns) & prey, kAllPromotions, 4, PIECE_PAWN, sink);
  return sink.list;
}

}  // namespace

MoveWord* ListCaptureMoves(SmpBlock* block, int ply, int wtm, MoveWord* list) {
  MoveListSink sink{list};
  if (wtm)
    WalkCaptureMoves<1>(block, ply, sink);
  else
    WalkCaptureMoves<0>(block, ply, sink);
  return sink.list;
}

MoveWord* ListQuietMoves(SmpBlock* block, int ply, int wtm, MoveWord* list) {
  MoveListSink sink{list};
  if (wtm)
    WalkQuietMoves<1>(block, ply, sink);
  else
    WalkQuietMoves<0>(block, ply, sink);
  return sink.list;
}

MoveWord* ListEscapesFromCheck(SmpBlock* block, int ply, int wtm, MoveWord* list) {
  return wtm ? Evasions<1>(block, ply, list) : Evasions<0>(block, ply, list);
}

// The inner call runs first, so captures precede quiet moves, which continue where the captures
// end. The buffer must hold both.
MoveWord* ListAllMoves(SmpBlock* block, int ply, int wtm, MoveWord* list) {
  return ListQuietMoves(block, ply, wtm, ListCaptureMoves(block, ply, wtm, list));
}

}  // namespace tolvex
