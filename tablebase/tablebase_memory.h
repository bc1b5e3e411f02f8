// Allocation for tablebase set-up that ends the process instead of failing its caller.
#pragma once

#include <cstddef>

namespace tolvex {

// Zeroed memory of size bytes; on failure prints the allocation message and exits with 1.
void* AllocateTablebaseMemory(std::size_t size);

// A registry copy of a file name, from AllocateTablebaseMemory; released with std::free.
char* CopyTablebaseText(const char* text);

// Prints a set-up failure straight to standard output and ends the process with code 1.
[[noreturn]] void EndTablebaseSetUp();

}  // namespace tolvex
