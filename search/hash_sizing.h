// Sizing the transposition and pawn hash tables ("hash", "hashp" and start-up).
#pragma once

#include <cstdint>

namespace tolvex {

// The integer at the start of word, times 1024 when it holds K or k, then times 1048576 when
// it holds M or m; -1 when the word does not start with a digit. Saturates instead of
// overflowing.
std::int64_t ParseSizeWord(const char* word);

// False when the word begins with digits followed by text holding none of K, k, M, m: a
// suffix such as G would otherwise be read as bytes.
bool SizeSuffixKnown(const char* word);

// Replace the table by the largest power-of-two bucket count that fits in bytes, then
// report the size. Sizes below the minimum or above the largest table (96G) print the
// error that names the bound and change nothing; a refused allocation keeps the old table.
void ResizeHashTable(std::int64_t bytes);
void ResizePawnHashTable(std::int64_t bytes);

// "hash table memory = ... bytes." / "pawn hash table memory = ... bytes."
void ReportHashTableSize();
void ReportPawnHashTableSize();

// The start-up tables (65536 buckets, 32768 pawn records), cleared; the process ends when
// the memory is refused.
void AllocateHashTablesAtStartup();

}  // namespace tolvex
