// Search benchmark: fixed-depth searches of a dozen positions, cold tables.
// build/bench/search [depth offset] [threads] [hash megabytes] [smpmin] [smpgroup]: prints
// per-position and total nodes, seconds and nps, and how often idle threads slept; time to
// depth compares thread counts. Hash 0 keeps the small start-up table; the default is 64
// megabytes. The split settings keep the engine's defaults unless given. Helpers start before
// the first position's clock (a game starts them once); their start-up is printed apart.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <algorithm>
#include <cstdlib>

#include "board/lookup_tables.h"
#include "board/position_setup.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "common/words.h"
#include "platform/page_memory.h"
#include "search/hash_sizing.h"
#include "search/helper_threads.h"
#include "search/iterative_deepening.h"
#include "search/thread_wake.h"
#include "search/transposition_table.h"

namespace {

// The depth belongs to the position, since sparse endgames can be searched much deeper than full
// boards in similar time. The command line's offset is added to it.
struct BenchPosition {
  const char* fen;
  int depth;
};

constexpr BenchPosition kPositions[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 13},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 10},
    {"3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - -", 13},
    {"rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq -", 12},
    {"4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w - -", 16},
    {"r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - -", 13},
    {"2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1 b - -", 12},
    {"r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq -", 13},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 16},
    {"r1bq1rk1/pp2nppp/2n1p3/3pP3/1b1P4/2NB1N2/PP3PPP/R1BQ1RK1 w - -", 11},
    {"8/8/1k6/8/2K5/8/1P6/8 w - -", 24},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -", 11},
};

constexpr int kDefaultHashMegabytes = 64;

// Builds the state a search needs, in dependency order: the control block and root block, then the
// board tables, then the defaults with this benchmark's own values on top, and last the hash
// tables. Changing a setting before SetControlDefaults would risk losing it.
void PrepareProcess(int hash_megabytes) {
  using namespace tolvex;
  control_block = static_cast<ControlBlock*>(AllocatePages(sizeof(ControlBlock)));
  SmpBlock* root = static_cast<SmpBlock*>(AllocatePages(sizeof(SmpBlock)));
  root->in_use = 1;
  root->split_ply = 1;
  control_block->block_table[0] = root;
  BuildBoardTables();
  SetControlDefaults();
  ControlBlock* cb = control_block;
  cb->display_mask = 0;
  cb->fixed_move_time = 360000;
  AllocateHashTablesAtStartup();
  // Megabytes become bytes by a shift of 20: 64 gives 67108864. The value is widened to 64 bits
  // first, because 2048 megabytes is already 2^31 bytes and does not fit an int.
  if (hash_megabytes > 0) ResizeHashTable(std::int64_t{hash_megabytes} << 20);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tolvex;
  const int offset = argc > 1 ? std::atoi(argv[1]) : 0;
  const int threads = argc > 2 ? std::atoi(argv[2]) : 1;
  const int hash_megabytes = argc > 3 ? std::atoi(argv[3]) : kDefaultHashMegabytes;
  PrepareProcess(hash_megabytes);
  // The split settings are applied after PrepareProcess, which creates the control block and fills
  // in the defaults that these arguments replace.
  if (argc > 4) control_block->smp_min_depth_percent = std::atoi(argv[4]);
  if (argc > 5) control_block->smp_group_limit = std::atoi(argv[5]);
  SetThreadCount(threads);
  // Helpers are started once, under a clock of their own, so thread creation does not weigh on the
  // first position.
  const auto launch = std::chrono::steady_clock::now();
  StartSearchHelpers();
  std::printf("helpers started in %.3f seconds\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - launch).count());
  SmpBlock* root = RootBlock();
  std::uint64_t total_nodes = 0;
  double total_seconds = 0;
  long long total_splits = 0;
  long long total_aborts = 0;
  for (const BenchPosition& position : kPositions) {
    // Loading the position and wiping the tables happen before the clock starts, so the time to
    // clear a large hash table is not charged to the search.
    WordBuffers buffers;
    const int count = BreakLineIntoWords(position.fen, " ", buffers.words);
    LoadPositionFromFen(&root->ply_status[0], count, buffers.words, 0);
    // The search begins at ply 1, so the loaded status is copied there from ply 0.
    root->ply_status[1] = root->ply_status[0];
    WipeHashTables();
    // Together with the wiped tables this makes the start cold: no best line of the previous
    // position guides the new search.
    previous_pv = {};
    // A large negative offset is held at depth 1: 10 with an offset of -12 would give -2. The
    // position of depth 24 still runs to 12 with that offset.
    depth_limit = std::max(1, position.depth + offset);
    // The flag stays up during the search and is lowered before the next position is set up.
    control_block->own_move_search = 1;
    const auto start = std::chrono::steady_clock::now();
    DriveIterativeDeepening(game_wtm, SEARCH_FOR_MOVE, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    control_block->own_move_search = 0;
    std::printf("depth %2d  nodes %12" PRIu64 "  seconds %7.3f  %s\n", depth_limit, root->node_count, seconds,
                position.fen);
    total_nodes += root->node_count;
    // The split counters are read after each search and summed here, so the last line covers the
    // whole run.
    total_splits += control_block->split_count.load();
    total_aborts += control_block->split_abort_count.load();
    total_seconds += seconds;
  }
  // The helpers are ended before the summary, so the idle figures are read when the searches are
  // over.
  EndHelpersForExit();
  std::printf("threads %d  smpmin %d  smpgroup %d  ", threads, control_block->smp_min_depth_percent,
              control_block->smp_group_limit);
  std::printf("total nodes %" PRIu64 " seconds %.3f nps %.0f\n", total_nodes, total_seconds,
              total_seconds > 0 ? static_cast<double>(total_nodes) / total_seconds : 0.0);
  // The wait and sleep counts are not summed per position like the splits; they are read once, at
  // the end.
  std::printf("splits %lld  aborts %lld  idle waits past the spin %" PRIu64 "  sleeps %" PRIu64 "\n",
              total_splits, total_aborts,
              idle_wait_counts.waits.load(), idle_wait_counts.sleeps.load());
  return 0;
}
