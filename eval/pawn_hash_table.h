// The pawn hash table: one record per pawn structure, shared by all threads.
#pragma once

#include <cstdint>

#include "common/pawn_record.h"

namespace tolvex {

extern PawnHashRecord* pawn_hash_memory;
extern std::uint32_t pawn_record_count;
extern int pawn_index_bits;
extern std::uint32_t pawn_index_mask;
extern std::uint64_t pawn_hash_memory_bytes;

// Every record becomes the entry of a structure without pawns.
void ResetPawnHashRecords();

}  // namespace tolvex
