// The helper threads of the parallel search: started by a search, ended by "new", by a lower
// thread count, or by the end of the program.
#pragma once

namespace tolvex {

// Start routine of helper thread tid: provides and clears its split blocks, then idles.
void RunSearchHelperThread(int tid);
// Starts helper thread tid on the next NUMA node; false when the system refuses a thread.
bool LaunchPinnedSearchThread(int tid);
// Allocates the 64 split blocks of thread t on its node (first call for t only).
void ProvisionThreadSplitBlocks(int t);

// Before a search: starts the helpers thread_count asks for beyond those started so far
// ("starting thread %d") and waits until each has cleared its split blocks.
void StartSearchHelpers();

// Sets thread_count (0..64) and ends the helpers numbered at or above max(count, 1), waiting
// for each to leave ("thread %d exiting"); the count of started helpers is kept, so they
// start again only after EndHelperThreads. Only while no search runs.
void SetThreadCount(int count);

// "new": when thread_count is not 0, prints "parallel threads terminated.", ends every
// helper and waits for it, and resets the count of started helpers so the next search
// starts them again. Only while no search runs.
void EndHelperThreads();

// Program end: sets stop_search and threads_exit and waits for the helpers to leave.
void EndHelpersForExit();

}  // namespace tolvex
