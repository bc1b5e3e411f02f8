// Making and unmaking moves: the only changes to a position after set-up.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "board/board_access.h"
#include "board/lookup_tables.h"
#include "common/piece_values.h"
#include "common/smp_block.h"

namespace tolvex {

void ApplyMove(SmpBlock* block, MoveWord move, int ply, int wtm);
void RetractMove(SmpBlock* block, MoveWord move, int ply, int wtm);

// The same two for a side known when compiling, for the hot loops that inline them.
template <int W>
void ApplyMoveFor(SmpBlock* block, MoveWord move, int ply);
template <int W>
void RetractMoveFor(SmpBlock* block, MoveWord move, int ply);

// What is known of a move when compiling, so that making it skips the tests of fields known to
// be empty: no capture, no promotion, a pawn move known not to be, or known to be, a two-square push.
enum MoveShape : int {
  kAnyMove = 0,
  kNoCapture = 1,
  kNoPromotion = 2,
  kPlainQuiet = kNoCapture | kNoPromotion,
  kNoDoubleStep = 4,
  kDoubleStep = 8,
};

namespace make_steps {

using namespace access;

// A square's set read from the table: one load instead of a variable shift.
inline Bitboard Bit(int square) { return square_bit[square]; }

constexpr bool BishopLike(int code) { return (code & 5) == 5; }
constexpr bool RookLike(int code) { return (code & 6) == 6; }

// Moves a man of the side between two squares in its set, the occupancy, the keys and the
// board. A combined set may already hold to (a bishop taking a bishop), so it is set, not toggled.
template <int W, int code>
[[gnu::always_inline]] inline void ShiftMan(BoardState& b, int from, int to) {
  const Bitboard from_bit = Bit(from), to_bit = Bit(to), both = from_bit | to_bit;
  Men<W>(b, code) ^= both;
  Occupied<W>(b) ^= both;
  b.hash_key ^= Key<W>(code, from) ^ Key<W>(code, to);
  b.board[from] = 0;
  b.board[to] = static_cast<std::int8_t>(W ? code : -code);
  if constexpr (BishopLike(code)) b.bishops_queens = (b.bishops_queens & ~from_bit) | to_bit;
  if constexpr (RookLike(code)) b.rooks_queens = (b.rooks_queens & ~from_bit) | to_bit;
}

// Moves a man back from to to from; a captured man is put back on to only afterwards, so
// every set holds to and not from, and toggling both squares moves it.
template <int W, int code>
[[gnu::always_inline]] inline void UnshiftMan(BoardState& b, int from, int to) {
  const Bitboard from_bit = Bit(from), to_bit = Bit(to), both = from_bit | to_bit;
  Men<W>(b, code) ^= both;
  Occupied<W>(b) ^= both;
  // Not toggled like the two above: the compiler would pair a combined set with the adjacent
  // occupancy in one wide load, which cannot take its value from the two stores the make just did.
  if constexpr (BishopLike(code)) b.bishops_queens = (b.bishops_queens & ~to_bit) | from_bit;
  if constexpr (RookLike(code)) b.rooks_queens = (b.rooks_queens & ~to_bit) | from_bit;
  b.board[to] = 0;
  b.board[from] = static_cast<std::int8_t>(W ? code : -code);
}

template <int W>
[[gnu::always_inline]] inline void DropRookRight(BoardState& b, PlyStatus& s, int from) {
  std::int8_t& castling = Castling<W>(s);
  if (castling <= 0) return;
  const int queen_corner = W ? A1 : A8, king_corner = W ? H1 : H8;
  if (from == queen_corner && (castling & CASTLE_QUEEN_SIDE)) {
    castling &= ~CASTLE_QUEEN_SIDE;
    b.hash_key ^= CastleKeys<W>()[1];
  } else if (from == king_corner && (castling & CASTLE_KING_SIDE)) {
    castling &= ~CASTLE_KING_SIDE;
    b.hash_key ^= CastleKeys<W>()[0];
  }
}

template <int W>
inline void CastlingRookSquares(int king_to, int* from, int* to) {
  const bool king_side = FileOf(king_to) == 6;
  const int base = W ? 0 : 56;
  *from = base + (king_side ? 7 : 0);
  *to = base + (king_side ? 5 : 3);
}

// The status word's bytes, lowest first, are the fields in their order: en passant square,
// white and black castling, fifty-move count.
static_assert(std::endian::native == std::endian::little && sizeof(PlyStatus) == 4 &&
              offsetof(PlyStatus, enpassant_square) == 0 && offsetof(PlyStatus, fifty_move_count) == 3);
constexpr std::uint32_t kEnpassantByte = 0xFF;
constexpr std::uint32_t kFiftyCountUnit = 1u << 24;
constexpr std::uint32_t kFiftyCountFull = 0xFFu << 24;

// The status as every move starts it, worked on as one word: the en passant square and its
// key go, the fifty-move count goes up. It saturates: a one-byte count must not wrap to 0 in
// a long reversible stretch.
inline PlyStatus StatusAtMoveStart(std::uint64_t& hash_key, PlyStatus before) {
  std::uint32_t word = std::bit_cast<std::uint32_t>(before);
  if (word & kEnpassantByte) {
    hash_key ^= key_enpassant[word & kEnpassantByte];
    word &= ~kEnpassantByte;
  }
  if (word < kFiftyCountFull) word += kFiftyCountUnit;
  return std::bit_cast<PlyStatus>(word);
}

constexpr bool TwoFiles(int from, int to) { return to - from == 2 || from - to == 2; }

template <int W>
[[gnu::always_inline]] inline void PromoteOn(BoardState& b, int to, int promote) {
  constexpr int sign = W ? 1 : -1;
  Men<W>(b, PIECE_PAWN) ^= Bit(to);
  b.hash_key ^= Key<W>(PIECE_PAWN, to);
  b.pawn_hash_key ^= Key<W>(PIECE_PAWN, to);
  --Pawns<W>(b);
  Men<W>(b, promote) |= Bit(to);
  if (BishopLike(promote)) b.bishops_queens |= Bit(to);
  if (RookLike(promote)) b.rooks_queens |= Bit(to);
  b.hash_key ^= Key<W>(promote, to);
  b.board[to] = static_cast<std::int8_t>(sign * promote);
  Pieces<W>(b) += static_cast<std::int8_t>(PieceUnitsOfCode(promote));
  ++PieceCount<W>(b, promote);
  b.material_evaluation += sign * (MaterialValueOfCode(promote) - pawn_value);
}

// The pawn's part of a move; returns the captured code still to take off to (0 after en passant).
template <int W, int Shape>
[[gnu::always_inline]] inline int ApplyPawnMove(BoardState& b, PlyStatus& s, int from, int to, int captured,
                                                int promote) {
  constexpr int E = !W;
  constexpr int sign = W ? 1 : -1;
  const std::uint64_t pawn_keys = Key<W>(PIECE_PAWN, from) ^ Key<W>(PIECE_PAWN, to);
  const Bitboard both = Bit(from) | Bit(to);
  if (captured == PIECE_PAWN && b.board[to] == 0) {
    const int victim = W ? to - 8 : to + 8;
    Men<E>(b, PIECE_PAWN) ^= Bit(victim);
    Occupied<E>(b) ^= Bit(victim);
    b.hash_key ^= Key<E>(PIECE_PAWN, victim);
    b.pawn_hash_key ^= Key<E>(PIECE_PAWN, victim);
    b.board[victim] = 0;
    b.material_evaluation += sign * pawn_value;
    --Pawns<E>(b);
    --b.TotalPieces;
    captured = 0;
  }
  Men<W>(b, PIECE_PAWN) ^= both;
  Occupied<W>(b) ^= both;
  b.hash_key ^= pawn_keys;
  b.pawn_hash_key ^= pawn_keys;
  b.board[from] = 0;
  b.board[to] = static_cast<std::int8_t>(sign * PIECE_PAWN);
  constexpr bool kStepKnown = Shape & (kDoubleStep | kNoDoubleStep);
  const bool double_step = kStepKnown ? (Shape & kDoubleStep) != 0 : (W ? to - from : from - to) == 16;
  if (promote) {
    PromoteOn<W>(b, to, promote);
  } else if (double_step && (enpassant_neighbours[to] & Men<E>(b, PIECE_PAWN))) {
    s.enpassant_square = static_cast<std::int8_t>(W ? to - 8 : to + 8);
    b.hash_key ^= key_enpassant[s.enpassant_square];
  }
  s.fifty_move_count = 0;
  return captured;
}

template <int W>
[[gnu::always_inline]] inline void ApplyKingMove(BoardState& b, PlyStatus& s, int from, int to, int ply) {
  constexpr int sign = W ? 1 : -1;
  const Bitboard both = Bit(from) | Bit(to);
  Occupied<W>(b) ^= both;
  b.hash_key ^= Key<W>(PIECE_KING, from) ^ Key<W>(PIECE_KING, to);
  b.board[from] = 0;
  b.board[to] = static_cast<std::int8_t>(sign * PIECE_KING);
  (W ? b.white_king : b.black_king) = static_cast<std::int8_t>(to);
  std::int8_t& castling = Castling<W>(s);
  if (castling <= 0) return;
  if (castling & CASTLE_QUEEN_SIDE) b.hash_key ^= CastleKeys<W>()[1];
  if (castling & CASTLE_KING_SIDE) b.hash_key ^= CastleKeys<W>()[0];
  if (TwoFiles(from, to)) {
    castling = static_cast<std::int8_t>(-ply);
    int rook_from, rook_to;
    CastlingRookSquares<W>(to, &rook_from, &rook_to);
    ShiftMan<W, PIECE_ROOK>(b, rook_from, rook_to);
  } else {
    castling = 0;
  }
}

// Takes the enemy man off to; now_on_square is the code of the man that took it.
template <int W>
[[gnu::always_inline]] inline void TakeCapturedMan(BoardState& b, PlyStatus& s, int to, int captured,
                                                   int now_on_square) {
  constexpr int E = !W;
  constexpr int sign = W ? 1 : -1;
  s.fifty_move_count = 0;
  --b.TotalPieces;
  if (BishopLike(captured) && !BishopLike(now_on_square)) b.bishops_queens &= ~Bit(to);
  if (RookLike(captured) && !RookLike(now_on_square)) b.rooks_queens &= ~Bit(to);
  Occupied<E>(b) ^= Bit(to);
  if (captured == PIECE_PAWN) {
    Men<E>(b, PIECE_PAWN) ^= Bit(to);
    b.hash_key ^= Key<E>(PIECE_PAWN, to);
    b.pawn_hash_key ^= Key<E>(PIECE_PAWN, to);
    --Pawns<E>(b);
  } else if (captured != PIECE_KING) {
    Men<E>(b, captured) ^= Bit(to);
    b.hash_key ^= Key<E>(captured, to);
    Pieces<E>(b) -= static_cast<std::int8_t>(PieceUnitsOfCode(captured));
    --PieceCount<E>(b, captured);
    if (captured == PIECE_ROOK) DropRookRight<E>(b, s, to);
  }
  b.material_evaluation += sign * MaterialValueOfCode(captured);
}

// Returns the captured code still to put back on to (0 after en passant).
template <int W>
[[gnu::always_inline]] inline int RetractPawnMove(SmpBlock* block, int from, int to, int captured, int promote,
                                                  int ply) {
  constexpr int E = !W;
  constexpr int sign = W ? 1 : -1;
  BoardState& b = block->board_state;
  // Read once, before the board's bytes are written: a byte store may alias the table, so the
  // compiler would read it again after them.
  const Bitboard from_bit = Bit(from), to_bit = Bit(to), both = from_bit | to_bit;
  b.board[to] = 0;
  b.board[from] = static_cast<std::int8_t>(sign * PIECE_PAWN);
  Occupied<W>(b) ^= both;
  if (promote) {
    Men<W>(b, PIECE_PAWN) ^= from_bit;
    Men<W>(b, promote) ^= to_bit;
    if (BishopLike(promote)) b.bishops_queens &= ~to_bit;
    if (RookLike(promote)) b.rooks_queens &= ~to_bit;
    Pieces<W>(b) -= static_cast<std::int8_t>(PieceUnitsOfCode(promote));
    --PieceCount<W>(b, promote);
    b.material_evaluation -= sign * (MaterialValueOfCode(promote) - pawn_value);
    ++Pawns<W>(b);
  } else {
    Men<W>(b, PIECE_PAWN) ^= both;
  }
  if (captured == PIECE_PAWN && to == block->ply_status[ply].enpassant_square) {
    const int victim = W ? to - 8 : to + 8;
    Men<E>(b, PIECE_PAWN) |= Bit(victim);
    Occupied<E>(b) |= Bit(victim);
    b.board[victim] = static_cast<std::int8_t>(-sign * PIECE_PAWN);
    ++b.TotalPieces;
    ++Pawns<E>(b);
    b.material_evaluation -= sign * pawn_value;
    captured = 0;
  }
  return captured;
}

template <int W>
[[gnu::always_inline]] inline void RetractKingMove(BoardState& b, int from, int to) {
  constexpr int sign = W ? 1 : -1;
  Occupied<W>(b) ^= Bit(from) | Bit(to);
  b.board[to] = 0;
  b.board[from] = static_cast<std::int8_t>(sign * PIECE_KING);
  (W ? b.white_king : b.black_king) = static_cast<std::int8_t>(from);
  if (TwoFiles(from, to)) {
    int rook_from, rook_to;
    CastlingRookSquares<W>(to, &rook_from, &rook_to);
    UnshiftMan<W, PIECE_ROOK>(b, rook_from, rook_to);
  }
}

template <int W>
[[gnu::always_inline]] inline void PutCapturedManBack(BoardState& b, int to, int captured) {
  constexpr int E = !W;
  constexpr int sign = W ? 1 : -1;
  b.board[to] = static_cast<std::int8_t>(-sign * captured);
  Occupied<E>(b) |= Bit(to);
  ++b.TotalPieces;
  if (BishopLike(captured)) b.bishops_queens |= Bit(to);
  if (RookLike(captured)) b.rooks_queens |= Bit(to);
  if (captured == PIECE_PAWN) {
    Men<E>(b, PIECE_PAWN) |= Bit(to);
    ++Pawns<E>(b);
  } else if (captured != PIECE_KING) {
    Men<E>(b, captured) |= Bit(to);
    Pieces<E>(b) += static_cast<std::int8_t>(PieceUnitsOfCode(captured));
    ++PieceCount<E>(b, captured);
  }
  b.material_evaluation -= sign * MaterialValueOfCode(captured);
}

}  // namespace make_steps

// Calls visit with the moving piece's code as a compile-time constant; codes that are no
// piece come as PIECE_NONE.
template <typename Visit>
[[gnu::always_inline]] inline void WithMovingPiece(MoveWord move, Visit visit) {
  switch (MovePiece(move)) {
    case PIECE_PAWN: return visit(std::integral_constant<int, PIECE_PAWN>{});
    case PIECE_KNIGHT: return visit(std::integral_constant<int, PIECE_KNIGHT>{});
    case PIECE_BISHOP: return visit(std::integral_constant<int, PIECE_BISHOP>{});
    case PIECE_ROOK: return visit(std::integral_constant<int, PIECE_ROOK>{});
    case PIECE_QUEEN: return visit(std::integral_constant<int, PIECE_QUEEN>{});
    case PIECE_KING: return visit(std::integral_constant<int, PIECE_KING>{});
    default: return visit(std::integral_constant<int, PIECE_NONE>{});
  }
}

// What every move made at one ply starts from: the status and hash key with the en passant
// square gone. Taking it saves the keys the unmakes restore.
struct MoveStart {
  PlyStatus status;
  std::uint64_t hash_key;
};

[[gnu::always_inline]] inline MoveStart TakeMoveStart(SmpBlock* block, int ply) {
  const BoardState& b = block->board_state;
  block->hash_key_before[ply] = b.hash_key;
  block->pawn_hash_key_before[ply] = b.pawn_hash_key;
  MoveStart start{{}, b.hash_key};
  start.status = make_steps::StatusAtMoveStart(start.hash_key, block->ply_status[ply]);
  return start;
}

// ApplyPieceMove for a loop over the moves of one position, which takes the start once:
// nothing else may change the position or its saved keys at ply in between.
template <int W, int Piece, int Shape = kAnyMove>
[[gnu::always_inline]] inline void ApplyPieceMoveFrom(SmpBlock* block, MoveWord move, int ply,
                                                      const MoveStart& start) {
  using namespace make_steps;
  BoardState& b = block->board_state;
  b.hash_key = start.hash_key;
  PlyStatus& s = block->ply_status[ply + 1];
  s = start.status;
  const int from = MoveFrom(move), to = MoveTo(move);
  int captured = Shape & kNoCapture ? 0 : MoveCaptured(move);
  int now_on_square = Piece;
  if constexpr (Piece == PIECE_PAWN) {
    const int promote = Shape & kNoPromotion ? 0 : MovePromote(move);
    captured = ApplyPawnMove<W, Shape>(b, s, from, to, captured, promote);
    if (promote) now_on_square = promote;
  } else if constexpr (Piece == PIECE_KING) {
    ApplyKingMove<W>(b, s, from, to, ply);
  } else if constexpr (Piece != PIECE_NONE) {
    ShiftMan<W, Piece>(b, from, to);
    if constexpr (Piece == PIECE_ROOK) DropRookRight<W>(b, s, from);
  }
  if (captured) TakeCapturedMan<W>(b, s, to, captured, now_on_square);
}

// ApplyMoveFor for a move whose piece is Piece.
template <int W, int Piece>
[[gnu::always_inline]] inline void ApplyPieceMove(SmpBlock* block, MoveWord move, int ply) {
  ApplyPieceMoveFrom<W, Piece>(block, move, ply, TakeMoveStart(block, ply));
}

// RetractMoveFor for a move whose piece is Piece.
template <int W, int Piece, int Shape = kAnyMove>
[[gnu::always_inline]] inline void RetractPieceMove(SmpBlock* block, MoveWord move, int ply) {
  using namespace make_steps;
  BoardState& b = block->board_state;
  b.hash_key = block->hash_key_before[ply];
  const int from = MoveFrom(move), to = MoveTo(move);
  int captured = Shape & kNoCapture ? 0 : MoveCaptured(move);
  if constexpr (Piece == PIECE_PAWN) {
    captured = RetractPawnMove<W>(block, from, to, captured, Shape & kNoPromotion ? 0 : MovePromote(move), ply);
  } else if constexpr (Piece == PIECE_KING) {
    RetractKingMove<W>(b, from, to);
  } else if constexpr (Piece != PIECE_NONE) {
    UnshiftMan<W, Piece>(b, from, to);
  }
  if (captured) PutCapturedManBack<W>(b, to, captured);
  // Restored apart from hash_key: copied as one pair, the two keys were read with loads wider
  // than the stores just made to the saved keys, which the processor cannot forward. Only a
  // pawn's move or a capture changes the pawn key.
  if constexpr (Piece == PIECE_PAWN || !(Shape & kNoCapture)) b.pawn_hash_key = block->pawn_hash_key_before[ply];
}

template <int W>
[[gnu::always_inline]] inline void ApplyMoveFor(SmpBlock* block, MoveWord move, int ply) {
  WithMovingPiece(move, [&](auto piece) { ApplyPieceMove<W, decltype(piece)::value>(block, move, ply); });
}

template <int W>
[[gnu::always_inline]] inline void RetractMoveFor(SmpBlock* block, MoveWord move, int ply) {
  WithMovingPiece(move, [&](auto piece) { RetractPieceMove<W, decltype(piece)::value>(block, move, ply); });
}

}  // namespace tolvex
