// The formatting helpers for counts, times, memory sizes, scores and clock texts.
#include "common/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/control_block.h"
#include "common/game_state.h"
#include "common/print.h"
#include "platform/page_memory.h"

namespace tolvex {
namespace {

// The block is created on the first call and then shared by each test that asks for it, so a field
// set in one test is still set in the next. The placement new builds it in memory from
// AllocatePages, and nothing here releases it.
ControlBlock* TestControlBlock() {
  if (control_block == nullptr) control_block = new (AllocatePages(sizeof(ControlBlock))) ControlBlock();
  return control_block;
}

// Thousands are cut while millions are rounded to one decimal: 999999 stays 999K, but 123456789
// becomes 123.5M. The unit stops at M, so five billion reads 5000.0M.
TEST(FormatNodeCount, CutsToThousandsAndMillions) {
  const struct {
    std::uint64_t count;
    const char* text;
  } cases[] = {{0, "0"},          {999, "999"},         {1000, "1K"},   {999999, "999K"},
               {1000000, "1.0M"}, {123456789, "123.5M"}, {5000000000ull, "5000.0M"}};
  for (const auto& c : cases) EXPECT_STREQ(FormatNodeCount(c.count), c.text) << c.count;
}

// The input is in hundredths of a second, and what doesn't fill the smallest unit shown is
// dropped. 6150 is 61.5 seconds, which gives 1:01 as minutes and seconds and 0:01 as hours and
// minutes. The search form pads to six characters, the compact form doesn't pad.
TEST(FormatTimes, SecondsBelowAMinuteThenMinutes) {
  const struct {
    std::uint32_t centiseconds;
    const char* search;
    const char* compact;
    const char* hours;
  } cases[] = {
      {0, "  0.00", "0.00", "  0:00"},
      {50, "  0.50", "0.50", "  0:00"},
      {5999, " 59.99", "59.99", "  0:00"},
      {6000, "  1:00", "1:00", "  0:01"},
      {6150, "  1:01", "1:01", "  0:01"},
      {360000, " 60:00", "60:00", "  1:00"},
      {180000, " 30:00", "30:00", "  0:30"},
      {72000000, "12000:00", "12000:00", "200:00"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(FormatSearchTime(c.centiseconds), c.search) << c.centiseconds;
    EXPECT_STREQ(FormatCompactTime(c.centiseconds), c.compact) << c.centiseconds;
    EXPECT_STREQ(FormatClockHours(c.centiseconds), c.hours) << c.centiseconds;
  }
}

// In binary mode a larger unit is used just when it divides the size exactly: 1572864 is one and a
// half times 1048576, so it reads 1536K, and one byte over 4 GB falls back to K. Decimal mode cuts
// the remainder instead, as 1048576 gives 1048K. Short results are padded to five characters.
TEST(FormatMemorySize, BinaryAndDecimalUnits) {
  const struct {
    std::uint64_t bytes;
    int binary;
    const char* text;
  } cases[] = {
      {67108864, 1, "  64M"},  {1572864, 1, "1536K"}, {512, 1, "  512"},     {1023, 1, " 1023"},
      {1024, 1, "   1K"},      {1048576, 1, "   1M"}, {3000000, 0, "   3M"},  {1048576, 0, "1048K"},
      {999, 0, "  999"},       {1000, 0, "   1K"},
      // Sizes past 4 GB keep every digit.
      {8589934592ull, 1, "8192M"}, {6000000000ull, 0, "6000M"}, {4294967297ull, 1, "4194304K"},
  };
  for (const auto& c : cases) EXPECT_STREQ(FormatMemorySize(c.bytes, c.binary), c.text) << c.bytes;
}

// The sign is turned when wtm is 0, so a score of 35 reads -0.35. Mate distance is half the gap to
// 32768: 32764 is 4 below it and gives Mat02, 32468 is 300 below and gives Mat150, while 32467 is
// still printed as pawns. The last row is the smallest int, whose negation doesn't fit in an int.
TEST(FormatSignedScore, PawnsMatesAndInfinity) {
  const struct {
    int score;
    int wtm;
    const char* text;
  } cases[] = {
      {35, 1, "+0.35"},      {35, 0, "-0.35"},     {0, 1, "+0.00"},     {-150, 1, "-1.50"},
      {32467, 1, "+324.67"}, {32764, 1, "Mat02"},  {32764, 0, "-Mat02"}, {-32764, 1, "-Mat02"},
      {-32764, 0, "Mat02"},  {32766, 1, "Mate"},   {32766, 0, "-Mate"},  {-32767, 1, "-Mate"},
      {-32767, 0, "Mate"},   {32468, 1, "Mat150"}, {32769, 1, "+infnty"}, {32769, 0, "-infnty"},
      {-32769, 1, "-infnty"}, {-2147483647 - 1, 0, "+infnty"},
  };
  for (const auto& c : cases) EXPECT_STREQ(FormatSignedScore(c.score, c.wtm), c.text) << c.score << " " << c.wtm;
}

// Each colon multiplies what was read so far by 60, so 2:00:00 is (2 * 60 + 0) * 60 = 7200. An
// illegal character is reported and skipped, which leaves 1:x5 as 60 + 5, and a number too large
// for an int stops at 2147483647.
TEST(ParseClockText, GroupsSeparatedByColons) {
  // The control block is shared, so the mask is set here and not taken as an earlier test left it;
  // one row expects a message on stdout.
  TestControlBlock()->display_mask = SHOW_DEFAULT;
  const struct {
    const char* text;
    int value;
    const char* printed;
  } cases[] = {
      {"", 0, ""},
      {"5", 5, ""},
      {"1:30", 90, ""},
      {"2:00:00", 7200, ""},
      {"1:x5", 65, "illegal character in time, please re-enter\n"},
      {"99999999999999999999", 2147483647, ""},
  };
  for (const auto& c : cases) {
    // Capturing anew for each row ties the printed text to that row. GetCapturedStdout ends the
    // capture, which must happen before the next one starts.
    testing::internal::CaptureStdout();
    EXPECT_EQ(ParseClockText(c.text), c.value) << c.text;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.text;
  }
}

// The count picks the line length: 20 values break after 10, 24 after 8 and 32 after 16, while 12
// stay on one line. A count of 0 prints nothing, not even a line end.
TEST(ShowIntegerTable, LineLengthFollowsTheCount) {
  std::vector<std::int32_t> values(64);
  for (int i = 0; i < 64; ++i) values[i] = i;
  const struct {
    int count;
    const char* text;
  } cases[] = {
      {0, ""},
      {3, "      0   1   2 \n"},
      {10, "      0   1   2   3   4   5   6   7   8   9 \n"},
      {8, "      0   1   2   3   4   5   6   7 \n"},
      {12, "      0   1   2   3   4   5   6   7   8   9  10  11 \n"},
      {20, "      0   1   2   3   4   5   6   7   8   9 \n     10  11  12  13  14  15  16  17  18  19 \n"},
      {24, "      0   1   2   3   4   5   6   7 \n      8   9  10  11  12  13  14  15 \n"
           "     16  17  18  19  20  21  22  23 \n"},
      {32, "      0   1   2   3   4   5   6   7   8   9  10  11  12  13  14  15 \n"
           "     16  17  18  19  20  21  22  23  24  25  26  27  28  29  30  31 \n"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStdout();
    ShowIntegerTable(values.data(), c.count);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text) << c.count;
  }
}

TEST(ShowIntegerTable, NegativeCountPrintsABoard) {
  // A negative count gives no size, and the board form reads 64 values, so the table must hold
  // that many.
  std::vector<std::int32_t> values(64, 0);
  values[0] = 1;    // a1
  values[63] = -9;  // h8
  testing::internal::CaptureStdout();
  ShowIntegerTable(values.data(), -1);
  const std::string text = testing::internal::GetCapturedStdout();
  EXPECT_EQ(text,
            "      0   0   0   0   0   0   0  -9  | 8\n"
            "      0   0   0   0   0   0   0   0  | 7\n"
            "      0   0   0   0   0   0   0   0  | 6\n"
            "      0   0   0   0   0   0   0   0  | 5\n"
            "      0   0   0   0   0   0   0   0  | 4\n"
            "      0   0   0   0   0   0   0   0  | 3\n"
            "      0   0   0   0   0   0   0   0  | 2\n"
            "      1   0   0   0   0   0   0   0  | 1\n"
            "    ---------------------------------\n"
            "      a   b   c   d   e   f   g   h\n");
}

TEST(DebugDisplays, MoveFieldsAndTwoBoards) {
  TestControlBlock()->display_mask = SHOW_DEFAULT;
  testing::internal::CaptureStdout();
  // ComposeMove takes from, to, piece, captured, promote, but the dump prints the piece first.
  // Five different values would expose two swapped fields.
  DumpMoveFields(ComposeMove(12, 28, 1, 2, 7));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "move=  piece=1, from=12, to=28, captured=2, promote=7\n");

  testing::internal::CaptureStdout();
  // The highest bit is printed first: bit 63 is at the top left and bit 0 at the bottom right, so
  // 0xF0 fills the left half of the bottom row.
  DumpTwoBitboards(0x0000000000000001ull | 0x8000000000000000ull, 0x00000000000000F0ull);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "X - - - - - - -     - - - - - - - - \n"
            "- - - - - - - -     - - - - - - - - \n"
            "- - - - - - - -     - - - - - - - - \n"
            "- - - - - - - -     - - - - - - - - \n"
            "- - - - - - - -     - - - - - - - - \n"
            "- - - - - - - -     - - - - - - - - \n"
            "- - - - - - - -     - - - - - - - - \n"
            "- - - - - - - X     X X X X - - - - \n");
}

TEST(Highlight, EmptyTextsAndNothingOnAPipe) {
  // Captured stdout is not a terminal, which is the case tested here.
  testing::internal::CaptureStdout();
  EXPECT_STREQ(BeginHighlight(), "");
  EXPECT_STREQ(EndHighlight(), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Shown by the mask; copied to the log in slow games or for SHOW_ALWAYS.
TEST(EmitMessage, DisplayMaskAndLogCopyRule) {
  ControlBlock* control = TestControlBlock();
  // A message is shown when the mask has its category's bit. It is logged, whether shown or not,
  // when target_time is at least 100, own_clock is above 6000, or the category is SHOW_ALWAYS. The
  // rows with 99 and 100, and with 6000 and 6001, pin both limits.
  const struct {
    int mask;
    int target_time;
    int own_clock;
    int category;
    bool shown;
    bool logged;
  } cases[] = {
      {0, 50, 3000, SHOW_ALWAYS, false, true},
      {SHOW_DEFAULT, 50, 3000, SHOW_GENERAL, true, false},
      {SHOW_DEFAULT, 50, 6001, SHOW_GENERAL, true, true},
      {SHOW_DEFAULT, 50, 6000, SHOW_GENERAL, true, false},
      {SHOW_DEFAULT, 100, 0, SHOW_GENERAL, true, true},
      {SHOW_DEFAULT, 99, 0, SHOW_GENERAL, true, false},
      {SHOW_DEFAULT, 50, 0, SHOW_NODES, false, false},
      {SHOW_DEFAULT, 100, 0, SHOW_NODES, false, true},
      {0xf40, 50, 0, SHOW_GENERAL, false, false},
      {0xf40, 50, 0, SHOW_ALWAYS, true, true},
      {SHOW_DEFAULT, 50, 0, SHOW_SEARCH_HEAD, true, false},
      {0x400, 50, 0, SHOW_ALWAYS, true, true},
  };
  // The loop overwrites both globals, so they are kept here for the tests that follow.
  std::FILE* saved_log = log_stream;
  const int saved_mask = control->display_mask;
  for (const auto& c : cases) {
    // A fresh temporary file for each row keeps earlier messages out of the comparison.
    log_stream = std::tmpfile();
    ASSERT_NE(log_stream, nullptr);
    control->display_mask = c.mask;
    control->target_time = c.target_time;
    control->own_clock = c.own_clock;
    testing::internal::CaptureStdout();
    EmitMessage(c.category, "text %d\n", 7);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.shown ? "text 7\n" : "") << c.mask << " " << c.category;
    // A stream that was just written must be repositioned before it is read.
    std::rewind(log_stream);
    char copy[32] = "";
    const std::size_t length = std::fread(copy, 1, sizeof(copy) - 1, log_stream);
    EXPECT_EQ(std::string(copy, length), c.logged ? "text 7\n" : "")
        << c.target_time << " " << c.own_clock << " " << c.category;
    std::fclose(log_stream);
  }
  // By now log_stream points to a closed file, so it must be put back before anything logs again.
  log_stream = saved_log;
  control->display_mask = saved_mask;
}

TEST(FormatTypedText, ShowsControlCharactersInCaretNotation) {
  using namespace std::string_literals;
  // A control character is shown as a caret and the character whose code differs in bit 0x40: 0x01
  // becomes ^A, 0x7f becomes ^?.
  const struct {
    // A std::string with the s suffix keeps the zero byte in the text; a plain C string would end
    // there.
    std::string typed;
    const char* shown;
  } cases[] = {
      {"e4", "e4"},
      {"\x01", "^A"},
      {"\x1b[A", "^[[A"},
      {"a\x7f" "b", "a^?b"},
      {"\x1f\t\r", "^_^I^M"},
      {"\0x"s, "^@x"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},  // bytes above 127 stay as typed
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_STREQ(FormatTypedText(c.typed), c.shown) << c.shown;
}

// Each escape character doubles in width, so the result needs 2 * (COMMAND_LINE_SIZE - 1)
// characters, and none may be cut off.
TEST(FormatTypedText, HoldsTheLongestLineWithEveryCharacterShownInTwo) {
  const std::string typed(COMMAND_LINE_SIZE - 1, '\x1b');
  std::string shown;
  for (std::size_t i = 0; i < typed.size(); ++i) shown += "^[";
  EXPECT_EQ(FormatTypedText(typed), shown);
}

}  // namespace
}  // namespace tolvex
