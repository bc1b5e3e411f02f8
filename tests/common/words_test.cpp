// Splitting a line into words.
#include "common/words.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvex {
namespace {

// Leading, trailing and repeated delimiters produce no empty words, so "w;  -" is just two.
TEST(BreakLineIntoWords, CutsAtRunsOfDelimitersAndBoundsWords) {
  WordBuffers buffers;
  EXPECT_EQ(BreakLineIntoWords("  setboard  8/8 w;  - ", " \t;", buffers.words), 4);
  EXPECT_STREQ(buffers.words[0], "setboard");
  EXPECT_STREQ(buffers.words[1], "8/8");
  EXPECT_STREQ(buffers.words[2], "w");
  EXPECT_STREQ(buffers.words[3], "-");
  // The slot after the last word is emptied, so callers can test for a missing argument.
  EXPECT_STREQ(buffers.words[4], "");

  EXPECT_EQ(BreakLineIntoWords("", " ", buffers.words), 0);
  EXPECT_STREQ(buffers.words[0], "");

  const std::string long_word(300, 'x');
  EXPECT_EQ(BreakLineIntoWords(long_word.c_str(), " ", buffers.words), 1);
  // Longer words are cut to 127 characters.
  EXPECT_EQ(std::string(buffers.words[0]), std::string(127, 'x'));

  std::string many;
  for (int i = 0; i < 300; ++i) many += "w ";
  // Words past the 255th are dropped.
  EXPECT_EQ(BreakLineIntoWords(many.c_str(), " ", buffers.words), 255);
}

}  // namespace
}  // namespace tolvex
