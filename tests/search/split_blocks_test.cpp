// Handing a split node to a helper block and merging it back.
#include "search/split_blocks.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/control_block.h"
#include "tests/search/search_harness.h"

namespace tolvex {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// Gives each of two threads two split blocks and builds a parent node split at ply 3 with
// recognisable values. The parent is not entered in the block table, so it can't be claimed as its
// own helper.
class SplitBlocksTest : public testing::SearchRecordTest {
 protected:
  void SetUp() override {
    SearchRecordTest::SetUp();
    control_block->thread_count = 2;
    // The blocks go to slots 1 and 2 for thread 0 and to the first two slots of the next group for
    // thread 1. Slot 0 stays with the root block.
    for (int i = 0; i < 4; ++i) {
      blocks.push_back(std::make_unique<SmpBlock>());
      // Two blocks of thread 0, two of thread 1.
      const int slot = i < 2 ? 1 + i : 1 + SPLIT_BLOCKS_PER_THREAD + (i - 2);
      control_block->block_table[slot] = blocks.back().get();
    }
    parent = std::make_unique<SmpBlock>();
    parent->split_ply = 3;
    parent->board_state.hash_key = 99;
    parent->pv_lines[3].path_moves[3] = 1234;
    parent->pv_lines[3].pathl = 3;
    parent->current_move[4] = 77;
    parent->current_move[5] = 88;  // beyond the split: not copied
    parent->killer_moves[10] = {5, 6};
    parent->repetition_count = 3;
    // Far beyond the repetition count of 3, to show that the copy of the keys is not cut off at
    // the count.
    parent->repetition_keys[255] = 4321;
    parent->split_alpha = -20;
    parent->split_beta = 30;
    parent->split_best_value = -20;
  }
  // The table outlives the fixture and ResetSearchSettings keeps its pointers, so they must be
  // cleared before the blocks are freed. The warning count is zeroed too, or the next test would
  // have fewer of its five warnings left.
  void TearDown() override {
    for (SmpBlock*& entry : control_block->block_table) {
      if (entry != RootBlock()) entry = nullptr;
    }
    control_block->thread_count = 0;
    smp_block_warning_count = 0;
  }
  // Owns the blocks; their addresses stay the same while the vector grows, which the raw pointers
  // in the table depend on.
  std::vector<std::unique_ptr<SmpBlock>> blocks;
  std::unique_ptr<SmpBlock> parent;
};

// With split_ply 3, current_move is copied up to index 4. The helper's index 5 is set to 0
// beforehand, so a stray copy of the parent's 88 would show.
TEST_F(SplitBlocksTest, ClaimCopiesTheNodeUpToTheSplitPly) {
  blocks[0]->node_count = 500;
  blocks[0]->current_move[5] = 0;
  SmpBlock* helper = ClaimSplitBlock(parent.get(), 0);
  ASSERT_EQ(helper, blocks[0].get());
  EXPECT_EQ(helper->in_use, 1);
  EXPECT_EQ(helper->node_count, 0u);
  EXPECT_EQ(helper->board_state.hash_key, 99u);
  EXPECT_EQ(helper->pv_lines[3].path_moves[3], 1234u);
  EXPECT_EQ(helper->current_move[4], 77u);
  EXPECT_EQ(helper->current_move[5], 0u);
  EXPECT_EQ(helper->killer_moves[10].second, 6u);
  EXPECT_EQ(helper->repetition_keys[255], 4321u);
  EXPECT_EQ(helper->split_beta, 30);
  EXPECT_EQ(helper->split_ply, 3);
  // The move list of the ply after the split must begin in the helper's own store, not point into
  // the parent's.
  EXPECT_EQ(helper->ply_list_start[4], helper->move_store);
  EXPECT_EQ(ClaimSplitBlock(parent.get(), 0), blocks[1].get());
  EXPECT_EQ(control_block->blocks_in_use_peak, 1);
}

TEST_F(SplitBlocksTest, AThreadWithoutFreeBlocksBorrowsAndWarnsAtMostFiveTimes) {
  blocks[0]->in_use = 1;
  blocks[1]->in_use = 1;
  CaptureStdout();
  EXPECT_EQ(ClaimSplitBlock(parent.get(), 0), blocks[2].get());
  EXPECT_EQ(GetCapturedStdout(), "WARNING.  optimal SMP block cannot be allocated, thread 0\n");
  // blocks[2] is already taken by the claim above, so now no block is free and each claim returns
  // null.
  blocks[3]->in_use = 1;
  CaptureStdout();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ClaimSplitBlock(parent.get(), 0), nullptr);
  const std::string printed = GetCapturedStdout();
  EXPECT_EQ(printed.find("WARNING"), 0u);
  std::size_t warnings = 0;
  // Stepping one character past each hit keeps the search from finding the same warning again.
  for (std::size_t at = 0; (at = printed.find("WARNING", at)) != std::string::npos; ++at) ++warnings;
  EXPECT_EQ(warnings, 4u);  // five in all with the first one
}

// Both rounds offer 10 against the parent's best of -20. The stopped helper adds its counts, but
// its line and value are ignored; the unstopped one delivers both. Node counts add up either way:
// 40, then 50.
TEST_F(SplitBlocksTest, FoldTakesTheLineOnlyOfAnUnstoppedBetterHelper) {
  SmpBlock* helper = ClaimSplitBlock(parent.get(), 0);
  helper->node_count = 40;
  helper->check_ext_count = 2;
  helper->pv_lines[3].path_moves[3] = 555;
  helper->killer_moves[7].first = 9;
  helper->stop_requested = 1;
  FoldHelperResultIntoParent(parent.get(), helper, 10);
  EXPECT_EQ(parent->pv_lines[3].path_moves[3], 1234u);
  EXPECT_EQ(parent->split_best_value, -20);
  EXPECT_EQ(parent->node_count, 40u);
  EXPECT_EQ(parent->check_ext_count, 2u);
  EXPECT_EQ(helper->in_use, 0);

  // The fold has freed the block, so it can be claimed again. Claiming copies the parent's line
  // and clears the node count, which is why the helper's values are set anew.
  helper = ClaimSplitBlock(parent.get(), 0);
  helper->node_count = 10;
  helper->pv_lines[3].path_moves[3] = 555;
  helper->killer_moves[7].first = 9;
  FoldHelperResultIntoParent(parent.get(), helper, 10);
  EXPECT_EQ(parent->pv_lines[3].path_moves[3], 555u);
  EXPECT_EQ(parent->split_best_value, 10);
  EXPECT_EQ(parent->killer_moves[7].first, 9u);
  EXPECT_EQ(parent->node_count, 50u);
}

}  // namespace
}  // namespace tolvex
