// Field access of the position record by colour and piece code, for the move routines.
#pragma once

#include <cstdint>

#include "board/hash_keys.h"
#include "common/board_state.h"

namespace tolvex::access {

template <int White>
inline Bitboard& Men(BoardState& b, int code) {
  switch (code) {
    case PIECE_PAWN: return White ? b.w_pawn : b.b_pawn;
    case PIECE_KNIGHT: return White ? b.w_knight : b.b_knight;
    case PIECE_BISHOP: return White ? b.w_bishop : b.b_bishop;
    case PIECE_ROOK: return White ? b.w_rook : b.b_rook;
    default: return White ? b.w_queen : b.b_queen;
  }
}

template <int White>
inline std::int8_t& PieceCount(BoardState& b, int code) {
  switch (code) {
    case PIECE_KNIGHT: return White ? b.TotalWhiteKnights : b.TotalBlackKnights;
    case PIECE_BISHOP: return White ? b.TotalWhiteBishops : b.TotalBlackBishops;
    case PIECE_ROOK: return White ? b.TotalWhiteRooks : b.TotalBlackRooks;
    default: return White ? b.TotalWhiteQueens : b.TotalBlackQueens;
  }
}

template <int White>
inline Bitboard& Occupied(BoardState& b) { return White ? b.white_occupied : b.black_occupied; }
template <int White>
inline std::int8_t& Pawns(BoardState& b) { return White ? b.white_pawns : b.black_pawns; }
template <int White>
inline std::int8_t& Pieces(BoardState& b) { return White ? b.white_pieces : b.black_pieces; }
template <int White>
inline std::int8_t& Castling(PlyStatus& s) { return White ? s.white_castling : s.black_castling; }
template <int White>
inline const std::uint64_t* CastleKeys() { return White ? key_white_castle : key_black_castle; }

template <int White>
inline std::uint64_t Key(int code, int square) {
  switch (code) {
    case PIECE_PAWN: return White ? key_white_pawn[square] : key_black_pawn[square];
    case PIECE_KNIGHT: return White ? key_white_knight[square] : key_black_knight[square];
    case PIECE_BISHOP: return White ? key_white_bishop[square] : key_black_bishop[square];
    case PIECE_ROOK: return White ? key_white_rook[square] : key_black_rook[square];
    case PIECE_QUEEN: return White ? key_white_queen[square] : key_black_queen[square];
    default: return White ? key_white_king[square] : key_black_king[square];
  }
}

}  // namespace tolvex::access
