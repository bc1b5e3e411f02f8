// Threaded searches: helper start and exit lines, splits, scores against one thread, and a
// stress run of starting, lowering, raising and ending helpers between searches. These are
// the tests the ThreadSanitizer build runs (names begin with "Parallel").
#include "search/helper_threads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/control_block.h"
#include "common/game_state.h"
#include "common/numa_layout.h"
#include "platform/threads.h"
#include "search/iterative_deepening.h"
#include "search/parallel_split.h"
#include "tests/search/search_harness.h"

namespace tolvex {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

constexpr const char* kMiddlegame = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";

// Quiet positions: no capture or threat decides the first moves.
constexpr const char* kQuietPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r1bq1rk1/pp2nppp/2n1p3/3pP3/1b1P4/2NB1N2/PP3PPP/R1BQ1RK1 w - -",
    "2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1 b - -",
    "4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w - -",
};

class ParallelSearchTest : public testing::SearchRecordTest {
 protected:
  void SetUp() override {
    SearchRecordTest::SetUp();
    control_block->fixed_move_time = 360000;  // depth decides, never the clock
    control_block->threads_exit = 0;
  }
  void TearDown() override {
    CaptureStdout();
    // EndHelperThreads prints nothing when the count is 0, as the one-thread test shows. A test
    // that left 0 behind gets 1 here, so helpers are ended in the ordinary way before the count
    // goes back to 0.
    if (control_block->thread_count == 0) control_block->thread_count = 1;
    EndHelperThreads();
    SetThreadCount(0);
    GetCapturedStdout();
  }

  struct Outcome {
    int score;
    std::string output;
  };

  // Runs one search to the given depth and returns its score with everything it printed. The
  // previous line is cleared first so that one search does not hand its best moves to the next,
  // and own_move_search is set only around the call.
  Outcome Search(const char* fen, int depth) {
    testing::LoadTestPosition(fen);
    depth_limit = depth;
    previous_pv = {};
    control_block->own_move_search = 1;
    CaptureStdout();
    const int score = DriveIterativeDeepening(game_wtm, SEARCH_FOR_MOVE, 0);
    Outcome outcome{score, GetCapturedStdout()};
    control_block->own_move_search = 0;
    return outcome;
  }

  // Output of a thread command, captured whole.
  template <typename Command>
  static std::string Captured(Command command) {
    // GoogleTest allows one standard output capture at a time, so a command passed here must not
    // capture by itself, as Search does.
    CaptureStdout();
    command();
    return GetCapturedStdout();
  }
};

bool StartsWith(const std::string& text, const char* head) { return text.rfind(head, 0) == 0; }
bool EndsWith(const std::string& text, const char* tail) {
  const std::string end(tail);
  // The size test comes first because the subtraction would wrap around for a text shorter than
  // the tail.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The helper lines of a search's output, in order.
std::string ThreadLines(const std::string& output) {
  std::istringstream in(output);
  std::string text;
  std::string kept;
  while (std::getline(in, text)) {
    // The match is case-sensitive, so placement lines such as "Starting thread on node 1" are left
    // out and only the plain start and exit lines are kept.
    if (StartsWith(text, "starting thread ") || (StartsWith(text, "thread ") && EndsWith(text, " exiting")) ||
        text == "parallel threads terminated.") {
      kept += text + "\n";
    }
  }
  return kept;
}

TEST_F(ParallelSearchTest, ParallelHelpersStartOnceAndEndWithExactLines) {
  SetThreadCount(4);
  // The count includes the searching thread, so 4 means helpers 1 to 3. They appear during the
  // first search, not in SetThreadCount, and stay alive for the second.
  EXPECT_EQ(ThreadLines(Search(kMiddlegame, 3).output), "starting thread 1\nstarting thread 2\nstarting thread 3\n");
  EXPECT_EQ(ThreadLines(Search(kMiddlegame, 3).output), "");

  // Lowering ends the helpers beyond the count; raising again starts none before "new".
  EXPECT_EQ(Captured([] { SetThreadCount(2); }), "thread 2 exiting\nthread 3 exiting\n");
  EXPECT_EQ(control_block->thread_count, 2);
  EXPECT_EQ(Captured([] { SetThreadCount(4); }), "");
  EXPECT_EQ(ThreadLines(Search(kMiddlegame, 3).output), "");

  // Only helper 1 is left to exit: 2 and 3 ended when the count was lowered, and raising it did
  // not bring them back. Ending the helpers resets helper_threads_started, which lets the next
  // search start all three again.
  EXPECT_EQ(Captured([] { EndHelperThreads(); }), "parallel threads terminated.\nthread 1 exiting\n");
  EXPECT_EQ(control_block->helper_threads_started, 0);
  EXPECT_EQ(ThreadLines(Search(kMiddlegame, 3).output), "starting thread 1\nstarting thread 2\nstarting thread 3\n");
  EXPECT_EQ(Captured([] { EndHelperThreads(); }),
            "parallel threads terminated.\nthread 1 exiting\nthread 2 exiting\nthread 3 exiting\n");
}

TEST_F(ParallelSearchTest, ParallelOneThreadStartsNoHelperAndNeverSplits) {
  for (int count : {0, 1}) {
    SetThreadCount(count);
    const Outcome outcome = Search(kMiddlegame, 5);
    EXPECT_EQ(ThreadLines(outcome.output), "") << count;
    EXPECT_EQ(control_block->split_count.load(), 0) << count;
    EXPECT_EQ(control_block->helper_threads_started, 0) << count;
  }
  // "new" with no thread count says nothing.
  control_block->thread_count = 0;
  EXPECT_EQ(Captured([] { EndHelperThreads(); }), "");
}

TEST_F(ParallelSearchTest, ParallelDeepSearchWithFourThreadsSplits) {
  SetThreadCount(4);
  const Outcome outcome = Search(kMiddlegame, 10);
  EXPECT_GT(control_block->split_count.load(), 0);
  EXPECT_GT(control_block->blocks_in_use_peak.load(), 0);
  EXPECT_GE(RootBlock()->pv_lines[0].pathl, 1);
  // The statistics line reports the splits.
  const std::string splits = "splits=" + std::to_string(control_block->split_count.load());
  EXPECT_NE(outcome.output.find(splits), std::string::npos) << outcome.output;
  // Every split block came back.
  for (int i = 1; i < BLOCK_TABLE_SIZE; ++i) {
    const SmpBlock* block = control_block->block_table[i];
    if (block != nullptr) {
      EXPECT_EQ(block->in_use, 0) << i;
    }
  }
}

TEST_F(ParallelSearchTest, ParallelRestartedHelpersReuseTheirClearedBlocks) {
  SetThreadCount(3);
  Search(kMiddlegame, 6);
  // The addresses are copied before the helpers end. Equal addresses after the second search show
  // that the blocks outlive their threads and are not allocated anew.
  std::vector<SmpBlock*> before(control_block->block_table, control_block->block_table + BLOCK_TABLE_SIZE);
  CaptureStdout();
  EndHelperThreads();
  GetCapturedStdout();
  Search(kMiddlegame, 6);
  for (int i = 0; i < BLOCK_TABLE_SIZE; ++i) {
    EXPECT_EQ(control_block->block_table[i], before[i]) << i;
  }
  for (int i = 1; i <= 3 * SPLIT_BLOCKS_PER_THREAD; ++i) {
    ASSERT_NE(control_block->block_table[i], nullptr) << i;
    EXPECT_EQ(control_block->block_table[i]->in_use, 0) << i;
  }
}

TEST_F(ParallelSearchTest, ParallelFourThreadsScoreInTheBandOfOneThread) {
  // Helpers change the order in which the tree is searched, so scores need not be equal; a
  // difference of up to 60 either way is accepted.
  constexpr int kMargin = 60;
  for (const char* fen : kQuietPositions) {
    Captured([] { SetThreadCount(1); });
    const int single = Search(fen, 10).score;
    SetThreadCount(4);
    const int shared = Search(fen, 10).score;
    EXPECT_LE(std::abs(single - shared), kMargin) << fen << ": 1 thread " << single << ", 4 threads " << shared;
  }
}

TEST_F(ParallelSearchTest, ParallelStressNewSearchLowerRaise) {
  constexpr const char* kPositions[] = {kMiddlegame, kQuietPositions[1], kQuietPositions[2]};
  std::string started;
  for (int t = 1; t < 8; ++t) started += "starting thread " + std::to_string(t) + "\n";
  for (int cycle = 0; cycle < 200; ++cycle) {
    const char* fen = kPositions[cycle % 3];
    const std::string ended = Captured([] { EndHelperThreads(); });
    if (cycle > 0) {
      // Only the first line is compared, since the exit lines after it depend on how far the
      // previous cycle lowered the count. Cycle 0 is left out because no search has started
      // helpers yet.
      ASSERT_EQ(ended.rfind("parallel threads terminated.\n", 0), 0u) << cycle;
    }
    SetThreadCount(8);
    const Outcome first = Search(fen, 4);
    ASSERT_EQ(ThreadLines(first.output), started) << cycle;
    ASSERT_GE(RootBlock()->pv_lines[0].pathl, 1) << cycle;
    // Runs through 2 to 6. In cycle 3 it is 5, so helpers 5, 6 and 7 must exit and 1 to 4 remain.
    const int lowered = 2 + cycle % 5;
    std::string exits;
    for (int t = lowered; t < 8; ++t) exits += "thread " + std::to_string(t) + " exiting\n";
    ASSERT_EQ(Captured([lowered] { SetThreadCount(lowered); }), exits) << cycle;
    Search(fen, 4);
    ASSERT_GE(RootBlock()->pv_lines[0].pathl, 1) << cycle;
    SetThreadCount(8);
    const Outcome raised = Search(fen, 4);
    ASSERT_EQ(ThreadLines(raised.output), "") << cycle;
    ASSERT_GE(RootBlock()->pv_lines[0].pathl, 1) << cycle;
    // The counter stays at 7 although lowering ended some helpers, which fits the raised search
    // starting none.
    ASSERT_EQ(control_block->helper_threads_started, 7) << cycle;
  }
}

// Two nodes of one processor each, taken from the processors this process may use.
class ParallelNumaTest : public ParallelSearchTest {
 protected:
  void SetUp() override {
    ParallelSearchTest::SetUp();
    binding = ReadCurrentThreadBinding();
    // The values follow the declaration order of Layout. They are saved before DiscoverNumaNodes,
    // which may overwrite them.
    saved = {numa_enabled, numa_highest_node, numa_next_node, numa_node_masks[0], numa_node_masks[1]};
    DiscoverNumaNodes();
    std::uint64_t rest = binding;
    for (std::uint64_t& mask : cpus) {
      // Takes the lowest set bit as one node's mask, and the next line removes it. With processors
      // 1100 in binary the nodes get 0100 and 1000; with a single processor the second mask is 0
      // and the test is skipped.
      mask = rest & (~rest + 1);
      rest &= rest - 1;
    }
    numa_enabled = 1;
    numa_highest_node = 1;
    numa_next_node = 0;
    numa_node_masks[0] = cpus[0];
    numa_node_masks[1] = cpus[1];
  }
  void TearDown() override {
    // The helpers end while the two-node layout is still in place; only then are the saved layout
    // and the thread's own binding restored.
    ParallelSearchTest::TearDown();
    numa_enabled = saved.enabled;
    numa_highest_node = saved.highest;
    numa_next_node = saved.next;
    numa_node_masks[0] = saved.node0;
    numa_node_masks[1] = saved.node1;
    BindCurrentThread(binding);
  }
  struct Layout {
    int enabled, highest, next;
    std::uint64_t node0, node1;
  } saved{};
  std::uint64_t binding = 0;
  std::uint64_t cpus[2] = {};
};

TEST_F(ParallelNumaTest, ParallelHelpersGoToTheNodesInTurnFromNodeOne) {
  if (cpus[1] == 0) GTEST_SKIP() << "one processor";
  SetThreadCount(4);
  const std::string output = Search(kMiddlegame, 3).output;
  const std::string node0 = "Starting thread on node 0 CPU mask " + std::to_string(cpus[0]) + "\n";
  const std::string node1 = "Starting thread on node 1 CPU mask " + std::to_string(cpus[1]) + "\n";
  // One unbroken string, so each placement line must directly follow the start line of its helper,
  // with the nodes going 1, 0, 1.
  const std::string expected = "starting thread 1\n" + node1 + "starting thread 2\n" + node0 + "starting thread 3\n" + node1;
  EXPECT_NE(output.find(expected), std::string::npos) << output;
  // The starting thread is left on node 0, where the shared tables are.
  EXPECT_EQ(ReadCurrentThreadBinding(), cpus[0]);
  // A later search starts nothing and prints no placement.
  EXPECT_EQ(Search(kMiddlegame, 3).output.find("Starting thread"), std::string::npos);
}

TEST_F(ParallelSearchTest, ParallelHaltStopsABlockAndEveryBlockBelowItOnly) {
  // The count is set directly because no threads are wanted here: the tree of blocks is linked by
  // hand, using helper slots 1 to 3.
  control_block->thread_count = 4;
  auto blocks = std::make_unique<SmpBlock[]>(5);
  // 0 helped by 1 and 2; 2 helped by 3; 4 stands apart.
  blocks[0].helper_blocks[1] = &blocks[1];
  blocks[0].helper_blocks[2] = &blocks[2];
  blocks[2].helper_blocks[3] = &blocks[3];
  HaltSplitSubtree(&blocks[2]);
  // Halting block 2 reaches its helper 3 but neither its parent 0 nor its sibling 1.
  const int expected[5] = {0, 0, 1, 1, 0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(blocks[i].stop_requested.load(), expected[i]) << i;
    // A lock left held would block later users of the split point, so each must be free again
    // after the walk.
    EXPECT_EQ(blocks[i].split_point_lock.load(), 0) << i;
  }
  // Blocks 2 and 3 are already stopped; halting from the top must leave them so and add 0 and 1.
  HaltSplitSubtree(&blocks[0]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(blocks[i].stop_requested.load(), 1) << i;
  EXPECT_EQ(blocks[4].stop_requested.load(), 0);
  control_block->thread_count = 0;
}

}  // namespace
}  // namespace tolvex
