// Zobrist keys drawn from the program's own generator in a fixed order (book file format).
#pragma once

#include <cstdint>

namespace tolvex {

extern std::uint64_t key_white_pawn[64];
extern std::uint64_t key_black_pawn[64];
extern std::uint64_t key_white_knight[64];
extern std::uint64_t key_black_knight[64];
extern std::uint64_t key_white_bishop[64];
extern std::uint64_t key_black_bishop[64];
extern std::uint64_t key_white_rook[64];
extern std::uint64_t key_black_rook[64];
extern std::uint64_t key_white_queen[64];
extern std::uint64_t key_black_queen[64];
extern std::uint64_t key_white_king[64];
extern std::uint64_t key_black_king[64];
extern std::uint64_t key_white_castle[2];  // [0] king side, [1] queen side
extern std::uint64_t key_black_castle[2];
extern std::uint64_t key_enpassant[65];
extern std::uint64_t key_side_to_move[2];

std::uint32_t DrawRandomWord();
std::uint64_t DrawRandomKey();
void FillHashKeyTables();

// Key of a signed piece code on a square (0 for an empty square or no piece).
std::uint64_t PieceKey(int code, int square);

}  // namespace tolvex
