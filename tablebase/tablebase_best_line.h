// The line of best play from the game position, read from the tablebases.
#pragma once

#include <string>

#include "common/smp_block.h"

namespace tolvex {

constexpr int BEST_LINE_MAX_PLIES = 1023;

// Prints the line straight to standard output, wrapped; nothing when the root is not in a
// table or castling rights remain.
void PrintTablebaseBestLine(SmpBlock* tree);

// The text cut into output lines: while longer than 72 characters, at the first blank of
// columns 64-79 (dropped), or at column 80 when those columns hold none.
std::string WrapBestLine(const std::string& text);

}  // namespace tolvex
