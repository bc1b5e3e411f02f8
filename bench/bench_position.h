// The position a benchmark is given: one that the set-up refuses ends the benchmark, so that
// it never measures another position in its place.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "board/position_setup.h"
#include "common/control_block.h"
#include "common/words.h"

namespace tolvex {

constexpr int BENCH_REFUSED_POSITION_EXIT = 2;

// Sets up the FEN in the root block, or names it on standard error and ends the program.
inline void SetUpBenchPosition(const char* program, const char* fen) {
  WordBuffers words;
  const int count = BreakLineIntoWords(fen, " ", words.words);
  if (ReadFenPosition(&RootBlock()->ply_status[0], count, words.words, 0) == FenLoad::kLoaded) return;
  std::fprintf(stderr, "%s: the set-up refuses the position \"%s\"\n", program, fen);
  std::exit(BENCH_REFUSED_POSITION_EXIT);
}

}  // namespace tolvex
