/*
 * Maps and unmaps private anonymous memory.
 */
#include "platform/page_memory.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstdlib>

namespace tolvex {

void* AllocatePages(std::size_t bytes) {
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // mmap reports failure as MAP_FAILED, not null; _Exit skips exit handlers and stream flushing.
  if (memory == MAP_FAILED) std::_Exit(errno != 0 ? errno : 1);
  return memory;
}

void ReleasePages(void* memory, std::size_t bytes) {
  if (memory != nullptr) munmap(memory, bytes);
}

}  // namespace tolvex
