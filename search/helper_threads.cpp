/*
 * Starts, restarts and ends the helper threads and prepares the split blocks each one works with.
 * The main thread launches a helper, which provides its blocks if needed, clears them, counts
 * itself ready and then serves split work until told to exit. The ready count and its goal let
 * both sides wait for each other. Handles and running flags belong to the main thread, and a
 * helper is joined before its number is used again.
 */
#include "search/helper_threads.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "common/control_block.h"
#include "common/node_placement.h"
#include "common/print.h"
#include "search/parallel_split.h"
#include "common/spin_lock.h"
#include "search/thread_wake.h"

namespace tolvex {

namespace {

// Handles of helpers that have been started and not yet waited for; main thread only.
PlacedThreadHandle helper_handles[CPUS];
// True from a successful launch until the join, so no handle is joined twice.
bool helper_running[CPUS];

// Index 0 of the table stays outside the per-thread ranges; with 64 blocks per thread, thread 2
// starts at 129.
int FirstBlockOf(int t) { return 1 + SPLIT_BLOCKS_PER_THREAD * t; }

// An all-ones pointer that serves only as a mark distinct from null; it must not be dereferenced.
SmpBlock* ParentSentinel() { return reinterpret_cast<SmpBlock*>(static_cast<std::intptr_t>(-1)); }

void ResetSplitBlock(SmpBlock* block) {
  new (block) SmpBlock();
  block->in_use = 0;
  block->parent_block = ParentSentinel();
  block->split_point_lock.store(0, std::memory_order_relaxed);
}

void ClearThreadSplitBlocks(int t) {
  for (int i = 0; i < SPLIT_BLOCKS_PER_THREAD; ++i) {
    // Blocks of a thread that has not been provisioned are null and are skipped.
    SmpBlock* block = control_block->block_table[FirstBlockOf(t) + i];
    if (block != nullptr) ResetSplitBlock(block);
  }
}

void EndHelper(int t) {
  ControlBlock* cb = control_block;
  // The exit value is stored before the wake, so a woken helper finds it. The slot is set even
  // when no helper runs under this number.
  cb->thread_work[t].store(ExitSlotValue(), std::memory_order_release);
  WakeSearchThread(t);
  if (!helper_running[t]) return;
  AwaitPlacedThread(helper_handles[t]);
  helper_running[t] = false;
}

}  // namespace

void ProvisionThreadSplitBlocks(int t) {
  ControlBlock* cb = control_block;
  for (int i = 0; i < SPLIT_BLOCKS_PER_THREAD; ++i) {
    auto* memory = static_cast<unsigned char*>(CommitZeroedMemoryOnNode(sizeof(SmpBlock) + 127, t));
    const auto address = reinterpret_cast<std::uintptr_t>(memory);
    // The 127 spare bytes leave room to move up to a 128-byte boundary: an address with remainder
    // 48 moves by 80, an aligned one by 0.
    auto* block = reinterpret_cast<SmpBlock*>(memory + (128 - address % 128) % 128);
    ResetSplitBlock(block);
    cb->block_table[FirstBlockOf(t) + i] = block;
  }
}

void RunSearchHelperThread(int tid) {
  ControlBlock* cb = control_block;
  // Blocks stay allocated after a helper ends, so a later helper with the same number reuses them.
  if (cb->block_table[FirstBlockOf(tid)] == nullptr) ProvisionThreadSplitBlocks(tid);
  // Blocks of an earlier helper with this number may hold a finished search.
  ClearThreadSplitBlocks(tid);
  {
    SpinLockGuard smp(cb->smp_lock);
    cb->threads_ready.fetch_add(1, std::memory_order_release);
  }
  AwaitAllThreadsReady();
  ServeSplitWork(nullptr, tid);
}

bool LaunchPinnedSearchThread(int tid) {
  PlacedThreadHandle handle = 0;
  if (!LaunchThreadOnNextNode(RunSearchHelperThread, tid, &handle)) return false;
  helper_handles[tid] = handle;
  helper_running[tid] = true;
  return true;
}

void StartSearchHelpers() {
  ControlBlock* cb = control_block;
  const int count = std::clamp(cb->thread_count, 0, CPUS);
  // The idle helpers plus the main thread already make up the count asked for.
  if (cb->idle_thread_count.load(std::memory_order_relaxed) + 1 >= count) return;
  if (cb->block_table[FirstBlockOf(0)] == nullptr) ProvisionThreadSplitBlocks(0);
  // With four threads wanted and none started, first is 1 and launching is 3, so helpers 1 to 3
  // start.
  const int first = std::max(cb->helper_threads_started + 1, 1);
  const int launching = std::max(count - first, 0);
  // The goal is set before the first launch, because a new helper waits on it as soon as it has
  // counted itself ready.
  threads_ready_goal.store(cb->threads_ready.load(std::memory_order_relaxed) + launching,
                           std::memory_order_release);
  for (int t = first; t < count; ++t) {
    EmitMessage(SHOW_GENERAL, "starting thread %d\n", t);
    // An old helper of this number must be gone before its slot and blocks are reused.
    if (helper_running[t]) EndHelper(t);
    cb->thread_work[t].store(nullptr, std::memory_order_release);
    if (!LaunchPinnedSearchThread(t)) {
      cb->thread_work[t].store(ExitSlotValue(), std::memory_order_release);
      // A helper that never started cannot count itself ready, so the goal drops by one.
      threads_ready_goal.fetch_sub(1, std::memory_order_release);
    }
    // Counted even when the launch was refused, so later searches do not retry that number until
    // the count is reset.
    ++cb->helper_threads_started;
  }
  AwaitAllThreadsReady();
}

void SetThreadCount(int count) {
  ControlBlock* cb = control_block;
  cb->thread_count = std::clamp(count, 0, CPUS);
  // Begins at 1 even for a count of 0, because thread 0 is the main thread and has no helper to
  // join.
  for (int t = std::max(cb->thread_count, 1); t < CPUS; ++t) EndHelper(t);
}

void EndHelperThreads() {
  ControlBlock* cb = control_block;
  if (cb->thread_count == 0) return;
  EmitMessage(SHOW_GENERAL, "parallel threads terminated.\n");
  for (int t = 1; t < CPUS; ++t) EndHelper(t);
  cb->helper_threads_started = 0;
}

void EndHelpersForExit() {
  ControlBlock* cb = control_block;
  // Both flags are set before the wake, so helpers see them whether they were searching or asleep;
  // joining comes last.
  cb->stop_search.store(1, std::memory_order_relaxed);
  cb->threads_exit.store(1, std::memory_order_release);
  WakeAllSearchThreads();
  for (int t = 1; t < CPUS; ++t) {
    if (!helper_running[t]) continue;
    AwaitPlacedThread(helper_handles[t]);
    helper_running[t] = false;
  }
}

}  // namespace tolvex
