// Shared set-up for the move text, validator and editor tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "board/lookup_tables.h"
#include "board/position_setup.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "common/words.h"
#include "platform/page_memory.h"

namespace tolvex::text_test {

inline void EnsureBoardReady() {
  static bool ready = false;
  if (ready) return;
  control_block = static_cast<ControlBlock*>(AllocatePages(sizeof(ControlBlock)));
  control_block->block_table[0] = static_cast<SmpBlock*>(AllocatePages(sizeof(SmpBlock)));
  BuildBoardTables();
  ready = true;
}

// A fresh start position with everything shown, as at the console.
inline void ResetGame() {
  EnsureBoardReady();
  control_block->display_mask = 0xcff;
  start_fen[0] = 0;
  long_notation = 0;
  xboard_mode = 0;
  SetUpStartPosition(&RootBlock()->ply_status[0]);
}

// Sets up a FEN position; fails the test when set-up printed anything (a refused FEN).
inline void LoadFen(const std::string& fen) {
  WordBuffers buffers;
  const int count = BreakLineIntoWords(fen.c_str(), " ", buffers.words);
  testing::internal::CaptureStdout();
  LoadPositionFromFen(&RootBlock()->ply_status[0], count, buffers.words, 0);
  const std::string output = testing::internal::GetCapturedStdout();
  ASSERT_EQ(output, "") << fen;
}

inline std::string SquareName(int square) {
  return {static_cast<char>('a' + (square & 7)), static_cast<char>('1' + (square >> 3))};
}

// from-to coordinates with a promotion letter, "none" for 0.
inline std::string Coordinates(MoveWord move) {
  if (move == 0) return "none";
  std::string text = SquareName(move & 63) + SquareName((move >> 6) & 63);
  const int promote = (move >> 18) & 7;
  if (promote) text += " pnk brq"[promote];
  return text;
}

}  // namespace tolvex::text_test
