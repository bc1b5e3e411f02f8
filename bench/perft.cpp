// perft benchmark: build/bench/perft "<FEN>" <depth>; no arguments runs perft 6 from the start,
// a FEN alone perft 6 from it. A FEN that the set-up refuses ends it with status 2.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_position.h"
#include "board/lookup_tables.h"
#include "board/position_setup.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "platform/page_memory.h"
#include "tools/perft.h"

// Counts the leaves of the move tree from one position to a given depth and prints the total, the
// time and the speed. The start position is set up first and a FEN argument then replaces it. The
// count gathers in the global perft_total, zeroed just before the clock starts.
int main(int argc, char** argv) {
  using namespace tolvex;
  control_block = static_cast<ControlBlock*>(AllocatePages(sizeof(ControlBlock)));
  control_block->block_table[0] = static_cast<SmpBlock*>(AllocatePages(sizeof(SmpBlock)));
  control_block->display_mask = SHOW_DEFAULT;
  BuildBoardTables();
  SmpBlock* root = RootBlock();
  SetUpStartPosition(&root->ply_status[0]);
  if (argc >= 2) SetUpBenchPosition("perft", argv[1]);
  const int depth = argc >= 3 ? std::atoi(argv[2]) : 6;
  // Text that is not a number becomes 0 in atoi and is refused here, as is a depth beyond the last
  // ply.
  if (depth < 1 || depth > MAX_SEARCH_PLY) {
    std::fprintf(stderr, "usage: perft \"<FEN>\" <depth 1..%d>\n", MAX_SEARCH_PLY);
    return 1;
  }
  // Counting begins at ply 1, so it needs the status that set-up left at ply 0.
  root->ply_status[1] = root->ply_status[0];
  root->ply_list_start[1] = root->move_store;
  perft_total = 0;
  const auto start = std::chrono::steady_clock::now();
  CountPerftLeaves(root, 1, depth, game_wtm);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("nodes %" PRIu64 " seconds %.3f nps %.0f\n", perft_total, seconds,
              seconds > 0 ? static_cast<double>(perft_total) / seconds : 0.0);
  return 0;
}
