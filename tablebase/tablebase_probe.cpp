// Probing the endgame tablebases: find the table by material, index the position, read it.
#include "tablebase/tablebase_probe.h"

#include "common/control_block.h"
#include "tablebase/block_cache.h"
#include "tablebase/material_tree.h"
#include "tablebase/piece_square_list.h"
#include "tablebase/table_values.h"
#include "tablebase/tablebase_registry.h"

namespace tolvex {

int tb_max_pieces = 0;
int tb_probe_limit = 0;
int egtb_enabled = 0;

namespace {

bool SideRegistered(const TablebaseDescriptor& d, int side) {
  const int slot = (d.table_flags & TB_SHARED_FILE) ? 0 : side;
  const int parts = TablebasePartCount(d.table_id, slot);
  for (int part = 0; part < parts; ++part) {
    if (d.part_path[slot][part].load(std::memory_order_relaxed) != nullptr) return true;
  }
  return false;
}

}  // namespace

// A stored 32766 is a mate in one for the side to move, which the search scores 32766; a
// stored -32766 is being mated at once, -32768.
constexpr int STORED_MATE_IN_ONE = 32766;

int ConvertTablebaseValue(int value, int wtm) {
  if (value > 0) return 2 * value - STORED_MATE_IN_ONE;
  if (value < 0) return 2 * value + STORED_MATE_IN_ONE - 2;
  return control_block->draw_value[wtm];
}

int LookUpTablebaseScore(SmpBlock* block, int ply, int wtm, int& score) {
  PieceSquareList white;
  PieceSquareList black;
  MaterialCounts counts;
  BuildPieceSquareLists(block->board_state, &white, &black, &counts);
  std::int32_t id = FindTablebaseId(counts);
  if (id == 0) return 0;
  const bool reversed = id < 0;
  if (reversed) id = -id;
  const PieceSquareList& first = reversed ? black : white;
  const PieceSquareList& second = reversed ? white : black;
  // Side 0: the table's first-named side is to move.
  const int side = (wtm != 0) == !reversed ? 0 : 1;
  const TablebaseDescriptor& d = tablebase_descriptors[id];
  if (!SideRegistered(d, side)) return 0;
  const int square = block->ply_status[ply].enpassant_square;
  const int enpassant = square == 0 ? NO_ENPASSANT_SQUARE : square;
  const std::uint64_t index = d.index_function[side](first.data(), second.data(), enpassant, reversed ? 1 : 0);
  const std::int32_t value = ReadTablebaseValue(id, side, index);
  if (value == UNKNOWN_TABLE_VALUE) return 0;
  score = ConvertTablebaseValue(value, wtm);
  return 1;
}

}  // namespace tolvex
