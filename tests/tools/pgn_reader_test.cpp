// The PGN reader on small texts: tags, tokens, play weights, comments and variations, limits.
#include "tools/pgn_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/game_state.h"
#include "tests/control/engine_fixture.h"
#include "tests/control/test_directory.h"

namespace tolvex {
namespace {

// Writes small PGN texts to temporary files, reads them through the engine's PGN reader and
// compares the items that come out. Each item joins the call's return value with two globals the
// reader fills, the token text and the play weight, so they have to be copied before the next
// call. PgnText owns the file and starts the reader afresh, while the fixture starts an engine in
// its own directory before each test. In the expected lists a result of 0 is a move-text token, 1
// a tag line and 2 a word from a comment or variation.
struct Item {
  int result;
  std::string text;
  int weight;
  bool operator==(const Item&) const = default;
};

// Lets a failed comparison print the items in readable form instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const Item& item) {
  return out << "{" << item.result << ", \"" << item.text << "\", " << item.weight << "}";
}

// A text as the open file the reader is handed.
class PgnText {
 public:
  // The rewind is needed because writing leaves the file position at the end, and C requires a
  // repositioning between writing and reading the same stream.
  explicit PgnText(const std::string& text) : file_(std::tmpfile()) {
    std::fwrite(text.data(), 1, text.size(), file_);
    std::rewind(file_);
    FetchNextPgnItem(nullptr, PGN_SKIP_COMMENTS);
  }
  ~PgnText() { std::fclose(file_); }
  // A copy would close the same file a second time.
  PgnText(const PgnText&) = delete;
  PgnText& operator=(const PgnText&) = delete;

  Item Next(int mode = PGN_SKIP_COMMENTS) {
    // The call stands in a statement of its own because it sets the globals read below. At the end
    // of the file the text is given as empty, whatever command_line still holds.
    const int result = FetchNextPgnItem(file_, mode);
    return {result, result == PGN_END_OF_FILE ? "" : command_line, pgn_play_weight};
  }
  // Every item up to the end of the file.
  std::vector<Item> All(int mode = PGN_SKIP_COMMENTS) {
    std::vector<Item> items;
    for (Item item = Next(mode); item.result != PGN_END_OF_FILE; item = Next(mode)) items.push_back(item);
    return items;
  }
  std::FILE* file() const { return file_; }

 private:
  std::FILE* file_;
};

class PgnReader : public testing::Test {
 protected:
  void SetUp() override { command_tests::StartEngineInProcess(directory_.path().string()); }
  TestDirectory directory_;
};

TEST_F(PgnReader, MoveTextYieldsTokensWithTheirPlayWeights) {
  // The weight 7 belongs to Nf3 although its comment comes after the move, so the reader has to
  // look ahead. Of "1-0" the leading digit goes the way of a move number and "-0" is left as a
  // token.
  PgnText text("1. e4 e5 2. Nf3 {play 7} Nc6 1-0\n2. d4\n");
  EXPECT_EQ(text.All(), (std::vector<Item>{{0, "e4", 0},
                                           {0, "e5", 0},
                                           {0, "Nf3", 7},
                                           {0, "Nc6", 0},
                                           {0, "-0", 0},
                                           {0, "d4", 0}}));
  // This mode asks for the number of lines read so far and takes no item from the file.
  EXPECT_EQ(FetchNextPgnItem(text.file(), PGN_LINE_COUNT), 2);
}

TEST_F(PgnReader, PlayWeightComesOnlyFromTheCommentRightBehindTheMove) {
  // Spaces around the word and the number do not matter, but "play" has to come first and the
  // comment has to close on the line. In "Nf3 e5 {play 4}" the comment is behind e5, so Nf3 gets
  // 0. A number too large for an int gives the largest one, 2147483647.
  const struct {
    const char* line;
    int weight;
  } cases[] = {
      {"Nf3 {play 12}", 12}, {"Nf3 {  play   3 }", 3}, {"Nf3 {good play}", 0}, {"Nf3 {play}", 0},
      {"Nf3 {play 5", 0},    {"Nf3 e5 {play 4}", 0},  {"Nf3 {fine} e5 {play 9}", 0},
      {"Nf3 {play 99999999999999}", 2147483647},
  };
  for (const auto& c : cases) {
    PgnText text(std::string(c.line) + "\n");
    EXPECT_EQ(text.Next(), (Item{0, "Nf3", c.weight})) << c.line;
  }
}

TEST_F(PgnReader, TagLinesStoreTheKnownValues) {
  PgnText text(
      "[Event \"Spring Open\"]\n[WhiteElo \"2044\"]\n[White \"Orrin, Jax\"]\n[EventDate \"2024.03.01\"]\n"
      "[Black \"Lune, Bea\"]\n[BlackElo \"1990\"]\n[Round \"4.2\"]\n[Result \"0-1\"]\n[Site \"Hollowmere\"]\n"
      "[Annotator \"Nobody\"]\n[Broken tag line]\n");
  EXPECT_EQ(text.Next(), (Item{1, "[Event \"Spring Open\"]", 0}));
  EXPECT_STREQ(tag_event, "Spring Open");
  EXPECT_EQ(text.Next().result, PGN_TAG_LINE);
  EXPECT_STREQ(tag_white_elo, "2044");
  // The WhiteElo line just read must not be taken for the White tag, though its name starts the
  // same way.
  EXPECT_STREQ(tag_white, "unknown");
  text.Next();
  EXPECT_STREQ(tag_white, "Orrin, Jax");
  text.Next();
  // An EventDate line is stored in tag_event as well, so the date replaces "Spring Open".
  EXPECT_STREQ(tag_event, "2024.03.01");
  // These five are Black, BlackElo, Round, Result and Site.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(text.Next().result, PGN_TAG_LINE);
  EXPECT_STREQ(tag_black, "Lune, Bea");
  EXPECT_STREQ(tag_black_elo, "1990");
  EXPECT_STREQ(tag_round, "4.2");
  EXPECT_STREQ(tag_result, "0-1");
  EXPECT_STREQ(tag_site, "Hollowmere");
  EXPECT_EQ(text.Next(), (Item{1, "[Annotator \"Nobody\"]", 0}));
  EXPECT_EQ(text.Next(), (Item{1, "[Broken tag line]", 0}));
  EXPECT_EQ(text.Next().result, PGN_END_OF_FILE);
}

TEST_F(PgnReader, OverlongTagValuesAreCutToTheField) {
  const std::string value(300, 'x');
  PgnText text("[Event \"" + value + "\"]\n[FEN \"" + value + "\"]\n");
  EXPECT_EQ(text.Next().result, PGN_TAG_LINE);
  // One place of the field is kept for the terminating zero, so TAG_SIZE - 1 characters of the 300
  // survive.
  EXPECT_EQ(std::string(tag_event), value.substr(0, TAG_SIZE - 1));
  testing::internal::CaptureStdout();
  // A FEN tag is handled inside the reader and gives no item, so this call runs on to the end of
  // the file. The capture keeps the set-up errors for the 300 letters out of the test log.
  EXPECT_EQ(text.Next().result, PGN_END_OF_FILE);
  testing::internal::GetCapturedStdout();
}

TEST_F(PgnReader, FenTagSetsUpThePositionAndItsFieldsAreNoTokens) {
  PgnText text("[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 41\"]\n[SetUp \"1\"]\n\n41... Kd7 42. e4\n");
  EXPECT_EQ(text.Next(), (Item{1, "[SetUp \"1\"]", 0}));
  // Only the board, the side to move and the castling field are kept; the en passant field and the
  // two counters are dropped.
  EXPECT_STREQ(start_fen, "4k3/8/8/8/8/8/4P3/4K3 b -");
  EXPECT_EQ(game_wtm, 0);
  EXPECT_EQ(text.All(), (std::vector<Item>{{0, "Kd7", 0}, {0, "e4", 0}}));
}

TEST_F(PgnReader, VariationsAreSkippedOrGiveTheirFirstMove) {
  const std::string line = "2. Nf3 (2... Nc6 3. Bb5) Nf6\n";
  PgnText skipped(line);
  EXPECT_EQ(skipped.All(), (std::vector<Item>{{0, "Nf3", 0}, {0, "Nf6", 0}}));
  PgnText returned(line);
  // The variation gives Nc6 without its number "2...", and Bb5 behind it is skipped up to the
  // closing bracket.
  EXPECT_EQ(returned.All(PGN_RETURN_COMMENTS), (std::vector<Item>{{0, "Nf3", 0}, {2, "Nc6", 0}, {0, "Nf6", 0}}));
}

TEST_F(PgnReader, CommentWordsAreReturnedOnlyWhenTheyMayBeMoves) {
  // Each comment or variation gives at most its first word, and none if that is a bare number or
  // starts with a square bracket. Unlike move text, a comment word keeps its number, as in
  // "12.Nf3". Round brackets inside braces do not count: in the nested case the one in {x)} closes
  // nothing, b3) ends the inner variation and Nf3) the outer one, so e5 is the next item.
  const struct {
    const char* text;
    std::vector<Item> items;
  } cases[] = {
      {"e4 {Best by test} e5\n", {{0, "e4", 0}, {2, "Best", 0}, {0, "e5", 0}}},
      {"e4 {12} e5\n", {{0, "e4", 0}, {0, "e5", 0}}},
      {"e4 {12.Nf3 is good} e5\n", {{0, "e4", 0}, {2, "12.Nf3", 0}, {0, "e5", 0}}},
      {"e4 {0-0 next} e5\n", {{0, "e4", 0}, {2, "0-0", 0}, {0, "e5", 0}}},
      {"e4 {a (b} e5\n", {{0, "e4", 0}, {2, "a", 0}, {0, "e5", 0}}},
      {"e4 (d4 (c4 {x)} b3) Nf3) e5\n", {{0, "e4", 0}, {2, "d4", 0}, {0, "e5", 0}}},
      {"e4 {spans\ntwo lines} e5\n", {{0, "e4", 0}, {2, "spans", 0}, {0, "e5", 0}}},
      {"e4 {[%clk 0:03:01]} e5\n", {{0, "e4", 0}, {0, "e5", 0}}},
  };
  for (const auto& c : cases) {
    PgnText text(c.text);
    EXPECT_EQ(text.All(PGN_RETURN_COMMENTS), c.items) << c.text;
  }
}

TEST_F(PgnReader, MoveNumbersResultsAndGlyphsAreNoTokens) {
  // Castling written with zeros has to survive the removal of numbers, so "12.0-0" gives "0-0",
  // while "0-1" loses its first digit and gives "-1". The last "3." has no move behind it and
  // gives nothing.
  PgnText text("12.e4 12... 0-0 0-0-0 12.0-0 0-0+ 0-0! O-O-O# $1 * 1/2-1/2 0-1 ) ] } 3.\n");
  EXPECT_EQ(text.All(), (std::vector<Item>{{0, "e4", 0},
                                           {0, "0-0", 0},
                                           {0, "0-0-0", 0},
                                           {0, "0-0", 0},
                                           {0, "0-0+", 0},
                                           {0, "0-0!", 0},
                                           {0, "O-O-O#", 0},
                                           {0, "/2-1/2", 0},
                                           {0, "-1", 0}}));
}

TEST_F(PgnReader, TagsAndMoveTextAlternateLineByLine) {
  PgnText text("[Event \"One\"]\n\n1. e4 *\n[Event \"Two\"]\n1. d4\n");
  EXPECT_EQ(text.All(), (std::vector<Item>{{1, "[Event \"One\"]", 0},
                                           {0, "e4", 0},
                                           {1, "[Event \"Two\"]", 0},
                                           {0, "d4", 0}}));
  EXPECT_STREQ(tag_event, "Two");
}

TEST_F(PgnReader, CommentOpenForAHundredLinesIsReportedAndClosed) {
  std::string pgn;
  for (int line = 1; line < 10; ++line) pgn += "\n";
  pgn += "e4 {never closed\n";
  for (int line = 11; line <= 110; ++line) pgn += line == 110 ? "Nf3 Nc6\n" : "words\n";
  PgnText text(pgn);
  testing::internal::CaptureStdout();
  const std::vector<Item> items = text.All();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR.  comment spans over 100 lines, starting at line 10\n");
  EXPECT_EQ(items, (std::vector<Item>{{0, "e4", 0}, {0, "Nf3", 0}, {0, "Nc6", 0}}));
}

TEST_F(PgnReader, EndOfFileInsideACommentEndsTheWalk) {
  PgnText text("e4 {open\nand on\n");
  EXPECT_EQ(text.Next(), (Item{0, "e4", 0}));
  EXPECT_EQ(text.Next().result, PGN_END_OF_FILE);
  EXPECT_EQ(text.Next().result, PGN_END_OF_FILE);
}

TEST_F(PgnReader, LongLineArrivesInPiecesEachCounted) {
  std::string line;
  while (line.size() < 600) line += "Nf3 ";
  PgnText text(line + "\n");
  const std::vector<Item> items = text.All();
  // One line of text counts as 2 because it is longer than the reader's line buffer. The 600
  // characters hold 150 moves, and all of them arrive whole, so the cut between the pieces splits
  // no token.
  EXPECT_EQ(FetchNextPgnItem(text.file(), PGN_LINE_COUNT), 2);
  EXPECT_EQ(items.size(), line.size() / 4);
  for (const Item& item : items) EXPECT_EQ(item, (Item{0, "Nf3", 0}));
}

TEST_F(PgnReader, SkipLineModeAbandonsTheRestOfTheLine) {
  PgnText text("e4 e5 Nf3\nd4 d5\n");
  EXPECT_EQ(text.Next(), (Item{0, "e4", 0}));
  // The mode drops e5 and Nf3 and returns the first item of the following line in the same call.
  EXPECT_EQ(text.Next(PGN_SKIP_LINE), (Item{0, "d4", 0}));
  EXPECT_EQ(text.Next(), (Item{0, "d5", 0}));
}

TEST_F(PgnReader, CarriageReturnsAndOtherWhiteSpaceSeparateWords) {
  PgnText text("[Event \"Crlf\"]\r\n\r\n1.\te4\ve5\r\n");
  // The carriage return reaches the tag text as a space, hence the blank behind the bracket; the
  // stored value is unaffected.
  EXPECT_EQ(text.All(), (std::vector<Item>{{1, "[Event \"Crlf\"] ", 0}, {0, "e4", 0}, {0, "e5", 0}}));
  EXPECT_STREQ(tag_event, "Crlf");
}

}  // namespace
}  // namespace tolvex
