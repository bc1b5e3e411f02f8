// Whole zeroed pages from the operating system.
#pragma once

#include <cstddef>

namespace tolvex {

// Returns zeroed, page-aligned memory of at least bytes; when the system refuses, the
// process ends at once with the system's error code.
void* AllocatePages(std::size_t bytes);
void ReleasePages(void* memory, std::size_t bytes);

}  // namespace tolvex
