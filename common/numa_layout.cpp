#include "common/numa_layout.h"

#include <atomic>
#include <utility>

#include "common/print.h"
#include "platform/numa.h"

namespace tolvex {

namespace {

// The layout is discovered once, by whichever thread comes first.
std::atomic<int> numa_setup_lock{0};
std::atomic<int> numa_setup_done{0};

}  // namespace

int numa_enabled = 0;
int numa_highest_node = 0;
std::uint64_t numa_node_masks[NUMA_NODE_LIMIT] = {};
int numa_next_node = 0;

namespace {

void ReadNodeMasks() {
  WriteDirect("System is NUMA. %d nodes reported by Windows\n", numa_highest_node + 1);
  for (int node = 0; node <= numa_highest_node; ++node) {
    QueryNodeProcessorMask(node, &numa_node_masks[node]);
    WriteDirect("Node %d CPUs: ", node);
    for (int cpu = 0; cpu < 64; ++cpu)
      if (numa_node_masks[node] & (std::uint64_t{1} << cpu)) WriteDirect("%d ", cpu);
    WriteDirect("\n");
    if (numa_node_masks[node] == 0) numa_enabled = 0;
  }
}

// Node 0 must be the main thread's own node: the shared record and the tables go there.
void PutMainThreadOnNodeZero() {
  const int cpu = QueryCurrentProcessor();
  if (cpu < 0) return;
  WriteDirect("Current ideal CPU is %u\n", static_cast<unsigned>(cpu));
  if (cpu >= 64) return;
  const std::uint64_t bit = std::uint64_t{1} << cpu;
  if (numa_node_masks[0] & bit) return;
  for (int node = 1; node <= numa_highest_node; ++node) {
    if (numa_node_masks[node] & bit) {
      WriteDirect("Exchanging nodes 0 and %d\n", node);
      std::swap(numa_node_masks[0], numa_node_masks[node]);
      return;
    }
  }
}

}  // namespace

void DiscoverNumaNodes() {
  if (numa_setup_done.load(std::memory_order_acquire)) return;
  while (numa_setup_lock.exchange(1, std::memory_order_acquire) != 0) {
  }
  if (numa_setup_done.load(std::memory_order_relaxed)) {
    numa_setup_lock.store(0, std::memory_order_release);
    return;
  }
  WriteDirect("\nInitializing multiple threads.\n");
  const int highest = QueryHighestNumaNode();
  if (highest > 0) {
    numa_enabled = 1;
    numa_highest_node = highest < NUMA_NODE_LIMIT ? highest : NUMA_NODE_LIMIT - 1;
    ReadNodeMasks();
    PutMainThreadOnNodeZero();
  } else {
    WriteDirect("System is SMP, not NUMA.\n");
  }
  // Published only once the masks are complete, so no thread reads half a layout.
  numa_setup_done.store(1, std::memory_order_release);
  numa_setup_lock.store(0, std::memory_order_release);
}

}  // namespace tolvex
