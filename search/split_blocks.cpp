/*
 * Lends search blocks to helpers at a split and takes their results back. ClaimSplitBlock finds a
 * free block, copies the parent's state and zeroes the counters; FoldHelperResultIntoParent keeps
 * a better result, adds the counters and frees the block. in_use tells whether a block can be
 * claimed. No lock is taken here, and finding a block and marking it are separate steps, so
 * callers must keep claims from overlapping.
 */
#include "search/split_blocks.h"

#include <algorithm>
#include <cstring>

#include "common/control_block.h"
#include "common/print.h"

namespace tolvex {

// Counts the claims that found a thread's own blocks all taken; only the first five are reported.
int smp_block_warning_count = 0;
int split_blocks_handed_out = 0;

namespace {

SmpBlock* FreeBlockIn(int first, int last) {
  for (int i = first; i <= last && i < BLOCK_TABLE_SIZE; ++i) {
    SmpBlock* block = control_block->block_table[i];
    if (block != nullptr && block->in_use == 0) return block;
  }
  return nullptr;
}

void NoteBlocksInUse() {
  std::atomic<std::int32_t>& peak = control_block->blocks_in_use_peak;
  if (split_blocks_handed_out > peak.load(std::memory_order_relaxed)) {
    peak.store(split_blocks_handed_out, std::memory_order_relaxed);
  }
}

void ClearCounters(SmpBlock* block) {
  block->node_count = 0;
  block->cutoff_count = block->first_move_cutoff_count = block->eval_count = 0;
  block->tb_probe_count = block->tb_hit_count = 0;
  block->check_ext_count = block->onerep_ext_count = block->mate_ext_count = block->pp_ext_count = 0;
  block->reduce_try_count = block->reduce_done_count = 0;
  block->split_best_value = 0;
}

// A counter added here must be zeroed in ClearCounters as well, or work from the block's earlier
// use is counted again.
void AddCounters(SmpBlock* parent, const SmpBlock* helper) {
  parent->node_count += helper->node_count;
  parent->cutoff_count += helper->cutoff_count;
  parent->first_move_cutoff_count += helper->first_move_cutoff_count;
  parent->eval_count += helper->eval_count;
  parent->tb_probe_count += helper->tb_probe_count;
  parent->tb_hit_count += helper->tb_hit_count;
  parent->check_ext_count += helper->check_ext_count;
  parent->onerep_ext_count += helper->onerep_ext_count;
  parent->mate_ext_count += helper->mate_ext_count;
  parent->pp_ext_count += helper->pp_ext_count;
  parent->reduce_try_count += helper->reduce_try_count;
  parent->reduce_done_count += helper->reduce_done_count;
}

// The parent's state up to its split ply: what a helper needs to search the node's moves.
void CopySplitState(SmpBlock* block, const SmpBlock* parent) {
  // Keeps p - 1 and p + 1, both used as indices below, between 0 and MAX_SEARCH_PLY.
  const int p = std::clamp(parent->split_ply, 1, MAX_SEARCH_PLY - 1);
  block->board_state = parent->board_state;
  block->pv_lines[p - 1] = parent->pv_lines[p - 1];
  block->pv_lines[p] = parent->pv_lines[p];
  block->next_status[p] = parent->next_status[p];
  block->hash_key_before[p] = parent->hash_key_before[p];
  block->pawn_hash_key_before[p] = parent->pawn_hash_key_before[p];
  block->repetition_count = parent->repetition_count;
  std::memcpy(block->repetition_keys, parent->repetition_keys, sizeof(block->repetition_keys));
  block->hash_table_move[p] = parent->hash_table_move[p];
  for (int ply = 1; ply <= p + 1; ++ply) {
    block->ply_status[ply] = parent->ply_status[ply];
    block->current_move[ply] = parent->current_move[ply];
    block->ply_in_check[ply] = parent->ply_in_check[ply];
    block->move_phase[ply] = parent->move_phase[ply];
  }
  for (int ply = 1; ply <= MAX_SEARCH_PLY; ++ply) block->killer_moves[ply] = parent->killer_moves[ply];
  block->split_alpha = parent->split_alpha;
  block->split_beta = parent->split_beta;
  block->split_start_value = parent->split_start_value;
  block->split_wtm = parent->split_wtm;
  block->split_depth = parent->split_depth;
  block->split_mate_threat = parent->split_mate_threat;
  std::memcpy(block->current_root_san, parent->current_root_san, sizeof(block->current_root_san));
  std::memcpy(block->root_progress_text, parent->root_progress_text, sizeof(block->root_progress_text));
  block->split_ply = p;
  // The helper's moves for the next ply start at the front of its own move_store, not in the
  // parent's list.
  block->ply_list_start[p + 1] = block->move_store;
}

}  // namespace

SmpBlock* ClaimSplitBlock(SmpBlock* parent, int thread) {
  ControlBlock* cb = control_block;
  // Blocks are numbered from 1 and each thread owns a run: with 8 per thread, thread 2 owns 17 to
  // 24. The whole range is searched only when that run is full.
  const int own_first = 1 + SPLIT_BLOCKS_PER_THREAD * thread;
  const int all_last = SPLIT_BLOCKS_PER_THREAD * cb->thread_count;
  SmpBlock* block = FreeBlockIn(own_first, own_first + SPLIT_BLOCKS_PER_THREAD - 1);
  if (block == nullptr) {
    ++smp_block_warning_count;
    if (smp_block_warning_count < 6) {
      EmitMessage(SHOW_GENERAL, "WARNING.  optimal SMP block cannot be allocated, thread %d\n", thread);
    }
    block = FreeBlockIn(1, all_last);
    if (block == nullptr) {
      if (smp_block_warning_count < 6) EmitMessage(SHOW_GENERAL, "ERROR.  no SMP block can be allocated\n");
      return nullptr;
    }
  }
  NoteBlocksInUse();
  ++split_blocks_handed_out;
  block->in_use = 1;
  // A stop left from the block's last use would make the fold ignore the new helper's value.
  block->stop_requested.store(0, std::memory_order_relaxed);
  for (int t = 0; t < std::min(cb->thread_count, CPUS); ++t) block->helper_blocks[t] = nullptr;
  CopySplitState(block, parent);
  ClearCounters(block);
  return block;
}

void FoldHelperResultIntoParent(SmpBlock* parent, SmpBlock* helper, int value) {
  const int p = std::clamp(parent->split_ply, 1, MAX_SEARCH_PLY);
  // A stopped helper's value is unfinished, and one without nodes searched nothing, so neither
  // replaces the line. With a best of 30, a value of 45 is taken; a later 40 or 45 only adds its
  // counters.
  if (helper->node_count > 0 && !helper->stop_requested.load(std::memory_order_relaxed) &&
      value > parent->split_best_value) {
    parent->pv_lines[p] = helper->pv_lines[p];
    parent->split_best_value = value;
    for (int ply = 1; ply <= MAX_SEARCH_PLY; ++ply) parent->killer_moves[ply] = helper->killer_moves[ply];
  }
  AddCounters(parent, helper);
  // The test keeps a block that is already free from lowering the count twice. in_use is cleared
  // last, because the block can then be claimed and overwritten.
  if (helper->in_use && split_blocks_handed_out > 0) --split_blocks_handed_out;
  helper->in_use = 0;
}

}  // namespace tolvex
