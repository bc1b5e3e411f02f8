// A plain, generic reading of the index scheme for the tests: the table name and the side are
// interpreted at run time, men are numbered by counting squares, group offsets by summing the
// placements of earlier king pairs. Slow; shares nothing with the members but the constant
// king-pair tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex::testing {

// Squares of one side by letter: "p", "n", "b", "r", "q" men in the slots of a square list.
std::uint64_t ReferenceIndex(std::string_view table, int side, const std::int32_t* first, const std::int32_t* second,
                             int enpassant, int flip);

// A random legal position of the table with the given side to move, as the probe passes it
// (first-named side White, flip 0); with `enpassant` set, one where the side to move can
// capture en passant. Returns false when the table has no such position.
struct RandomPosition {
  std::int32_t first[16];
  std::int32_t second[16];
  int enpassant;
};
bool MakeRandomPosition(std::string_view table, int side, bool enpassant, std::uint64_t* seed, RandomPosition* out);

// The same position with colours exchanged: lists swapped, every square rank-mirrored.
RandomPosition ExchangeColours(const RandomPosition& position);

}  // namespace tolvex::testing
