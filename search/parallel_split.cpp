#include "search/parallel_split.h"

#include <algorithm>

#include "board/attacks.h"
#include "board/make_move.h"
#include "common/control_block.h"
#include "common/print.h"
#include "search/interior_search.h"
#include "search/move_ordering.h"
#include "search/root_search.h"
#include "common/spin_lock.h"
#include "search/split_blocks.h"
#include "search/thread_wake.h"

namespace tolvex {

std::atomic<std::int32_t> threads_ready_goal{0};

namespace {

int ThreadLimit() { return std::clamp(control_block->thread_count, 0, CPUS); }

bool KingAttacked(const SmpBlock* block, int white) {
  const int king = white ? block->board_state.white_king : block->board_state.black_king;
  return king >= 0 && TestSquareUnderAttack(block, king, !white) != 0;
}

bool AnyThreadIdle(const ControlBlock* cb, int threads) {
  for (int t = 0; t < threads; ++t) {
    if (cb->thread_work[t].load(std::memory_order_relaxed) == nullptr) return true;
  }
  return false;
}

// Threads idling inside their own split's wait, guarded by smp_lock. Work taken on there
// holds up the node they must return to, so they are offered blocks last.
bool waiting_at_own_split[CPUS];

// The order idle threads are offered blocks in: the splitting owner, then threads without a
// split of their own, then owners waiting at theirs.
enum OfferRound { OFFER_OWNER, OFFER_FREE, OFFER_WAITING_OWNER, OFFER_ROUNDS };

bool OfferedInRound(int round, int t, int owner) {
  if (round == OFFER_OWNER) return t == owner;
  if (t == owner) return false;
  return waiting_at_own_split[t] == (round == OFFER_WAITING_OWNER);
}

void GiveHelperBlock(SmpBlock* block, SmpBlock* helper, int t) {
  block->helper_blocks[t] = helper;
  helper->owner_thread = t;
  helper->parent_block = block;
  block->active_helpers.fetch_add(1, std::memory_order_relaxed);
}

// Claims a block for every idle thread (the owner included) up to the group limit.
int GiveOutHelperBlocks(ControlBlock* cb, SmpBlock* block, int threads) {
  const int owner = block->owner_thread;
  int given = 0;
  for (int t = 0; t < threads; ++t) block->helper_blocks[t] = nullptr;
  for (int round = OFFER_OWNER; round < OFFER_ROUNDS; ++round) {
    for (int t = 0; t < threads && given < cb->smp_group_limit; ++t) {
      // A thread's slot is set only after the rounds: one given a block this split is skipped by
      // its block, or a later round could give it a second one that nobody ever searches.
      if (!OfferedInRound(round, t, owner) || block->helper_blocks[t] != nullptr ||
          cb->thread_work[t].load(std::memory_order_relaxed) != nullptr) {
        continue;
      }
      SmpBlock* helper = ClaimSplitBlock(block, t);
      if (helper == nullptr) continue;
      GiveHelperBlock(block, helper, t);
      ++given;
    }
  }
  return given;
}

// Takes the next move of the split node from the parent into both blocks; PICK_DONE when none.
int TakeSharedMove(SmpBlock* block, SmpBlock* parent, int wtm, int ply, bool in_check) {
  SpinLockGuard guard(parent->split_point_lock);
  int phase;
  if (ply == 1) {
    phase = PickSharedRootMove(parent, block, wtm);
  } else {
    phase = in_check ? SelectNextEvasion(parent, ply, wtm) : SelectNextMove(parent, ply, wtm);
  }
  if (phase != PICK_DONE) {
    block->move_phase[ply] = static_cast<std::uint8_t>(phase);
    block->current_move[ply] = parent->current_move[ply];
  }
  return phase;
}

// A helper failed high: every other helper of the split point stops, with all below it.
void HaltSiblings(SmpBlock* block, SmpBlock* parent) {
  ControlBlock* cb = control_block;
  cb->split_abort_count.fetch_add(1, std::memory_order_relaxed);
  SpinLockGuard smp(cb->smp_lock);
  SpinLockGuard split(parent->split_point_lock);
  if (block->stop_requested.load(std::memory_order_relaxed)) return;
  const int threads = ThreadLimit();
  for (int t = 0; t < threads; ++t) {
    SmpBlock* sibling = parent->helper_blocks[t];
    if (sibling != nullptr && t != block->owner_thread) HaltSplitSubtree(sibling);
  }
}

void MergeFinishedHelper(SmpBlock* helper, int value, int tid) {
  ControlBlock* cb = control_block;
  SmpBlock* parent = helper->parent_block;
  const int owner = parent->owner_thread;
  bool last = false;
  {
    SpinLockGuard smp(cb->smp_lock);
    SpinLockGuard split(parent->split_point_lock);
    FoldHelperResultIntoParent(parent, helper, value);
    parent->helper_blocks[tid] = nullptr;
    last = parent->active_helpers.fetch_sub(1, std::memory_order_acq_rel) == 1;
    cb->thread_work[tid].store(nullptr, std::memory_order_release);
  }
  // The owner may sleep at its split until the last helper is back.
  if (last && owner != tid) WakeSearchThread(owner);
}

// True when the thread of slot has something to do: a block, its own split finished, or the end.
bool WorkArrived(const ControlBlock* cb, const std::atomic<SmpBlock*>& slot, const SmpBlock* waiting) {
  return slot.load(std::memory_order_acquire) != nullptr || cb->threads_exit.load(std::memory_order_acquire) != 0 ||
         (waiting != nullptr && waiting->active_helpers.load(std::memory_order_acquire) <= 0);
}

}  // namespace

int ShareNodeWithIdleThreads(SmpBlock* block) {
  ControlBlock* cb = control_block;
  const int threads = ThreadLimit();
  const int owner = block->owner_thread;
  if (owner < 0 || owner >= threads) return 0;
  // The idle count stays up until a helper handed a block wakes, so most calls find no idle
  // slot; looking first without the lock keeps them off the lock every splitter needs.
  if (!AnyThreadIdle(cb, threads)) return 0;
  AcquireSpinLock(cb->smp_lock);
  if (!AnyThreadIdle(cb, threads) || block->stop_requested.load(std::memory_order_relaxed)) {
    ReleaseSpinLock(cb->smp_lock);
    return 0;
  }
  cb->split_count.fetch_add(1, std::memory_order_relaxed);
  cb->thread_work[owner].store(nullptr, std::memory_order_relaxed);
  block->active_helpers.store(0, std::memory_order_relaxed);
  const int given = GiveOutHelperBlocks(cb, block, threads);
  block->split_best_value = block->split_start_value;
  if (given == 0) {
    cb->thread_work[owner].store(block, std::memory_order_relaxed);
    ReleaseSpinLock(cb->smp_lock);
    return 0;
  }
  std::uint64_t woken = 0;
  for (int t = 0; t < threads; ++t) {
    if (block->helper_blocks[t] == nullptr) continue;
    cb->thread_work[t].store(block->helper_blocks[t], std::memory_order_release);
    if (t != owner) woken |= std::uint64_t{1} << t;
  }
  ReleaseSpinLock(cb->smp_lock);
  for (int t = 0; woken != 0; ++t, woken >>= 1) {
    if (woken & 1) WakeSearchThread(t);
  }
  ServeSplitWork(block, owner);
  return 1;
}

void ServeSplitWork(SmpBlock* waiting, int tid) {
  ControlBlock* cb = control_block;
  std::atomic<SmpBlock*>& slot = cb->thread_work[tid];
  for (;;) {
    {
      SpinLockGuard smp(cb->smp_lock);
      cb->idle_thread_count.fetch_add(1, std::memory_order_relaxed);
      waiting_at_own_split[tid] = waiting != nullptr;
    }
    AwaitThreadWork(tid, [&] { return WorkArrived(cb, slot, waiting); });
    if (cb->threads_exit.load(std::memory_order_acquire)) return;
    SmpBlock* work;
    {
      SpinLockGuard smp(cb->smp_lock);
      if (slot.load(std::memory_order_relaxed) == nullptr) slot.store(waiting, std::memory_order_relaxed);
      cb->idle_thread_count.fetch_sub(1, std::memory_order_relaxed);
      work = slot.load(std::memory_order_relaxed);
    }
    if (work == waiting) return;
    if (work == ExitSlotValue()) {
      SpinLockGuard output(cb->output_lock);
      EmitMessage(SHOW_GENERAL, "thread %d exiting\n", tid);
      return;
    }
    const int value = SearchSharedNodeMoves(work, work->split_alpha, work->split_beta, work->split_start_value,
                                            work->split_wtm, work->split_depth, work->split_ply,
                                            work->split_mate_threat);
    MergeFinishedHelper(work, value, tid);
  }
}

int SearchSharedNodeMoves(SmpBlock* block, int alpha, int beta, int, int wtm, int depth, int ply,
                          int mate_threat) {
  SmpBlock* parent = block->parent_block;
  const bool in_check = block->ply_in_check[ply] != 0;
  for (;;) {
    if (TakeSharedMove(block, parent, wtm, ply, in_check) == PICK_DONE) break;
    const MoveWord move = block->current_move[ply];
    ApplyMove(block, move, ply, wtm);
    if (!in_check && KingAttacked(block, wtm)) {
      RetractMove(block, move, ply, wtm);
      continue;
    }
    const int change = ChooseDepthAdjustment(block, ply, wtm, depth, mate_threat);
    block->futile_move = 0;
    const std::uint64_t nodes_before = block->node_count;
    const int v = SearchLaterMove(block, alpha, beta, wtm, depth, ply, change);
    if (SearchStopped(block)) {
      RetractMove(block, move, ply, wtm);
      break;
    }
    if (ply == 1) RecordSharedRootNodes(move, block->node_count - nodes_before);
    if (v > alpha) {
      if (ply == 1) OfferSharedRootBest(block, v, beta);
      if (v >= beta) {
        RetractMove(block, move, ply, wtm);
        HaltSiblings(block, parent);
        alpha = v;
        break;
      }
      alpha = v;
    }
    RetractMove(block, move, ply, wtm);
  }
  if (ply == 1 && block->stop_requested.load(std::memory_order_relaxed)) {
    ReleaseSharedRootMove(block->current_move[1]);
  }
  return alpha;
}

void HaltSplitSubtree(SmpBlock* block) {
  SpinLockGuard split(block->split_point_lock);
  block->stop_requested.store(1, std::memory_order_relaxed);
  const int threads = ThreadLimit();
  for (int t = 0; t < threads; ++t) {
    if (block->helper_blocks[t] != nullptr) HaltSplitSubtree(block->helper_blocks[t]);
  }
}

void AwaitAllThreadsReady() {
  const ControlBlock* cb = control_block;
  while (cb->threads_ready.load(std::memory_order_acquire) < threads_ready_goal.load(std::memory_order_acquire)) {
    PauseCpu();
  }
}

}  // namespace tolvex
