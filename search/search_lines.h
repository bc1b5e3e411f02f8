// Principal-variation bookkeeping and killers, shared by the search routines.
#pragma once

#include "common/control_block.h"
#include "common/smp_block.h"

namespace tolvex {

// The line of ply becomes the line of ply - 1, behind the move that led to ply.
inline void BackUpLine(SmpBlock* block, int ply) {
  PvLine& parent = block->pv_lines[ply - 1];
  const PvLine& child = block->pv_lines[ply];
  for (int p = ply; p <= child.pathl && p <= MAX_SEARCH_PLY; ++p) parent.path_moves[p] = child.path_moves[p];
  parent.pathl = child.pathl;
  parent.path_end_kind = child.path_end_kind;
  parent.path_depth = child.path_depth;
  parent.path_moves[ply - 1] = block->current_move[ply - 1];
}

// The node at ply ends the line: ply - 1 keeps only the move that led here.
inline void EndLineHere(SmpBlock* block, int ply, PathEndKind end_kind) {
  PvLine& parent = block->pv_lines[ply - 1];
  parent.path_moves[ply - 1] = block->current_move[ply - 1];
  parent.pathl = static_cast<std::uint8_t>(ply - 1);
  parent.path_end_kind = end_kind;
  parent.path_depth = static_cast<std::uint8_t>(control_block->search_iteration);
}

// Captures and promotions are never killers; a new killer pushes the old first one down.
inline void RememberKillerMove(SmpBlock* block, int ply, MoveWord move) {
  if (move & MOVE_CAPTURE_OR_PROMOTE_MASK) return;
  KillerPair& killers = block->killer_moves[ply];
  if (move == killers.first) return;
  killers.second = killers.first;
  killers.first = move;
}

}  // namespace tolvex
