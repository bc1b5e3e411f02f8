// Memory and threads placed on the NUMA nodes of the layout: whole zeroed pages first
// touched on their node, and threads started on the nodes in turn.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvex {

using PlacedThreadEntry = void (*)(int argument);
using PlacedThreadHandle = std::uint64_t;

// Zeroed whole pages of at least size bytes, touched first while the calling thread runs on
// the processors of node (taken modulo the node count). Never returns on failure: the process
// ends with the system's error code.
void* CommitZeroedMemoryOnNode(std::size_t size, int node);
// Gives back a block from CommitZeroedMemoryOnNode of the same size.
void ReleaseCommittedMemory(void* address, std::size_t size);

// Starts entry(argument) on a new thread; with NUMA placement on the next node in turn
// (the first goes to node 1). False when the system refuses the thread.
bool LaunchThreadOnNextNode(PlacedThreadEntry entry, int argument, PlacedThreadHandle* handle);
// Waits for a thread from LaunchThreadOnNextNode to end.
void AwaitPlacedThread(PlacedThreadHandle handle);

}  // namespace tolvex
