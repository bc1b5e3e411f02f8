// Choosing a move from the opening book before a search, and the most played book reply.
#pragma once

#include <cstdint>

#include "common/book_hooks.h"
#include "common/smp_block.h"

namespace tolvex {

constexpr int BOOK_CANDIDATES = 200;
// The book is consulted only this many own moves after the last book move.
constexpr int BOOK_MOVES_SINCE_LIMIT = 6;

// What the last choice leaves for learning: the "book.bin" cluster of the root position
// (-1 when the position was found only in the books file), how many book moves it offered,
// and the key of the move chosen.
extern std::int32_t book_cluster_offset;
extern int book_moves_found;
extern std::uint64_t book_chosen_key;

// The move of side in the block's current position (ply 1) whose "book.bin" record was
// played most often, or 0.
MoveWord FindMostPlayedBookMove(SmpBlock* block, int side);

struct BookMoveShare {
  MoveWord move;
  int percent;  // its share of the play counts of the position's book moves
};
// The book moves of the block's position at ply 1, wtm to move: the moves that the choice
// would offer ("book moves {...}"), in its order, into shares (room for BOOK_CANDIDATES);
// their number, 0 when the books offer none. What the choice keeps for learning is left as
// it was, so this may run while a book search is under way.
int ListBookMoves(SmpBlock* block, int wtm, BookMoveShare* shares);

}  // namespace tolvex
