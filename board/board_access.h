// Field access of the position record by colour and piece code, for the move routines.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/hash_keys.h"
#include "common/board_state.h"

namespace tolvex::access {

// Offsets of the piece sets and piece counts by colour and code, so that a man whose code
// is only known at run time is found without a branch.
inline constexpr std::size_t kSetOffset[2][8] = {
    {0, offsetof(BoardState, b_pawn), offsetof(BoardState, b_knight), 0, 0, offsetof(BoardState, b_bishop),
     offsetof(BoardState, b_rook), offsetof(BoardState, b_queen)},
    {0, offsetof(BoardState, w_pawn), offsetof(BoardState, w_knight), 0, 0, offsetof(BoardState, w_bishop),
     offsetof(BoardState, w_rook), offsetof(BoardState, w_queen)}};
// Pawns have no entry here because their count is reached through Pawns. Codes 0, 1, 3 and 4 hold
// offset 0, a filler that would land on the first byte of the record, so PieceCount must not be
// called with them.
inline constexpr std::size_t kCountOffset[2][8] = {
    {0, 0, offsetof(BoardState, TotalBlackKnights), 0, 0, offsetof(BoardState, TotalBlackBishops),
     offsetof(BoardState, TotalBlackRooks), offsetof(BoardState, TotalBlackQueens)},
    {0, 0, offsetof(BoardState, TotalWhiteKnights), 0, 0, offsetof(BoardState, TotalWhiteBishops),
     offsetof(BoardState, TotalWhiteRooks), offsetof(BoardState, TotalWhiteQueens)}};

// The code is unsigned and the colour comes from White, so a black rook is code 6 with White 0.
// The result refers into b itself, and assigning through it changes the position. Codes 0, 3 and 4
// have no set of their own in the table, so a king must not be looked up this way.
template <int White>
inline Bitboard& Men(BoardState& b, int code) {
  return *reinterpret_cast<Bitboard*>(reinterpret_cast<char*>(&b) + kSetOffset[White][code]);
}

template <int White>
inline std::int8_t& PieceCount(BoardState& b, int code) {
  return *reinterpret_cast<std::int8_t*>(reinterpret_cast<char*>(&b) + kCountOffset[White][code]);
}

template <int White>
inline Bitboard& Occupied(BoardState& b) { return White ? b.white_occupied : b.black_occupied; }
template <int White>
inline std::int8_t& Pawns(BoardState& b) { return White ? b.white_pawns : b.black_pawns; }
template <int White>
inline std::int8_t& Pieces(BoardState& b) { return White ? b.white_pieces : b.black_pieces; }
// The value is signed, and a negative one would pass a bit test, since -1 has every bit set. Check
// that it is positive before masking it.
template <int White>
inline std::int8_t& Castling(PlyStatus& s) { return White ? s.white_castling : s.black_castling; }
template <int White>
inline const std::uint64_t* CastleKeys() { return White ? key_white_castle : key_black_castle; }

// Slots 0 and 4 name no piece and repeat a neighbouring table, so a lookup with them returns some
// piece's key, not the 0 that PieceKey gives.
inline const std::uint64_t* const kKeyTables[2][8] = {
    {key_black_pawn, key_black_pawn, key_black_knight, key_black_king, key_black_king, key_black_bishop,
     key_black_rook, key_black_queen},
    {key_white_pawn, key_white_pawn, key_white_knight, key_white_king, key_white_king, key_white_bishop,
     key_white_rook, key_white_queen}};

template <int White>
inline std::uint64_t Key(int code, int square) {
  return kKeyTables[White][code][square];
}

}  // namespace tolvex::access
