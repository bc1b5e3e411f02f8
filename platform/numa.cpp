/*
 * Reads NUMA facts from sysfs text files and turns their processor lists into 64-bit masks.
 */
#include "platform/numa.h"

#include <sched.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace tolvex {

namespace {

bool ReadSmallFile(const char* name, char* text, int capacity) {
  std::FILE* file = std::fopen(name, "r");
  if (file == nullptr) return false;
  // One byte of the buffer is held back for the terminating zero; a longer file is cut off there.
  const std::size_t length = std::fread(text, 1, static_cast<std::size_t>(capacity - 1), file);
  std::fclose(file);
  text[length] = 0;
  return length > 0;
}

}  // namespace

// Each pass takes one number or one range and skips other characters. "0-3,8" sets bits 0 to 3 and
// 8, mask 0x10F, with highest 8; an empty list gives mask 0 and highest -1.
std::uint64_t ParseProcessorList(const char* text, int* highest) {
  std::uint64_t mask = 0;
  int top = -1;
  const char* p = text;
  while (*p) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) {
      ++p;
      continue;
    }
    char* end = nullptr;
    long first = std::strtol(p, &end, 10);
    long last = first;
    p = end;
    if (*p == '-' && std::isdigit(static_cast<unsigned char>(p[1]))) {
      last = std::strtol(p + 1, &end, 10);
      p = end;
    }
    // A reversed range such as "5-3" counts as 5 alone.
    if (last < first) last = first;
    // The cap keeps the value within int for highest; the mask loop stops at 63 anyway.
    if (last > 1000000) last = 1000000;
    for (long n = first; n <= last && n < 64; ++n) mask |= std::uint64_t{1} << n;
    if (last > top) top = static_cast<int>(last);
  }
  if (highest != nullptr) *highest = top;
  return mask;
}

int QueryHighestNumaNode() {
  char text[4096];
  if (!ReadSmallFile("/sys/devices/system/node/online", text, sizeof(text))) return -1;
  int highest = -1;
  ParseProcessorList(text, &highest);
  return highest;
}

bool QueryNodeProcessorMask(int node, std::uint64_t* mask) {
  char name[96];
  std::snprintf(name, sizeof(name), "/sys/devices/system/node/node%d/cpulist", node);
  char text[4096];
  if (!ReadSmallFile(name, text, sizeof(text))) {
    *mask = 0;
    return false;
  }
  *mask = ParseProcessorList(text, nullptr);
  return true;
}

int QueryCurrentProcessor() { return sched_getcpu(); }

}  // namespace tolvex
