// Real game text cut, duplicated, flipped and unbalanced, through the PGN reader: every walk
// ends, every item fits its buffer and the position the FEN tags set up stays sound.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "common/control_block.h"
#include "common/game_state.h"
#include "tests/control/engine_fixture.h"
#include "tests/control/test_directory.h"
#include "tests/control/transcript_support.h"
#include "tools/pgn_reader.h"

namespace tolvex {
namespace {

// Feeds thousands of damaged copies of real games to the PGN reader and checks its state after
// each item. The mutator supplies both the damaged text and the mode of each call from one random
// generator, so the order of draws is part of what a seed replays. The reader answers through
// globals, which the bounds check inspects before the next call overwrites them. The engine has to
// be started first, because FEN tags in the text set up its root position.
class Mutator {
 public:
  explicit Mutator(unsigned seed) : random_(seed) {}

  // Applies one to four kinds of damage in a row. The first kind can cut the text to nothing, and
  // the loop then stops, since the others need a byte to work on.
  std::string Mutate(std::string text) {
    const int steps = Below(4) + 1;
    for (int i = 0; i < steps && !text.empty(); ++i) {
      switch (Below(6)) {
        case 0: text.resize(Below(text.size())); break;
        case 1: Duplicate(text); break;
        case 2: FlipBytes(text); break;
        case 3: InsertBrackets(text); break;
        // Up to 1500 copies of one character go in at one place, which can make a line too long
        // for the reader to take in one piece.
        case 4: text.insert(Below(text.size()), std::string(Below(1500) + 1, "{( e4x\"["[Below(8)])); break;
        case 5: DropLineFeeds(text); break;
      }
    }
    return text;
  }

  // Skipping a line is kept rare, 1/8 times 1/3 or one call in 24, so that most of the text still
  // gets parsed.
  int Mode() {
    static constexpr int modes[] = {PGN_SKIP_COMMENTS, PGN_RETURN_COMMENTS, PGN_SKIP_LINE};
    return modes[Below(Below(8) == 0 ? 3 : 2)];
  }

 private:
  // Gives 0 to bound - 1; a bound of zero gives 0 instead of a division by zero.
  std::size_t Below(std::size_t bound) { return bound == 0 ? 0 : random_() % bound; }

  void Duplicate(std::string& text) {
    const std::size_t start = Below(text.size());
    const std::string span = text.substr(start, Below(400) + 1);
    text.insert(Below(text.size()), span);
  }
  void FlipBytes(std::string& text) {
    for (std::size_t i = Below(20) + 1; i > 0; --i) text[Below(text.size())] = static_cast<char>(Below(256));
  }
  void InsertBrackets(std::string& text) {
    static constexpr char brackets[] = "{}()[]\"";
    // The array also holds a terminating zero; drawing below 7 leaves it out.
    for (std::size_t i = Below(12) + 1; i > 0; --i) text.insert(Below(text.size()), 1, brackets[Below(7)]);
  }
  void DropLineFeeds(std::string& text) {
    for (char& c : text)
      if (c == '\n' && Below(3) == 0) c = ' ';
  }

  std::mt19937 random_;
};

// A failed ASSERT leaves only this function, so the loops that call it look at HasFatalFailure
// themselves.
void ExpectBoundedState(int result, const std::string& context) {
  ASSERT_TRUE(result >= PGN_END_OF_FILE && result <= PGN_COMMENT_WORD) << result << context;
  ASSERT_LT(std::strlen(pgn_line), sizeof(pgn_line)) << context;
  for (const char* tag : {tag_event, tag_site, tag_round, tag_date, tag_white, tag_black, tag_result,
                          tag_white_elo, tag_black_elo})
    ASSERT_LT(strnlen(tag, TAG_SIZE), static_cast<std::size_t>(TAG_SIZE)) << context;
  // strnlen stops at the field's size, so a lost terminator shows up as a failure and not as a
  // read past the array.
  ASSERT_LT(strnlen(start_fen, START_FEN_SIZE), static_cast<std::size_t>(START_FEN_SIZE)) << context;
  const BoardState& position = RootBlock()->board_state;
  ASSERT_EQ(position.board[position.white_king], PIECE_KING) << context;
  ASSERT_EQ(position.board[position.black_king], -PIECE_KING) << context;
}

TEST(PgnReaderFuzz, MutatedGameTextEndsEveryWalkWithinItsBuffers) {
  TestDirectory directory;
  command_tests::StartEngineInProcess(directory.path().string());
  const std::string games = ReadWholeFile(std::string(TOLVEX_FIXTURES) + "/games.pgn");
  ASSERT_FALSE(games.empty());
  const char* seed_text = std::getenv("TOLVEX_FUZZ_SEED");
  Mutator mutator(seed_text ? static_cast<unsigned>(std::strtoul(seed_text, nullptr, 10)) : 20261227u);
  constexpr int kTexts = 6000;
  testing::internal::CaptureStdout();  // the set-up errors of broken FEN tags
  for (int round = 0; round < kTexts && !testing::Test::HasFatalFailure(); ++round) {
    const std::string text = mutator.Mutate(games);
    std::FILE* file = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    // The reader carries state such as its line count from call to call; the null file stands
    // between one text and the next.
    FetchNextPgnItem(nullptr, PGN_SKIP_COMMENTS);
    // Every call uses up input: a word, a line or the rest of a line.
    const std::size_t call_limit = text.size() + 16;
    std::size_t calls = 0;
    int result = 0;
    const std::string context = " in round " + std::to_string(round);
    do {
      result = FetchNextPgnItem(file, mutator.Mode());
      ExpectBoundedState(result, context);
    } while (result != PGN_END_OF_FILE && ++calls < call_limit && !testing::Test::HasFatalFailure());
    EXPECT_EQ(result, PGN_END_OF_FILE) << "the walk did not end" << context;
    // Asking again after the end has to give the end again, not a stale item.
    EXPECT_EQ(FetchNextPgnItem(file, PGN_SKIP_COMMENTS), PGN_END_OF_FILE) << context;
    std::fclose(file);
  }
  testing::internal::GetCapturedStdout();
}

}  // namespace
}  // namespace tolvex
