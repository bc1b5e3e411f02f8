/*
 * Splits a command line into fixed-size word buffers and turns a word into an int, cutting or
 * clamping whatever is too large to fit.
 */
#include "common/words.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/game_state.h"

namespace tolvex {

WordBuffers::WordBuffers() {
  for (int i = 0; i < 256; ++i) {
    storage[i][0] = 0;
    words[i] = storage[i];
  }
}

int BreakLineIntoWords(const char* line, const char* delimiters, char** words) {
  static thread_local char copy[COMMAND_LINE_SIZE];
  // The copy is taken before the buffers are emptied, so the line may itself lie in one of them.
  std::strncpy(copy, line, sizeof(copy) - 1);
  copy[sizeof(copy) - 1] = 0;
  for (int i = 0; i < MAX_WORDS; ++i) words[i][0] = 0;
  int count = 0;
  const char* p = copy;
  while (*p && count < MAX_WORDS) {
    p += std::strspn(p, delimiters);
    if (*p == 0) break;
    std::size_t length = std::strcspn(p, delimiters);
    std::size_t kept = length < COMMAND_WORD_SIZE - 1 ? length : COMMAND_WORD_SIZE - 1;
    std::memcpy(words[count], p, kept);
    words[count][kept] = 0;
    ++count;
    // Steps over the full word, not just the kept part: a 200-character word loses 73 characters
    // instead of yielding a second word.
    p += length;
  }
  return count;
}

int WordToInteger(const char* word) {
  const long value = std::strtol(word, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace tolvex
