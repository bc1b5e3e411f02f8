// Shared set-up for the move text, validator and editor tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "board/position_setup.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "common/words.h"
#include "tests/board/board_fixture.h"

namespace tolvex::text_test {

// A fresh start position with everything shown, as at the console.
inline void ResetGame() {
  tolvex::testing::PrepareBoardEngine();
  control_block->display_mask = SHOW_DEFAULT;
  start_fen[0] = 0;
  long_notation = 0;
  xboard_mode = 0;
  SetUpStartPosition(&RootBlock()->ply_status[0]);
}

// Sets up a FEN position; fails the test when set-up printed anything (a refused FEN).
inline void LoadFen(const std::string& fen) {
  WordBuffers buffers;
  const int count = BreakLineIntoWords(fen.c_str(), " ", buffers.words);
  ::testing::internal::CaptureStdout();
  LoadPositionFromFen(&RootBlock()->ply_status[0], count, buffers.words, 0);
  const std::string output = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(output, "") << fen;
}

// A file name of its own for this test process: tests run side by side.
inline std::string UniqueTempPath(const char* tag) {
  static const unsigned salt = std::random_device{}();
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return ::testing::TempDir() + "tolvex_" + (test ? test->name() : "none") + "_" + tag + "_" +
         std::to_string(salt) + ".txt";
}

// Everything the stream holds from its start.
inline std::string ReadWholeStream(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  return text;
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
