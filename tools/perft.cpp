// Perft: the leaves of the legal-move tree, counted by making and unmaking every move.
#include "tools/perft.h"

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/move_walk.h"

namespace tolvex {

std::uint64_t perft_total = 0;

namespace {

template <int W>
void CountLeavesFor(SmpBlock* tree, int ply, int depth);

// What every walker over the moves of one position needs: each move is made as the generator
// hands it on, without a list, with the piece and the fields known to be empty fixed when
// compiling. Only a move of a man that may expose the king gets the attack test.
template <int W>
struct PositionWalk {
  SmpBlock* tree;
  int ply;
  Bitboard exposing;
  MoveStart start;

  PositionWalk(SmpBlock* tree, int ply)
      : tree(tree), ply(ply), exposing(MenThatMayExposeKing(tree, ply, W)), start(TakeMoveStart(tree, ply)) {}

  template <int Piece>
  [[gnu::always_inline]] bool LegalAfterMaking(MoveWord move) const {
    return !(Piece == PIECE_KING || ((exposing >> MoveFrom(move)) & 1)) || !SideInCheck(tree, W);
  }
};

// The last ply: each legal move is one leaf.
template <int W>
struct LastPlyCounter : PositionWalk<W> {
  std::uint64_t leaves = 0;

  using PositionWalk<W>::PositionWalk;

  template <int Piece, int Shape>
  [[gnu::always_inline]] void Take(MoveWord move) {
    ApplyPieceMoveFrom<W, Piece, Shape>(this->tree, move, this->ply, this->start);
    leaves += this->template LegalAfterMaking<Piece>(move);
    RetractPieceMove<W, Piece, Shape>(this->tree, move, this->ply);
  }
};

// An inner ply: each legal move leads one ply deeper, so no position below the root has a
// king to take.
template <int W>
struct InnerPlyWalker : PositionWalk<W> {
  int depth;

  InnerPlyWalker(SmpBlock* tree, int ply, int depth) : PositionWalk<W>(tree, ply), depth(depth) {}

  template <int Piece, int Shape>
  [[gnu::always_inline]] void Take(MoveWord move) {
    ApplyPieceMoveFrom<W, Piece, Shape>(this->tree, move, this->ply, this->start);
    if (this->template LegalAfterMaking<Piece>(move)) CountLeavesFor<!W>(this->tree, this->ply + 1, depth - 1);
    RetractPieceMove<W, Piece, Shape>(this->tree, move, this->ply);
  }
};

template <int W>
void CountLeavesFor(SmpBlock* tree, int ply, int depth) {
  if (depth == 1) {
    LastPlyCounter<W> counter(tree, ply);
    WalkEveryMove<W>(tree, ply, counter);
    perft_total += counter.leaves;
  } else {
    InnerPlyWalker<W> walker(tree, ply, depth);
    WalkEveryMove<W>(tree, ply, walker);
  }
}

}  // namespace

void CountPerftLeaves(SmpBlock* tree, int ply, int depth, int wtm) {
  // With the other side in check, the last move left its own king attacked: no legal move led here.
  if (SideInCheck(tree, !wtm)) return;
  if (wtm)
    CountLeavesFor<1>(tree, ply, depth);
  else
    CountLeavesFor<0>(tree, ply, depth);
}

}  // namespace tolvex
