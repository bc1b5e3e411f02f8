// The keyword table: its fixed order, what each abbreviation means, and the pattern lines.
#include <gtest/gtest.h>

#include "control/interpreter.h"

namespace tolvex {
namespace {

struct Abbreviation {
  const char* typed;
  const char* keyword;  // nullptr: no command
};

// What the fixed test order makes of shortened and whole words, including words that
// must be typed in full and words that match nothing.
const Abbreviation kAbbreviations[] = {
    {"a", "accepted"},     {"an", "analyze"},   {"b", "batch"},      {"bo", "bogus"},
    {"c", "channel"},      {"d", "display"},    {"e", "easy"},       {"f", "flip"},
    {"fo", "force"},       {"h", "history"},    {"ha", "hard"},      {"has", "hash"},
    {"l", "learn"},        {"lev", "level"},    {"m", "move"},       {"mt", "mt"},
    {"n", "name"},         {"p", "perspath"},   {"pe", "perspath"},  {"perf", "perf"},
    {"perft", "perft"},    {"boo", "bookpath"}, {"r", "random"},     {"re", "reduce"},
    {"res", "reset"},      {"s", "smpgroup"},   {"set", "settc"},    {"setb", "setboard"},
    {"t", "title"},        {"ti", "title"},     {"tim", "time"},     {"u", "usage"},
    {"w", "whisper"},      {"wh", "whisper"},   {"whi", "whisper"},  {"whit", "white"},
    {"white", "white"},    {"black", "black"},  {"x", "xboard"},     {"edi", "edit"},
    {"edit", "edit"},      {"hashp", "hashp"},  {"hash", "hash"},    {"rea", "read"},
    {"read", "read"},      {"reada", "reada"},  {"book", "book"},    {"bookw", "bookw"},
    {"mn", "mn"},          {"wi", "wild"},      {"q", "quit"},       {"en", "end"},
    {"ex", "exit"},        {"und", nullptr},    {"undo", "undo"},    {"fla", nullptr},
    {"flag", "flag"},      {"pos", nullptr},    {"post", "post"},    {"hin", nullptr},
    {"hint", "hint"},      {"ping", "ping"},    {"pin", nullptr},    {"ed", nullptr},
    {"st", "st"},          {"remov", nullptr},  {"remove", "remove"}, {"playothe", nullptr},
    {"playother", "playother"}, {"blac", nullptr}, {"depth", "depth"}, {"dep", nullptr},
    {"e4", nullptr},       {"Nf3", nullptr},    {"zz", nullptr},     {"whites", nullptr},
    {"?", "?"},            {".", "."},          {"savepos", "savepos"}, {"sa", "savegame"},
    {"sav", "savegame"},   {"savep", "savepos"}, {"sea", "search"},  {"nopost", "nopost"},
    {"nop", nullptr},      {"protover", "protover"}, {"prot", nullptr}, {"go", "go"},
    {"g", "go"},           {"fl", "flip"},      {"flo", "flop"},     {"fli", "flip"},
    {"newx", nullptr},
};

TEST(KeywordTable, AbbreviationsFollowTheFixedOrder) {
  for (const Abbreviation& row : kAbbreviations) {
    const char* found = MatchCommandKeyword(row.typed, "");
    if (row.keyword == nullptr) {
      EXPECT_EQ(found, nullptr) << row.typed << " matched " << (found ? found : "");
    } else {
      ASSERT_NE(found, nullptr) << row.typed;
      EXPECT_STREQ(found, row.keyword) << row.typed;
    }
  }
}

TEST(KeywordTable, PatternLines) {
  // Any word 0 that no earlier row claims is a book command when word 1 is "create".
  EXPECT_STREQ(MatchCommandKeyword("zz", "create"), "create");
  EXPECT_STREQ(MatchCommandKeyword("new", "create"), "create");  // "new" comes later
  EXPECT_STREQ(MatchCommandKeyword("a", "create"), "accepted");  // "accepted" comes first
  EXPECT_EQ(MatchCommandKeyword("zz", "created"), nullptr);
  // A FEN placement as word 0 is a set-up line; three '/' are not enough.
  EXPECT_STREQ(MatchCommandKeyword("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "w"), "FEN");
  EXPECT_STREQ(MatchCommandKeyword("4k/8/8/8/4K", "w"), "FEN");
  EXPECT_EQ(MatchCommandKeyword("8/8/8/8", "w"), nullptr);
  // "setboard" is tested before the FEN pattern.
  EXPECT_STREQ(MatchCommandKeyword("set", "8/8/8/8/8/8/8/8"), "settc");
  EXPECT_EQ(MatchCommandKeyword("", ""), nullptr);
}

TEST(KeywordTable, AbbreviationTest) {
  EXPECT_EQ(TestKeywordAbbreviation("history", "h"), 1);
  EXPECT_EQ(TestKeywordAbbreviation("history", "history"), 1);
  EXPECT_EQ(TestKeywordAbbreviation("history", "historyx"), 0);
  EXPECT_EQ(TestKeywordAbbreviation("history", "hx"), 0);
  EXPECT_EQ(TallySlashCharacters("a/b//c"), 3);
  EXPECT_EQ(TallySlashCharacters(""), 0);
}

}  // namespace
}  // namespace tolvex
