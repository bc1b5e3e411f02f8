// Adaptive table sizing, set by "adaptive" and applied by each "level" command.
#pragma once

#include <cstdint>

namespace tolvex {

extern std::int64_t adaptive_nps;
extern std::int64_t adaptive_hash_lower;
extern std::int64_t adaptive_hash_upper;
extern std::int64_t adaptive_pawn_hash_lower;
extern std::int64_t adaptive_pawn_hash_upper;

// Sizes both tables for the time the coming move may take; nothing when sizing is off.
void ApplyAdaptiveSizing();

}  // namespace tolvex
