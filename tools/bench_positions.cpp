/*
 * Measures search speed on a fixed table of positions. RunBenchPositions saves the settings it
 * will change, then SearchBenchPosition loads each table entry into the root block, searches it
 * and hands back its nodes and time, which are summed into one report. The depth limit, move time
 * and display mask are shared with normal play, so they are put back before the new game starts.
 */
#include "tools/bench_positions.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "board/position_setup.h"
#include "common/book_hooks.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "common/print.h"
#include "common/search_hooks.h"
#include "common/words.h"
#include "tools/position_search.h"

namespace tolvex {

namespace {

// The strings become separate words for the FEN loader, so each must fit COMMAND_WORD_SIZE;
// snprintf would cut a longer one silently.
struct BenchPosition {
  const char* placement;
  const char* side;
  const char* castling;  // nullptr: no castling rights
  int depth;
};

constexpr BenchPosition bench_positions[] = {
    {"3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5", "w", nullptr, 13},
    {"rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R", "w", "KQkq", 13},
    {"4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8", "w", nullptr, 16},
    {"r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1", "b", nullptr, 13},
    {"2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1", "b", nullptr, 14},
    {"r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1", "b", "kq", 13},
};

// Searches one position as the program's own move; returns its node count and adds its time.
std::uint64_t SearchBenchPosition(const BenchPosition& position, std::int64_t& centiseconds) {
  ControlBlock* cb = control_block;
  SmpBlock* root = RootBlock();
  WordBuffers words;
  std::snprintf(words.words[0], COMMAND_WORD_SIZE, "%s", position.placement);
  std::snprintf(words.words[1], COMMAND_WORD_SIZE, "%s", position.side);
  int count = 2;
  if (position.castling != nullptr) {
    std::snprintf(words.words[2], COMMAND_WORD_SIZE, "%s", position.castling);
    // The count tells the loader how many words were written: two when castling is nullptr, three
    // for "KQkq".
    count = 3;
  }
  // The position goes to the start of ply_status, which SearchPositionAfresh copies to ply 1, so
  // loading must come before the search.
  LoadPositionFromFen(root->ply_status, count, words.words, 0);
  depth_limit = position.depth;
  SearchPositionAfresh(root);
  centiseconds += static_cast<std::int64_t>(cb->move_end_time - cb->move_start_time);
  return root->node_count;
}

}  // namespace

void RunBenchPositions() {
  ControlBlock* cb = control_block;
  const int saved_fixed_time = cb->fixed_move_time;
  const int saved_depth_limit = depth_limit;
  const int saved_mask = cb->display_mask;
  cb->fixed_move_time = 90000;
  cb->display_mask = SHOW_TIME;
  SuspendBooks();

  EmitMessage(SHOW_ALWAYS, "Running benchmark. . .\n");
  std::uint64_t nodes = 0;
  std::int64_t centiseconds = 0;
  for (const BenchPosition& position : bench_positions) {
    WriteDirect(".");
    nodes += SearchBenchPosition(position, centiseconds);
  }
  WriteDirect("\n");
  // The sum is in centiseconds: 250 becomes 2.5 seconds, and 1000000 nodes then give 400000 per
  // second.
  const double seconds = static_cast<double>(centiseconds) * 0.01;
  // A run too short to time is reported over one centisecond rather than divided by zero.
  const double speed = static_cast<double>(nodes) / (seconds > 0 ? seconds : 0.01);
  EmitMessage(SHOW_ALWAYS, "Total nodes: %" PRIu64 "\n", nodes);
  EmitMessage(SHOW_ALWAYS, "Raw nodes per second: %f\n", speed);
  EmitMessage(SHOW_ALWAYS, "Total elapsed time: %f\n", seconds);

  command_source = stdin;
  cb->display_mask = saved_mask;
  cb->fixed_move_time = saved_fixed_time;
  depth_limit = saved_depth_limit;
  ResumeBooks();
  test_exit_count = 99;
  StartFreshGame();
}

}  // namespace tolvex
