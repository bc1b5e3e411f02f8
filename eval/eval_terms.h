// The named, tunable evaluation terms, the table that names them, and the tables derived
// from them.
#pragma once

#include <array>
#include <cstdint>

#include "common/piece_values.h"

namespace tolvex {

constexpr int EVAL_TERM_ROWS = 256;
constexpr int EVAL_TERM_SQUARE_TABLE = -64;
constexpr int EVAL_TITLE_LENGTH = 32;

struct EvalTermRow {
  const char* term_title;  // 32 characters, padded; nullptr for an empty row
  std::int32_t size_code;  // 0 one value, n > 0 an array of n, -64 a square table
  std::int32_t* values;    // nullptr for a group header or an empty row
};

extern EvalTermRow eval_terms[EVAL_TERM_ROWS];

using SquareValues = std::array<std::int32_t, 64>;

// Raw piece values live in common/piece_values.h (pawn_value ... queen_value).
extern std::int32_t bad_trade_bonus;
extern std::int32_t wtm_bonus;

extern std::int32_t center_pawn_blocked;
extern std::int32_t center_pawn_unmoved;
extern std::int32_t pawn_duo;
extern std::int32_t protected_passed_pawn_wins;
extern std::array<std::int32_t, 9> pawn_weak;
extern std::array<std::int32_t, 5> pawn_islands;
extern std::int32_t pawn_can_promote;
extern std::int32_t won_kp_ending;
extern std::int32_t split_passed_pawn_bonus;
extern std::int32_t outside_passed_pawn;
extern SquareValues pawn_square_table;
extern std::array<std::int32_t, 8> connected_passed_pawn;
extern std::array<std::int32_t, 8> hidden_passed_pawn;
extern std::array<std::int32_t, 8> passed_pawn;
extern std::array<std::int32_t, 8> blockading_passed_pawn;
extern std::array<std::int32_t, 9> doubled_pawn;
extern std::array<std::int32_t, 8> supported_passed_pawn;

extern std::array<std::int32_t, 8> knight_king_tropism;
extern SquareValues knight_square_table;
extern SquareValues knight_outpost;

extern std::int32_t bishop_over_knight;
extern std::int32_t bishop_trapped;
extern std::array<std::int32_t, 8> bishop_king_tropism;
extern std::array<std::int32_t, 4> bishop_mobility_weights;

extern std::int32_t rook_on_seventh;
extern std::int32_t rook_connected_seventh;
extern std::int32_t rook_trapped;
extern std::int32_t rook_behind_passed_pawn;
extern std::int32_t rook_half_open_file;
extern std::array<std::array<std::int32_t, 8>, 9> rook_open_file;
extern std::int32_t rook_reaches_open_file;
extern std::array<std::int32_t, 8> rook_king_tropism;
extern std::int32_t rook_king_file_tropism;
extern std::array<std::int32_t, 4> rook_mobility_weights;

extern std::int32_t queen_rook_on_seventh;
extern std::int32_t queen_offside;
extern std::array<std::int32_t, 8> queen_king_tropism;
extern std::int32_t queen_king_file_tropism;
extern SquareValues queen_square_table;

extern std::int32_t king_king_tropism;
extern std::int32_t king_safety_trojan_horse;
extern SquareValues king_square_normal;
extern SquareValues king_square_kside;
extern SquareValues king_square_qside;
extern std::array<std::int32_t, 8> king_safe_open_file;
extern std::array<std::int32_t, 8> king_safe_half_open_file;
extern std::array<std::int32_t, 16> king_safety_shield_vector;
extern std::array<std::int32_t, 16> king_safety_tropism_vector;

extern std::int32_t development_thematic;
extern std::int32_t development_blocked_center;
extern std::int32_t development_losing_castle;
extern std::int32_t development_not_castled;

// Derived tables.
extern SquareValues black_knight_outpost;
extern SquareValues black_pawn_square_table;
extern SquareValues black_king_square_normal;
extern SquareValues black_king_square_kside;
extern SquareValues black_king_square_qside;
extern std::array<std::array<std::int32_t, 16>, 16> king_safety_table;  // [defects][tropism]

// Names the term values cached pawn records were scored with; never 0 (a cleared record).
extern std::uint16_t pawn_term_generation;

void RebuildDerivedEvalTables();

}  // namespace tolvex
