// Evaluations per second on one thread over positions from play, with the full window, and
// the pawn hash table's hit rate during fixed-depth searches of some of them.
//   eval [positions file] [search depth]
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_position.h"
#include "board/lookup_tables.h"
#include "board/position_setup.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "eval/evaluate.h"
#include "eval/pawn_hash_table.h"
#include "search/hash_sizing.h"
#include "search/iterative_deepening.h"
#include "search/transposition_table.h"

using namespace tolvex;

namespace {

// Measures how fast RatePosition runs over a list of positions, then searches a sample of them to
// a fixed depth and prints node speed and pawn hash rates. Each FEN is parsed once and kept as a
// Snapshot, so the timed loop only copies a board and a status before each evaluation. Both phases
// work in the root block and in program-wide globals, so the blocks and tables must exist before
// the first set-up.
struct Snapshot {
  BoardState board;
  PlyStatus status;
  int wtm;
};

void SetUp(const std::string& fen) {
  SetUpBenchPosition("eval", fen.c_str());
  SmpBlock* root = RootBlock();
  // The FEN is read into ply 0, but the evaluation loop works at ply 1, so the status is copied up
  // and ply 1's move list starts at the head of the store.
  root->ply_status[1] = root->ply_status[0];
  root->ply_list_start[1] = root->move_store;
}

void PrepareSearchSettings() {
  SetControlDefaults();
  ControlBlock* cb = control_block;
  cb->display_mask = 0;
  cb->fixed_move_time = 900000;
  cb->target_time = 900000;
  drawscore = 1;
  ponder_enabled = 0;
  RootBlock()->in_use = 1;
  RootBlock()->split_ply = 1;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "tests/fixtures/eval-positions.txt";
  const int depth = argc > 2 ? std::atoi(argv[2]) : 8;
  control_block = new ControlBlock{};
  control_block->block_table[0] = new SmpBlock{};
  BuildBoardTables();
  AllocateHashTablesAtStartup();

  std::ifstream in(path);
  std::vector<std::string> fens;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) fens.push_back(line);
  // A file that cannot be opened yields no lines, so it ends here just like an empty one.
  if (fens.empty()) {
    std::fprintf(stderr, "no positions in %s\n", path);
    return 1;
  }
  std::vector<Snapshot> positions;
  for (const std::string& fen : fens) {
    SetUp(fen);
    positions.push_back({RootBlock()->board_state, RootBlock()->ply_status[1], game_wtm});
  }

  SmpBlock* block = RootBlock();
  const int rounds = 2000;
  std::int64_t checksum = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < rounds; ++round) {
    for (const Snapshot& p : positions) {
      block->board_state = p.board;
      block->ply_status[1] = p.status;
      // The sum is printed at the end, which keeps the calls from being optimised away and lets
      // two runs over the same file be compared.
      checksum += RatePosition(block, 1, p.wtm, -99999, 99999);
    }
  }
  const double seconds = Seconds(start);
  const double evaluations = static_cast<double>(rounds) * static_cast<double>(positions.size());
  std::printf("%zu positions, %.0f evaluations in %.2f s: %.0f evaluations per second (checksum %" PRId64 ")\n",
              positions.size(), evaluations, seconds, evaluations / seconds, checksum);

  PrepareSearchSettings();
  // Zeroed after the evaluation loop, so the rates printed below cover the searches alone.
  pawn_hash_probe_count = pawn_hash_hit_count = 0;
  std::uint64_t nodes = 0, evals = 0;
  const auto search_start = std::chrono::steady_clock::now();
  // About twelve of the positions, and each of them when the file holds fewer.
  const std::size_t step = std::max<std::size_t>(fens.size() / 12, 1);
  for (std::size_t i = 0; i < fens.size(); i += step) {
    SetUp(fens[i]);
    WipeHashTables();
    depth_limit = depth;
    previous_pv = {};
    // Both counters restart for each search and are added to the totals after it.
    block->node_count = 0;
    block->eval_count = 0;
    control_block->own_move_search.store(1);
    DriveIterativeDeepening(game_wtm, SEARCH_FOR_MOVE, 0);
    control_block->own_move_search.store(0);
    nodes += block->node_count;
    evals += block->eval_count;
  }
  const double search_seconds = Seconds(search_start);
  std::printf("depth %d searches: %" PRIu64 " nodes in %.2f s, %.0f nodes per second\n", depth, nodes, search_seconds,
              static_cast<double>(nodes) / search_seconds);
  // Each divisor falls back to 1 when its count is 0, so the rate prints as 0.0 instead of
  // dividing by zero.
  std::printf("evaluations %" PRIu64 ", pawn hash probes %" PRIu64 " (%.1f%% of evaluations), hits %" PRIu64
              " (%.1f%%)\n",
              evals, pawn_hash_probe_count, 100.0 * static_cast<double>(pawn_hash_probe_count) / static_cast<double>(evals ? evals : 1),
              pawn_hash_hit_count,
              100.0 * static_cast<double>(pawn_hash_hit_count) /
                  static_cast<double>(pawn_hash_probe_count ? pawn_hash_probe_count : 1));
  return 0;
}
