// The pawn hash table: one record per pawn structure, shared by all threads without a lock.
#pragma once

#include <cstdint>

#include "common/pawn_record.h"

namespace tolvex {

extern PawnHashRecord* pawn_hash_memory;
extern std::uint32_t pawn_record_count;
extern int pawn_index_bits;
extern std::uint32_t pawn_index_mask;
extern std::uint64_t pawn_hash_memory_bytes;

// Every record becomes the entry of a structure without pawns (all zero: never a match).
void ResetPawnHashRecords();

// 1 and the whole record in found when the slot of key holds a record of key, scored with
// the current terms and not torn by a concurrent store; else 0.
int ProbePawnHash(std::uint64_t key, PawnHashRecord* found);
// Probes and hits of the calling thread, for statistics.
extern thread_local std::uint64_t pawn_hash_probe_count;
extern thread_local std::uint64_t pawn_hash_hit_count;

// Replaces the slot's record.
void StorePawnHash(const PawnHashRecord& record);

}  // namespace tolvex
