// The NUMA layout the page allocator and the helper threads place themselves by.
#pragma once

#include <cstdint>

namespace tolvex {

constexpr int NUMA_NODE_LIMIT = 256;

extern int numa_enabled;
extern int numa_highest_node;
extern std::uint64_t numa_node_masks[NUMA_NODE_LIMIT];
extern int numa_next_node;

// Learns the node layout once per process and prints it; later calls return at once.
void DiscoverNumaNodes();

}  // namespace tolvex
