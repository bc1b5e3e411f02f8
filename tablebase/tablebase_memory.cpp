// Allocation for tablebase set-up that ends the process instead of failing its caller.
#include "tablebase/tablebase_memory.h"

#include <cstdlib>
#include <cstring>

#include "common/print.h"

namespace tolvex {

void* AllocateTablebaseMemory(std::size_t size) {
  void* memory = std::calloc(size == 0 ? 1 : size, 1);
  if (memory == nullptr) {
    WriteDirect("*** Cannot allocate %zu bytes of memory\n", size);
    EndTablebaseSetUp();
  }
  return memory;
}

char* CopyTablebaseText(const char* text) {
  const std::size_t length = std::strlen(text);
  char* copy = static_cast<char*>(AllocateTablebaseMemory(length + 1));
  std::memcpy(copy, text, length);
  return copy;
}

void EndTablebaseSetUp() { std::exit(1); }

}  // namespace tolvex
