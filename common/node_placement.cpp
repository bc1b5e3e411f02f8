/*
 * Places memory and threads by rebinding the calling thread to a node's processors around the
 * allocation or launch. Both paths discover the layout first, because numa_enabled and the masks
 * mean nothing before that; without NUMA they make the plain platform calls.
 */
#include "common/node_placement.h"

#include <cinttypes>
#include <cstring>

#include "common/control_block.h"
#include "common/numa_layout.h"
#include "common/print.h"
#include "platform/page_memory.h"
#include "platform/threads.h"

namespace tolvex {

namespace {

// Wraps past the last node: with highest node 3, node 5 gives 5 % 4 = 1. A negative node would
// index before the array, so the caller turns it into 0.
std::uint64_t NodeMask(int node) {
  return numa_node_masks[node % (numa_highest_node + 1)];
}

}  // namespace

void* CommitZeroedMemoryOnNode(std::size_t size, int node) {
  DiscoverNumaNodes();
  if (!numa_enabled) {
    void* memory = AllocatePages(size);
    std::memset(memory, 0, size);
    return memory;
  }
  const std::uint64_t previous = ReadCurrentThreadBinding();
  BindCurrentThread(NodeMask(node < 0 ? 0 : node));
  void* memory = AllocatePages(size);
  // The first write places each page on the node the thread now runs on.
  std::memset(memory, 0, size);
  if (previous != 0) BindCurrentThread(previous);
  return memory;
}

void ReleaseCommittedMemory(void* address, std::size_t size) { ReleasePages(address, size); }

bool LaunchThreadOnNextNode(PlacedThreadEntry entry, int argument, PlacedThreadHandle* handle) {
  DiscoverNumaNodes();
  ThreadHandle thread = 0;
  if (!numa_enabled) {
    if (!LaunchThread(entry, argument, 0, &thread)) return false;
    *handle = thread;
    return true;
  }
  // Starts from 0, so with highest node 3 the launches go to nodes 1, 2, 3, 0, 1.
  numa_next_node = numa_next_node + 1 > numa_highest_node ? 0 : numa_next_node + 1;
  const std::uint64_t mask = numa_node_masks[numa_next_node];
  EmitMessage(SHOW_GENERAL, "Starting thread on node %d CPU mask %" PRId64 "\n", numa_next_node,
              static_cast<std::int64_t>(mask));
  BindCurrentThread(mask);
  const bool started = LaunchThread(entry, argument, mask, &thread);
  // Runs before the result is tested, so a failed launch also leaves the caller on node 0,
  // whatever its binding was.
  BindCurrentThread(numa_node_masks[0]);
  if (!started) return false;
  *handle = thread;
  return true;
}

void AwaitPlacedThread(PlacedThreadHandle handle) { JoinThread(handle); }

}  // namespace tolvex
