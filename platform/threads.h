// Threads pinned to processors: the interface the parallel search starts its helpers with.
#pragma once

#include <cstdint>

namespace tolvex {

using ThreadEntry = void (*)(int argument);
using ThreadHandle = std::uint64_t;

// Starts entry(argument) on a new thread bound to the processors of cpu_mask before it
// runs its first instruction (0 = unbound). Returns false when the system refuses.
bool LaunchThread(ThreadEntry entry, int argument, std::uint64_t cpu_mask, ThreadHandle* handle);
// Waits for a thread started by LaunchThread to end.
void JoinThread(ThreadHandle handle);
// Binds the calling thread to the processors of the mask; false when refused.
bool BindCurrentThread(std::uint64_t cpu_mask);
// The calling thread's processors (the first 64), 0 when unknown.
std::uint64_t ReadCurrentThreadBinding();

}  // namespace tolvex
