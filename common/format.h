// Short texts and debugging displays.
#pragma once

#include <cstdint>

#include "common/types.h"

namespace tolvex {

// The five fields of a move word, always shown and logged.
void DumpMoveFields(MoveWord move);
// Two sets side by side, the eighth rank first, file h leftmost; straight to standard output.
void DumpTwoBitboards(std::uint64_t first, std::uint64_t second);

}  // namespace tolvex
