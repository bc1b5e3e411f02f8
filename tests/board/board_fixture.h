// A process-wide engine state for board tests: the shared record, the root block, the tables.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/lookup_tables.h"
#include "board/position_setup.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "common/words.h"
#include "platform/page_memory.h"

namespace tolvex::testing {

inline SmpBlock* PrepareBoardEngine() {
  if (control_block == nullptr) {
    control_block = static_cast<ControlBlock*>(AllocatePages(sizeof(ControlBlock)));
    control_block->block_table[0] = static_cast<SmpBlock*>(AllocatePages(sizeof(SmpBlock)));
    SetControlDefaults();
    BuildBoardTables();
  }
  SmpBlock* root = RootBlock();
  root->ply_list_start[1] = root->move_store;
  return root;
}

// Sets up a FEN on the root block's game status; returns the root block.
inline SmpBlock* SetUpFen(const std::string& fen) {
  SmpBlock* root = PrepareBoardEngine();
  start_fen[0] = 0;
  WordBuffers buffers;
  const int count = BreakLineIntoWords(fen.c_str(), " ", buffers.words);
  LoadPositionFromFen(&root->ply_status[0], count, buffers.words, 0);
  root->ply_status[1] = root->ply_status[0];
  root->ply_list_start[1] = root->move_store;
  return root;
}

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override { root_ = PrepareBoardEngine(); }
  SmpBlock* Fen(const std::string& fen) { return root_ = SetUpFen(fen); }
  SmpBlock* root_ = nullptr;
};

}  // namespace tolvex::testing
