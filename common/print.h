// The print routine: output by category, masked by display_mask, copied to the log.
#pragma once

namespace tolvex {

// Shows the text when display_mask and category share a bit, always flushes standard
// output, and copies the text to the log in slow games or when category is SHOW_ALWAYS.
void EmitMessage(int category, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Writes straight to standard output and flushes: neither masked nor logged.
void WriteDirect(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes to the log alone, when one is open, and flushes it.
void WriteToLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tolvex
