/*
 * Finds, by trial, multipliers that turn a slider's blockers into a table index. FindMagicFactor
 * draws sparse candidates, and MagicFactorWorks checks each one against the subsets of the
 * occupancy mask, which ExpandIndexToOccupancy enumerates and the ray tracers turn into attack
 * sets. Nothing is kept between calls, so the order of calls does not matter.
 */
#include "board/magic_search.h"

#include <vector>

#include "board/magic_tables.h"

namespace tolvex {

namespace {

// File and rank step separately, so a ray ends at the board edge instead of wrapping onto the next
// rank.
Bitboard TraceRays(int square, Bitboard occupied, const int (*steps)[2]) {
  Bitboard attacks = 0;
  for (int d = 0; d < 4; ++d) {
    int f = (square & 7) + steps[d][0], r = (square >> 3) + steps[d][1];
    while (f >= 0 && f <= 7 && r >= 0 && r <= 7) {
      const Bitboard bit = Bitboard{1} << (r * 8 + f);
      attacks |= bit;
      if (occupied & bit) break;
      f += steps[d][0];
      r += steps[d][1];
    }
  }
  return attacks;
}

// xorshift64*: small, fixed and portable.
struct SparseRandom {
  // Must not be zero: the shifts and xors would then keep it at zero.
  std::uint64_t state;
  std::uint64_t Next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 0x2545F4914F6CDD1DULL;
  }
  // Each bit survives three ANDs with a chance of about 1/8, leaving some eight set bits.
  std::uint64_t Sparse() { return Next() & Next() & Next(); }
};

}  // namespace

Bitboard TraceBishopRays(int square, Bitboard occupied) {
  static const int steps[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  return TraceRays(square, occupied, steps);
}

Bitboard TraceRookRays(int square, Bitboard occupied) {
  static const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  return TraceRays(square, occupied, steps);
}

// Index 5 (binary 101) with a mask of squares 1, 3 and 6 gives squares 1 and 6.
Bitboard ExpandIndexToOccupancy(int index, Bitboard mask) {
  Bitboard occupancy = 0;
  for (int i = 0; mask; ++i) {
    const Bitboard lowest = mask & (~mask + 1);
    if (index & (1 << i)) occupancy |= lowest;
    mask ^= lowest;
  }
  return occupancy;
}

bool MagicFactorWorks(int square, bool bishop, Bitboard magic, int shift) {
  const Bitboard mask = magic::OccupancyMask(square, bishop);
  const int bits = __builtin_popcountll(mask);
  std::vector<Bitboard> row(std::size_t{1} << (64 - shift), 0);
  std::vector<bool> used(row.size(), false);
  for (int i = 0; i < (1 << bits); ++i) {
    const Bitboard occupancy = ExpandIndexToOccupancy(i, mask);
    const Bitboard attacks = bishop ? TraceBishopRays(square, occupancy) : TraceRookRays(square, occupancy);
    const std::size_t index = (occupancy * magic) >> shift;
    // Two occupancies may share an entry if their attacks agree, which lets a row be smaller than
    // the number of subsets.
    if (used[index] && row[index] != attacks) return false;
    used[index] = true;
    row[index] = attacks;
  }
  return true;
}

Bitboard FindMagicFactor(int square, bool bishop, int shift) {
  SparseRandom random{0x9E3779B97F4A7C15ULL ^ (static_cast<std::uint64_t>(square) << 1 | (bishop ? 1 : 0))};
  const Bitboard mask = magic::OccupancyMask(square, bishop);
  // There is no limit on tries, so shift must be one for which a factor exists.
  for (;;) {
    const Bitboard candidate = random.Sparse();
    if (__builtin_popcountll((mask * candidate) & 0xFF00000000000000ULL) < 6) continue;
    if (MagicFactorWorks(square, bishop, candidate, shift)) return candidate;
  }
}

}  // namespace tolvex
