// Short texts for counts, times, sizes and scores, the console highlight pair, and a few
// debugging displays. Each text helper returns a buffer of its own (one per thread) that
// its next call overwrites.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/types.h"

namespace tolvex {

const char* FormatNodeCount(std::uint64_t count);
const char* FormatSearchTime(std::uint32_t centiseconds);
const char* FormatCompactTime(std::uint32_t centiseconds);
const char* FormatClockHours(std::uint32_t centiseconds);
const char* FormatMemorySize(std::uint64_t bytes, int binary);
const char* FormatSignedScore(int score, int wtm);
// Typed text as it may be shown again: each control character (below 32, and 127) in caret
// notation (1 as ^A, 27 as ^[, 127 as ^?), so that repeating a line cannot move the
// terminal's cursor or rewrite the screen.
const char* FormatTypedText(std::string_view text);

// Empty texts that switch the console's colours as a side effect (only on a terminal,
// only with ansi_on), so that they can stand as "%s" values of a direct write.
const char* BeginHighlight();
const char* EndHighlight();

void ShowIntegerTable(const std::int32_t* values, int count);
int ParseClockText(const char* text);
void DumpMoveFields(MoveWord move);
void DumpTwoBitboards(Bitboard first, Bitboard second);

}  // namespace tolvex
