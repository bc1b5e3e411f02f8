// The deterministic search that produced the multipliers of magic_constants.cpp.
#pragma once

#include "common/types.h"

namespace tolvex {

// Ray tracing from square: up to and including the first occupied square in each direction.
Bitboard TraceBishopRays(int square, Bitboard occupied);
Bitboard TraceRookRays(int square, Bitboard occupied);
// The occupancy holding the i-th square of mask (lowest first) exactly when bit i of index is set.
Bitboard ExpandIndexToOccupancy(int index, Bitboard mask);

// True when magic sends every subset of the mask to an entry that holds its attack set.
bool MagicFactorWorks(int square, bool bishop, Bitboard magic, int shift);
// The first working multiplier drawn from a fixed-seed sparse generator: the same on every run.
Bitboard FindMagicFactor(int square, bool bishop, int shift);

}  // namespace tolvex
