// Helpers for index tests: square lists from text and the member of a table side.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "tablebase/tablebase_descriptor.h"
#include "tbindex/index_constants.h"
#include "tbindex/index_tables.h"

namespace tolvex::testing {

using SquareList = std::array<std::int32_t, LIST_SLOTS>;

inline int ParseSquare(std::string_view text) { return (text[0] - 'a') + 8 * (text[1] - '1'); }

// "Kd4 Qa1 Pe2": men by letter and square, each type filling its slots in the order given.
// Unused slots hold 99, which no member may read.
inline SquareList Men(std::string_view text) {
  SquareList list;
  list.fill(99);
  int used[6] = {};
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    const char letter = text[at];
    const int square = ParseSquare(text.substr(at + 1, 2));
    at += 3;
    switch (letter) {
      case 'K': list[LIST_KING] = square; break;
      case 'P': list[LIST_PAWNS + used[0]++] = square; break;
      case 'N': list[LIST_KNIGHTS + used[1]++] = square; break;
      case 'B': list[LIST_BISHOPS + used[2]++] = square; break;
      case 'R': list[LIST_ROOKS + used[3]++] = square; break;
      default: list[LIST_QUEENS + used[4]++] = square; break;
    }
  }
  return list;
}

inline int TableId(std::string_view name) {
  for (int id = 0; id < TABLEBASE_COUNT; ++id) {
    if (TABLEBASE_NAMES[id] == name) return id;
  }
  ADD_FAILURE() << "no table " << name;
  return 0;
}

inline TablebaseIndexFunction Member(std::string_view name, int side) {
  BuildTablebaseIndexTables();
  return tablebase_descriptors[TableId(name)].index_function[side];
}

inline std::uint64_t IndexOf(std::string_view name, int side, std::string_view first, std::string_view second,
                             int enpassant = NO_ENPASSANT_SQUARE, int flip = 0) {
  const SquareList f = Men(first);
  const SquareList s = Men(second);
  return Member(name, side)(f.data(), s.data(), enpassant, flip);
}

}  // namespace tolvex::testing
