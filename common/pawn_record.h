// The pawn hash table entry: the pawn-structure facts the evaluation reuses.
#pragma once

#include <cstdint>

namespace tolvex {

struct PawnSideInfo {
  std::uint8_t pawn_files;
  std::uint8_t shelter_defects[4];  // king side, e-file, d-file, queen side
  std::uint8_t passed_files;
  std::uint8_t candidate_files;
  std::uint8_t hidden_passed_files;
  std::uint8_t center_square;
  std::uint8_t weak_count;
};

// 48 bytes, six 64-bit words. term_generation is 0 in a cleared record and otherwise names the
// term values the record was scored with, so neither a cleared record (whose key 0 is also the
// key of every position without pawns) nor one scored before a term change ever matches.
struct PawnHashRecord {
  std::uint64_t pawn_key;
  std::uint64_t weak_pawn_squares;
  std::int32_t pawn_score;
  PawnSideInfo black;
  PawnSideInfo white;
  std::uint8_t passer_flags;
  std::uint8_t outside_flags;
  std::uint8_t open_files;
  std::uint8_t protected_pawn_balance;
  std::uint16_t term_generation;
  // 1 when both sides have outside passers, or both outside candidates: then a race decides
  // the outside flags, and where the kings stand decides the race; else the flags follow from
  // the pawns alone and are settled once, with the record.
  std::uint8_t kings_decide_outside;
  std::uint8_t unused;
};

static_assert(sizeof(PawnHashRecord) == 48);

}  // namespace tolvex
