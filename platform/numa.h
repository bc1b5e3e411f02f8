// What the system tells about its NUMA nodes and processors.
#pragma once

#include <cstdint>

namespace tolvex {

// The highest online node number, or -1 when the system does not say.
int QueryHighestNumaNode();
// The processors of a node as a mask of the first 64 processor numbers; false when the
// node is not known.
bool QueryNodeProcessorMask(int node, std::uint64_t* mask);
// The processor the calling thread runs on now, or -1.
int QueryCurrentProcessor();
// Parses a kernel list such as "0-3,8,10-11" into a mask of the numbers below 64; the
// highest number named (of any size) goes to highest when it is given.
std::uint64_t ParseProcessorList(const char* text, int* highest);

}  // namespace tolvex
