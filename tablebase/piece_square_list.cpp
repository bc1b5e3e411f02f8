// Square lists straight from the piece sets, highest square first.
#include "tablebase/piece_square_list.h"

namespace tolvex {

namespace {

// Lists a set into three slots from `slot` and returns how many men it holds.
std::int32_t ListType(Bitboard set, PieceSquareList* list, int slot) {
  std::int32_t count = 0;
  while (set) {
    const int square = 63 - __builtin_clzll(set);
    set ^= SquareSet(square);
    if (count < 3) (*list)[slot + count] = square;
    ++count;
  }
  return count;
}

void ListSide(const Bitboard (&sets)[5], int king, PieceSquareList* list, std::int32_t* counts) {
  list->fill(0);
  constexpr int slots[5] = {LIST_PAWNS, LIST_KNIGHTS, LIST_BISHOPS, LIST_ROOKS, LIST_QUEENS};
  for (int t = 0; t < 5; ++t) counts[t] = ListType(sets[t], list, slots[t]);
  (*list)[LIST_KING] = king;
}

}  // namespace

void BuildPieceSquareLists(const BoardState& position, PieceSquareList* white, PieceSquareList* black,
                           MaterialCounts* counts) {
  const Bitboard white_sets[5] = {position.w_pawn, position.w_knight, position.w_bishop, position.w_rook,
                                  position.w_queen};
  const Bitboard black_sets[5] = {position.b_pawn, position.b_knight, position.b_bishop, position.b_rook,
                                  position.b_queen};
  ListSide(white_sets, position.white_king, white, counts->data());
  ListSide(black_sets, position.black_king, black, counts->data() + 5);
}

}  // namespace tolvex
