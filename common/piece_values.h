// The material value terms. They are evaluation terms that can be changed by name; the
// position record's material_evaluation follows them at each set-up.
#pragma once

#include "common/types.h"

namespace tolvex {

extern int pawn_value;
extern int knight_value;
extern int bishop_value;
extern int rook_value;
extern int queen_value;

// The value terms by positive piece code; kings and non-pieces read a constant 0.
extern const int* const material_value_terms[8];

inline int MaterialValueOfCode(int code) { return *material_value_terms[code & 7]; }

// Piece units of the position record: knight 3, bishop 3, rook 5, queen 9.
constexpr int PieceUnitsOfCode(int code) {
  constexpr int units[8] = {0, 0, 3, 0, 0, 3, 5, 9};
  return units[code & 7];
}

}  // namespace tolvex
