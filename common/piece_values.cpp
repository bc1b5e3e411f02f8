/*
 * Holds the changeable piece values and a table of pointers to them, so a changed value shows at
 * the next lookup.
 */
#include "common/piece_values.h"

namespace tolvex {

int pawn_value = 100;
int knight_value = 325;
int bishop_value = 325;
int rook_value = 500;
int queen_value = 950;

namespace {
const int no_value = 0;
}  // namespace

const int* const material_value_terms[8] = {&no_value,  &pawn_value, &knight_value, &no_value,
                                            &no_value,  &bishop_value, &rook_value, &queen_value};

}  // namespace tolvex
