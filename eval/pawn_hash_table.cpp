#include "eval/pawn_hash_table.h"

#include <cstring>

namespace tolvex {

PawnHashRecord* pawn_hash_memory = nullptr;
std::uint32_t pawn_record_count = 0;
int pawn_index_bits = 0;
std::uint32_t pawn_index_mask = 0;
std::uint64_t pawn_hash_memory_bytes = 0;

void ResetPawnHashRecords() {
  if (pawn_hash_memory == nullptr) return;
  std::memset(static_cast<void*>(pawn_hash_memory), 0,
              sizeof(PawnHashRecord) * static_cast<std::size_t>(pawn_record_count));
}

}  // namespace tolvex
