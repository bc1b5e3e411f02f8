// Static data of the magic sliding-attack lookup that needs no builder: occupancy masks,
// shifts and row starts are computed at compile time from the board geometry and the shifts.
#pragma once

#include <array>
#include <cstdint>

#include "common/types.h"

namespace tolvex::magic {

// Squares whose occupancy matters for a slider on square: every ray square but the last.
constexpr Bitboard OccupancyMask(int square, bool bishop) {
  constexpr int bishop_steps[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  constexpr int rook_steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  Bitboard mask = 0;
  for (int d = 0; d < 4; ++d) {
    const int df = bishop ? bishop_steps[d][0] : rook_steps[d][0];
    const int dr = bishop ? bishop_steps[d][1] : rook_steps[d][1];
    int f = (square & 7) + df, r = (square >> 3) + dr;
    while (f + df >= 0 && f + df <= 7 && r + dr >= 0 && r + dr <= 7 && f >= 0 && f <= 7 && r >= 0 &&
           r <= 7) {
      mask |= Bitboard{1} << (r * 8 + f);
      f += df;
      r += dr;
    }
  }
  return mask;
}

constexpr std::array<std::int32_t, 64> kBishopShifts = {
    58, 59, 59, 59, 59, 59, 59, 58, 59, 59, 59, 59, 59, 59, 59, 59,
    59, 59, 57, 57, 57, 57, 59, 59, 59, 59, 57, 55, 55, 57, 59, 59,
    59, 59, 57, 55, 55, 57, 59, 59, 59, 59, 57, 57, 57, 57, 59, 59,
    59, 59, 59, 59, 59, 59, 59, 59, 58, 59, 59, 59, 59, 59, 59, 58};

// a8, b8, c8 and h8 use one index bit fewer than their masks: their multipliers send
// occupancies with equal attack sets to one entry.
constexpr std::array<std::int32_t, 64> kRookShifts = {
    52, 53, 53, 53, 53, 53, 53, 52, 53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 54, 54, 54, 54, 54, 53, 53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 54, 54, 54, 54, 54, 53, 53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 54, 54, 54, 54, 54, 53, 53, 54, 54, 53, 53, 53, 53, 53};

constexpr std::array<std::int32_t, 64> RowStarts(const std::array<std::int32_t, 64>& shifts) {
  std::array<std::int32_t, 64> rows{};
  std::int32_t next = 0;
  for (int s = 0; s < 64; ++s) {
    rows[s] = next;
    next += 1 << (64 - shifts[s]);
  }
  return rows;
}

constexpr int RowTotal(const std::array<std::int32_t, 64>& shifts) {
  int total = 0;
  for (int s = 0; s < 64; ++s) total += 1 << (64 - shifts[s]);
  return total;
}

static_assert(RowTotal(kBishopShifts) == 5248);
static_assert(RowTotal(kRookShifts) == 96256);

}  // namespace tolvex::magic
