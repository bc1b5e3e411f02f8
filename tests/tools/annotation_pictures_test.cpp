// The board pictures of annotated HTML pages: every picture a page names is shipped in
// bitmaps/, and each is a whole GIF of one common size.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "tests/control/transcript_support.h"

namespace tolvex {
namespace {

const std::string kBitmaps = TOLVEX_BITMAPS;

struct GifSize {
  int width = 0;
  int height = 0;
  bool operator==(const GifSize&) const = default;
};

constexpr std::size_t GIF_HEADER_BYTES = 6;
constexpr std::size_t GIF_SCREEN_BYTES = 7;
constexpr std::size_t GIF_IMAGE_DESCRIPTOR_BYTES = 9;
constexpr unsigned char GIF_EXTENSION = 0x21;
constexpr unsigned char GIF_IMAGE = 0x2C;
constexpr unsigned char GIF_TRAILER = 0x3B;
constexpr unsigned char GIF_COLOR_TABLE_FLAG = 0x80;
constexpr unsigned char GIF_COLOR_TABLE_SIZE_BITS = 0x07;

int LittleEndian16(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

// Skips a colour table announced by the flags byte at flags_at.
std::size_t SkipColorTable(const std::string& bytes, std::size_t flags_at, std::size_t at) {
  const auto flags = static_cast<unsigned char>(bytes[flags_at]);
  if ((flags & GIF_COLOR_TABLE_FLAG) == 0) return at;
  return at + 3 * (std::size_t{2} << (flags & GIF_COLOR_TABLE_SIZE_BITS));
}

// Skips a chain of data sub-blocks ending with an empty one; npos when the file ends first.
std::size_t SkipSubBlocks(const std::string& bytes, std::size_t at) {
  while (at < bytes.size()) {
    const auto length = static_cast<unsigned char>(bytes[at]);
    at += 1 + length;
    if (length == 0) return at;
  }
  return std::string::npos;
}

// The logical screen size of a GIF whose blocks all parse, hold at least one image that fills
// the screen, and end with the trailer; a zero size otherwise.
GifSize ReadGif(const std::string& bytes) {
  if (bytes.size() < GIF_HEADER_BYTES + GIF_SCREEN_BYTES) return {};
  if (bytes.compare(0, GIF_HEADER_BYTES, "GIF89a") != 0 && bytes.compare(0, GIF_HEADER_BYTES, "GIF87a") != 0)
    return {};
  const GifSize screen{LittleEndian16(bytes, 6), LittleEndian16(bytes, 8)};
  std::size_t at = SkipColorTable(bytes, 10, GIF_HEADER_BYTES + GIF_SCREEN_BYTES);
  bool image_found = false;
  while (at < bytes.size()) {
    const auto block = static_cast<unsigned char>(bytes[at]);
    if (block == GIF_TRAILER) return image_found && at + 1 == bytes.size() ? screen : GifSize{};
    if (block == GIF_EXTENSION) {
      at = SkipSubBlocks(bytes, at + 2);
    } else if (block == GIF_IMAGE && at + 1 + GIF_IMAGE_DESCRIPTOR_BYTES < bytes.size()) {
      const GifSize image{LittleEndian16(bytes, at + 5), LittleEndian16(bytes, at + 7)};
      if (!(image == screen)) return {};
      image_found = true;
      // The colour table, the code size byte, then the image data.
      at = SkipColorTable(bytes, at + 9, at + 1 + GIF_IMAGE_DESCRIPTOR_BYTES);
      at = SkipSubBlocks(bytes, at + 1);
    } else {
      return {};
    }
  }
  return {};
}

std::set<std::string> PicturesNamed(const std::string& page) {
  static const std::regex source("SRC=\"bitmaps/([^\"]+)\"");
  std::set<std::string> names;
  for (std::sregex_iterator it(page.begin(), page.end(), source), end; it != end; ++it) names.insert((*it)[1]);
  return names;
}

void ExpectPicturesOfOneSize(const std::set<std::string>& names) {
  GifSize common;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string path = kBitmaps + "/" + name;
    ASSERT_TRUE(std::filesystem::is_regular_file(path));
    const GifSize size = ReadGif(ReadWholeFile(path));
    EXPECT_GT(size.width, 0);
    EXPECT_GT(size.height, 0);
    if (common == GifSize{}) common = size;
    EXPECT_TRUE(size == common) << size.width << "x" << size.height;
  }
}

TEST(AnnotationPictures, EveryPictureOfAnAnnotatedPageIsShipped) {
  TestDirectory directory;
  // A negative margin gives every move of both sides a board.
  WriteWholeFile(directory.File("game.pgn"), "[Result \"1-0\"]\n\n1. e4 e5 2. Qh5 Ke7 3. Qxe5# 1-0\n");
  RunEngine(directory, std::string(QUIET_SEARCH) + "sd 2\nannotateh game.pgn wb 1-99 -5 1\nquit\n");
  const std::set<std::string> named = PicturesNamed(ReadWholeFile(directory.File("game.pgn.html")));
  EXPECT_GE(named.size(), 20u);
  ExpectPicturesOfOneSize(named);
}

// The page's naming rule: a square colour letter and a piece part, so that each man can be
// shown on either colour of square.
TEST(AnnotationPictures, EveryManOnEitherSquareAndBothEmptySquaresAreShipped) {
  std::set<std::string> names;
  for (const char* square : {"w", "b"}) {
    names.insert(std::string(square) + "sq.gif");
    for (const char* side : {"w", "b"})
      for (const char* man : {"p", "n", "b", "r", "q", "k"}) names.insert(std::string(square) + side + man + ".gif");
  }
  EXPECT_EQ(names.size(), 26u);
  ExpectPicturesOfOneSize(names);
}

}  // namespace
}  // namespace tolvex
