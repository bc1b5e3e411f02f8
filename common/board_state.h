// The position record and the per-ply status record.
#pragma once

#include <cstdint>

#include "common/types.h"

namespace tolvex {

struct BoardState {
  Bitboard white_occupied;
  Bitboard black_occupied;
  Bitboard rooks_queens;
  Bitboard bishops_queens;
  Bitboard w_pawn;
  Bitboard w_knight;
  Bitboard w_bishop;
  Bitboard w_rook;
  Bitboard w_queen;
  Bitboard b_pawn;
  Bitboard b_knight;
  Bitboard b_bishop;
  Bitboard b_rook;
  Bitboard b_queen;
  std::uint64_t hash_key;
  std::uint64_t pawn_hash_key;
  std::int32_t material_evaluation;
  std::int8_t white_king;  // -1 while there is none
  std::int8_t black_king;
  std::int8_t board[64];   // +code white, -code black, 0 empty
  std::int8_t white_pieces;  // knight 3, bishop 3, rook 5, queen 9
  std::int8_t white_pawns;
  std::int8_t black_pieces;
  std::int8_t black_pawns;
  std::int8_t TotalPieces;
  std::int8_t TotalWhiteKnights;
  std::int8_t TotalBlackKnights;
  std::int8_t TotalWhiteBishops;
  std::int8_t TotalBlackBishops;
  std::int8_t TotalWhiteRooks;
  std::int8_t TotalBlackRooks;
  std::int8_t TotalWhiteQueens;
  std::int8_t TotalBlackQueens;
};

bool operator==(const BoardState& a, const BoardState& b);

// The castling-right bits of PlyStatus::white_castling and black_castling.
constexpr int CASTLE_KING_SIDE = 1;
constexpr int CASTLE_QUEEN_SIDE = 2;
constexpr int CASTLE_BOTH_SIDES = CASTLE_KING_SIDE | CASTLE_QUEEN_SIDE;

struct PlyStatus {
  std::int8_t enpassant_square;  // 0 for none
  std::int8_t white_castling;    // bit 0 king side, bit 1 queen side; -p castled at ply p
  std::int8_t black_castling;
  std::uint8_t fifty_move_count;
};

}  // namespace tolvex
