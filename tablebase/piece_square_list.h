// The square lists that the index functions read, built from a position.
#pragma once

#include <array>
#include <cstdint>

#include "common/board_state.h"
#include "tbindex/index_constants.h"

namespace tolvex {

// Slots 0-2 pawns, 3-5 knights, 6-8 bishops, 9-11 rooks, 12-14 queens, 15 the king.
using PieceSquareList = std::array<std::int32_t, LIST_SLOTS>;

// First-named side's pawns, knights, bishops, rooks, queens, then the second-named side's.
using MaterialCounts = std::array<std::int32_t, 10>;

// Lists both sides' men, each type from its highest square down, and counts them by colour
// (White's counts first). A type with more men than its three slots is counted in full but
// lists only three, so such a position finds no table.
void BuildPieceSquareLists(const BoardState& position, PieceSquareList* white, PieceSquareList* black,
                           MaterialCounts* counts);

}  // namespace tolvex
