// The transposition table: buckets of one depth-preferred and two always-replace slots,
// shared by all threads without locks.
#pragma once

#include <cstdint>

#include "common/smp_block.h"

namespace tolvex {

// Four 32-bit words, read and written one by one; a reader may see a torn slot, so the
// check key is compared and every move is tested before use.
struct HashSlot {
  std::uint32_t score_draft;  // bits 0-16 score + 65536, 17-31 stored depth
  std::uint32_t move_flags;   // 0-20 move, 26 threat, 27-28 bound, 29-31 age
  std::uint32_t check_key_low;
  std::uint32_t check_key_high;
};

struct HashBucket {
  HashSlot slots[3];
};
static_assert(sizeof(HashBucket) == 48);

enum ProbeVerdict : int {
  PROBE_MISS = 0,
  PROBE_FAIL_HIGH = 1,
  PROBE_FAIL_LOW = 2,
  PROBE_EXACT = 3,
  PROBE_SKIP_NULL = 4,
  PROBE_EXACT_TABLEBASE = 5,
};

constexpr int BOUND_NONE = 0;
constexpr int BOUND_LOWER = 1;
constexpr int BOUND_UPPER = 2;
constexpr int BOUND_EXACT = 3;
constexpr int TABLEBASE_DRAFT = 32000;

extern HashBucket* hash_memory;
extern std::uint32_t hash_bucket_count;
extern int hash_index_bits;
extern std::uint32_t hash_index_mask;
extern std::uint64_t hash_memory_bytes;

int ProbeTranspositionTable(SmpBlock* block, int wtm, int ply, int depth, int& alpha, int beta, int& threat);
void RecordTranspositionEntry(SmpBlock* block, int ply, int bound, int score, int depth, int wtm, int threat);
void SeedHashWithPvMove(SmpBlock* block, int ply, int wtm);
void WipeHashTables();
void StripHashScores(int clear_pawn_table);

// Key of the block's position with wtm to move.
inline std::uint64_t PositionKey(const SmpBlock* block, int wtm) {
  return wtm ? block->board_state.hash_key : ~block->board_state.hash_key;
}

}  // namespace tolvex
