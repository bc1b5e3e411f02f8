// The inverse of the index scheme, and the search for a table side's last legal index: the
// tool that derives the entry counts of the descriptors, and the tests, use them.
#pragma once

#include <cstdint>

#include "tbindex/index_function.h"
#include "tbindex/index_plan.h"

namespace tolvex {

// A position as the index functions take it: both lists with the first-named side White
// (flip 0), the en-passant square or 127, and the side to move (0 the first-named side).
struct IndexedPosition {
  std::int32_t first[LIST_SLOTS];
  std::int32_t second[LIST_SLOTS];
  int enpassant;
  int side;
};

// Which en-passant positions count as legal. Both readings require the en-passant square and
// the square the pawn came from to be empty and the side not to move not to be in check; the
// strict one also requires the position before the double step to have been legal (the side
// now to move not in check but by the advanced pawn or a line it opened).
enum EnPassantReading : int { EP_READING_PLAIN, EP_READING_STRICT };

// The placement that `index` numbers in the member's normal form; false when the index lies
// outside the member's range. Men of different types may share a square: the caller tests.
bool DecodeTablebaseIndex(const MemberPlan& plan, std::uint64_t index, IndexedPosition* position);

// Men on distinct squares, pawns on ranks 2-7, kings apart, the side not to move not in check,
// and for an en-passant square a capture that the reading admits.
bool IsLegalIndexedPosition(const MemberPlan& plan, const IndexedPosition& position, int ep_reading);

// One more than the largest index of a legal position whose member index is that index,
// searched down from the top of the range; 0 when none is found. `steps` counts the indexes
// tried.
std::uint64_t FindTablebaseEntries(const MemberPlan& plan, TablebaseIndexFunction member, int ep_reading,
                                   std::uint64_t* steps);

}  // namespace tolvex
