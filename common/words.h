// Cutting a command line into words.
#pragma once

namespace tolvex {

constexpr int MAX_WORDS = 255;

// Copies the line into a private buffer and cuts it at runs of delimiter characters into
// the word buffers (COMMAND_WORD_SIZE bytes each): at most 255 words, each cut to 127
// characters; the buffers past the last word are emptied. Returns the number of words.
int BreakLineIntoWords(const char* line, const char* delimiters, char** words);

// The decimal value of a word as strtol reads it, clamped to the int range (0 for no digits).
int WordToInteger(const char* word);

// A private set of 256 word buffers, for callers that must not disturb command_words.
struct WordBuffers {
  char storage[256][128];
  char* words[256];
  WordBuffers();
};

}  // namespace tolvex
