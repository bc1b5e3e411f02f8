// Every table start-up builds once; written only by the builders, read by all threads.
#pragma once

#include <array>
#include <cstdint>

#include "common/types.h"

namespace tolvex {

// Bit-index tables.
extern std::uint8_t highest_bit16[65536];
extern std::uint8_t lowest_bit16[65536];
extern std::uint8_t bits_in_byte[256];
extern std::uint8_t highest_bit8[256];
extern std::uint8_t lowest_bit8[256];
extern std::uint8_t first_pair8[256];
extern std::uint8_t inner_gap8[256];
extern std::uint8_t files_outside[256][256];
extern std::uint8_t files_adjoining[256][256];

// Square masks.
extern Bitboard square_bit[65];
extern Bitboard all_but_square[65];
extern Bitboard rank_squares[8];
extern Bitboard file_squares[8];
extern Bitboard beside_squares[64];
extern Bitboard beside_and_below[64];
extern Bitboard beside_and_above[64];
extern Bitboard edge_neighbours[64];
extern Bitboard edge_inward_squares[64];
extern Bitboard white_short_castle_path;
extern Bitboard white_long_castle_path;
extern Bitboard black_short_castle_path;
extern Bitboard black_long_castle_path;
extern Bitboard trapped_rook_masks[4][3];
extern Bitboard center_pawn_homes;
extern Bitboard king_side_files;
extern Bitboard center_files;
extern Bitboard queen_side_files;
extern Bitboard king_side_half;
extern Bitboard queen_side_half;
extern Bitboard corner_blocks[4];
extern Bitboard square_pairs[8];
extern Bitboard file_segments[2];
extern std::uint32_t hash_age_masks[2];

// Attack and ray tables.
extern Bitboard white_pawn_reach[64];
extern Bitboard black_pawn_reach[64];
extern Bitboard knight_reach[64];
extern Bitboard king_reach[64];
extern Bitboard ray_east[65];
extern Bitboard ray_north_west[65];
extern Bitboard ray_north[65];
extern Bitboard ray_north_east[65];
extern Bitboard ray_west[65];
extern Bitboard ray_south_east[65];
extern Bitboard ray_south[65];
extern Bitboard ray_south_west[65];
extern Bitboard squares_between[64][64];
// Every square a bishop (rook) on the square reaches on an empty board: a cheap filter
// before the sliding lookups of the attack test.
extern Bitboard diagonal_lines[64];
extern Bitboard straight_lines[64];
extern std::int8_t line_step[64][64];

// Pawn-structure masks.
extern Bitboard passed_path_white[64];
extern Bitboard passed_path_black[64];
extern Bitboard adjacent_files[64];
extern Bitboard adjacent_files_behind[64];
extern Bitboard adjacent_files_ahead[64];
extern Bitboard enpassant_neighbours[64];
extern std::uint8_t pawn_island_count[256];
extern Bitboard not_file_a;
extern Bitboard not_file_h;
extern Bitboard not_edge_files;
extern Bitboard inner_squares;
extern Bitboard dark_squares;
extern Bitboard light_squares;
extern Bitboard double_push_rank_white;
extern Bitboard double_push_rank_black;

// Pawn-race masks.
extern Bitboard white_pawn_square[64];
extern Bitboard white_pawn_square_tempo[64];
extern Bitboard black_pawn_square[64];
extern Bitboard black_pawn_square_tempo[64];

// Magic sliding attacks: static masks, multipliers, shifts; rows built at start-up.
extern const std::array<Bitboard, 64> bishop_occupancy_mask;
extern const std::array<Bitboard, 64> rook_occupancy_mask;
extern const std::array<Bitboard, 64> bishop_magic_factor;
extern const std::array<Bitboard, 64> rook_magic_factor;
extern const std::array<std::int32_t, 64> bishop_index_shift;
extern const std::array<std::int32_t, 64> rook_index_shift;
extern const std::array<std::int32_t, 64> bishop_attack_rows;
extern const std::array<std::int32_t, 64> rook_attack_rows;
constexpr int BISHOP_STORE_SIZE = 5248;
constexpr int ROOK_STORE_SIZE = 100352;
extern Bitboard bishop_attack_store[BISHOP_STORE_SIZE];
extern Bitboard rook_attack_store[ROOK_STORE_SIZE];

// The four per-square values of a lookup packed into one cache line's quarter, built from
// the tables above at start-up.
struct alignas(32) MagicEntry {
  Bitboard mask;
  Bitboard factor;
  const Bitboard* row;
  std::int32_t shift;
};
extern MagicEntry bishop_magic[64];
extern MagicEntry rook_magic[64];

inline Bitboard MagicLookup(const MagicEntry& entry, Bitboard occupied) {
  return entry.row[((occupied & entry.mask) * entry.factor) >> entry.shift];
}

inline Bitboard BishopAttacks(int square, Bitboard occupied) { return MagicLookup(bishop_magic[square], occupied); }
inline Bitboard RookAttacks(int square, Bitboard occupied) { return MagicLookup(rook_magic[square], occupied); }

inline Bitboard QueenAttacks(int square, Bitboard occupied) {
  return BishopAttacks(square, occupied) | RookAttacks(square, occupied);
}

// The builders, in the order start-up runs them.
void BuildBitIndexTables();
void BuildMagicAttackTables();
void BuildSquareMasks();
void BuildAttackAndRayTables();
void BuildPawnStructureMasks();
void BuildPawnRaceMasks();

int TestKingInPawnSquare(int pawn_square, int promotion_square, int king_square, int flag);

// Runs every builder above once, then the hash keys in their place in the order.
void BuildBoardTables();

}  // namespace tolvex
