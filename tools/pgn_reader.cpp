// The PGN reader: one item of the game text a call, with tags, comments and variations.
#include "tools/pgn_reader.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "common/control_block.h"
#include "common/game_state.h"
#include "common/input.h"
#include "common/print.h"
#include "common/search_hooks.h"

namespace tolvex {

char pgn_line[PGN_LINE_SIZE];
int pgn_in_movetext = 0;
int pgn_line_number = 0;
int pgn_play_weight = 0;

namespace {

constexpr const char* WHITE_SPACE = " \t\r\n\v\f";
constexpr const char* MOVE_NUMBER_CHARACTERS = "0123456789.";
constexpr const char* MOVE_MARKS = "+#!?";
constexpr std::string_view PLAY_WORD = "play";

// A move-text word that is no move: the walk goes on.
constexpr int NO_ITEM = -100;

struct TagField {
  const char* name;
  char* field;  // nullptr: the FEN tag
};

// Searched in this order, each anywhere in the text before the value: EventDate counts
// as Event, WhiteElo is tested before White.
const TagField tag_fields[] = {
    {"Event", tag_event}, {"Site", tag_site},   {"Round", tag_round},           {"Date", tag_date},
    {"WhiteElo", tag_white_elo}, {"White", tag_white}, {"BlackElo", tag_black_elo}, {"Black", tag_black},
    {"Result", tag_result}, {"FEN", nullptr},
};

struct Nesting {
  int comment = 0;
  int variation = 0;
  int bracket = 0;
  bool Open() const { return comment != 0 || variation != 0 || bracket != 0; }
};

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void CopyText(char* destination, std::size_t size, std::string_view text) {
  const std::size_t kept = text.size() < size ? text.size() : size - 1;
  std::memcpy(destination, text.data(), kept);
  destination[kept] = 0;
}

// "0-0" or "0-0-0", with or without check, mate or annotation marks behind it.
bool IsZeroCastling(const char* word) {
  const std::size_t length = std::strcspn(word, MOVE_MARKS);
  const bool castle = (length == 3 && std::strncmp(word, "0-0", 3) == 0) ||
                      (length == 5 && std::strncmp(word, "0-0-0", 5) == 0);
  return castle && std::strspn(word + length, MOVE_MARKS) == std::strlen(word + length);
}

// The word without its move number: "12.e4" gives e4, "12..." nothing, "1-0" -0. Castling
// written with zeros keeps them, also behind a move number.
const char* SkipMoveNumber(const char* word) {
  if (IsZeroCastling(word)) return word;
  const std::size_t digits = std::strspn(word, "0123456789");
  if (digits > 0 && word[digits] == '.') {
    const char* after = word + digits + std::strspn(word + digits, ".");
    if (IsZeroCastling(after)) return after;
  }
  return word + std::strspn(word, MOVE_NUMBER_CHARACTERS);
}

bool MayBeMove(const char* word) {
  const char* rest = SkipMoveNumber(word);
  return IsAsciiLetter(rest[0]) || IsZeroCastling(rest);
}

// A line of the file into pgn_line: at most 511 characters (a longer line comes in pieces,
// each counted), the line feed cut, the first carriage return made a blank.
bool ReadPgnLine(std::FILE* file) {
  pgn_line[0] = 0;
  if (file == stdin) {
    static char console_line[COMMAND_LINE_SIZE];
    if (TakeInputLine(console_line, 1) < 0) return false;
    CopyText(pgn_line, PGN_LINE_SIZE, console_line);
  } else if (std::fgets(pgn_line, PGN_LINE_SIZE, file) == nullptr) {
    pgn_line[0] = 0;
    return false;
  }
  if (char* feed = std::strchr(pgn_line, '\n')) *feed = 0;
  if (char* carriage = std::strchr(pgn_line, '\r')) *carriage = ' ';
  ++pgn_line_number;
  return true;
}

// Cuts the next word of pgn_line, and everything before it, into word (PGN_LINE_SIZE
// bytes); false when the line holds no more words.
bool CutNextWord(char* word) {
  const char* start = pgn_line + std::strspn(pgn_line, WHITE_SPACE);
  const std::size_t length = std::strcspn(start, WHITE_SPACE);
  if (length == 0) {
    pgn_line[0] = 0;
    return false;
  }
  CopyText(word, PGN_LINE_SIZE, std::string_view(start, length));
  const char* rest = start + length;
  std::memmove(pgn_line, rest, std::strlen(rest) + 1);
  return true;
}

// The tag sets up the game's start; the result its own tag gave stays.
void RunFenTag(const char* value) {
  char line[TAG_SIZE + 16];
  std::snprintf(line, sizeof(line), "setboard %s", value);
  char result[TAG_SIZE];
  std::memcpy(result, tag_result, TAG_SIZE);
  RunCommandLine(RootBlock(), line);
  std::memcpy(tag_result, result, TAG_SIZE);
}

// The tag test of a fresh line: true for a tag line to hand back. A line that is no tag
// line becomes move text; a FEN tag is run and its whole line used up, so that none of
// the FEN's own fields can come back as a move.
bool TakeTagLine() {
  const char* first = pgn_line + std::strspn(pgn_line, WHITE_SPACE);
  CopyText(command_line, COMMAND_LINE_SIZE, std::string_view(first, std::strcspn(first, WHITE_SPACE)));
  if (first[0] != '[') {
    pgn_in_movetext = 1;
    return false;
  }
  CopyText(command_line, COMMAND_LINE_SIZE, pgn_line);
  const char* open = std::strchr(pgn_line, '"');
  const char* close = open ? std::strchr(open + 1, '"') : nullptr;
  if (close == nullptr) return true;
  const std::string_view name_text(pgn_line, static_cast<std::size_t>(open - pgn_line));
  const std::string_view value(open + 1, static_cast<std::size_t>(close - open - 1));
  for (const TagField& tag : tag_fields) {
    if (name_text.find(tag.name) == std::string_view::npos) continue;
    if (tag.field != nullptr) {
      CopyText(tag.field, TAG_SIZE, value);
      return true;
    }
    char fen[TAG_SIZE];
    CopyText(fen, sizeof(fen), value);
    pgn_line[0] = 0;
    RunFenTag(fen);
    pgn_in_movetext = 1;
    return false;
  }
  return true;
}

// Turns every bracket of the word into a blank and counts it. Parentheses and brackets
// inside a comment do not count, and a closing mark closes only what is open.
void CountBrackets(char* word, Nesting& depth) {
  for (char* c = word; *c; ++c) {
    const bool outside_comment = depth.comment == 0;
    switch (*c) {
      case '{': ++depth.comment; break;
      case '}': depth.comment -= depth.comment > 0; break;
      case '(': depth.variation += outside_comment; break;
      case ')': depth.variation -= outside_comment && depth.variation > 0; break;
      case '[': depth.bracket += outside_comment; break;
      case ']': depth.bracket -= outside_comment && depth.bracket > 0; break;
      default: continue;
    }
    *c = ' ';
  }
}

// Tries the blank-separated parts of the word in turn, each used up, until one may be a
// move: that one, as written, becomes the kept word.
void KeepFirstMoveLikePart(char* word, char* kept) {
  while (kept[0] == 0) {
    char* start = word + std::strspn(word, " ");
    const std::size_t length = std::strcspn(start, " ");
    if (length == 0) return;
    char candidate[PGN_KEPT_WORD_SIZE + 1];
    CopyText(candidate, sizeof(candidate), std::string_view(start, length));
    CopyText(command_line, COMMAND_LINE_SIZE, candidate);
    if (MayBeMove(candidate)) std::memcpy(kept, candidate, sizeof(candidate));
    std::memset(start, ' ', length);
  }
}

enum class NestedStep { kWord, kEndOfFile, kTooLong };

// The next word of a construct that is still open, from the following lines when this
// one is used up.
NestedStep NextNestedWord(std::FILE* file, char* word, int opening_line) {
  while (!CutNextWord(word)) {
    if (!ReadPgnLine(file)) return NestedStep::kEndOfFile;
    if (pgn_line_number - opening_line >= PGN_NESTING_LINE_LIMIT) {
      EmitMessage(SHOW_ALWAYS, "ERROR.  comment spans over 100 lines, starting at line %d\n", opening_line);
      return NestedStep::kTooLong;
    }
  }
  return NestedStep::kWord;
}

// A comment, variation or bracketed part that begins with word: walked to its end, at
// most PGN_NESTING_LINE_LIMIT lines on.
int WalkNestedConstruct(std::FILE* file, int mode, char* word, int opening_line) {
  Nesting depth;
  char kept[PGN_KEPT_WORD_SIZE + 1] = "";
  for (;;) {
    CountBrackets(word, depth);
    KeepFirstMoveLikePart(word, kept);
    if (!depth.Open()) break;
    const NestedStep step = NextNestedWord(file, word, opening_line);
    if (step == NestedStep::kEndOfFile) return PGN_END_OF_FILE;
    if (step == NestedStep::kTooLong) break;
  }
  if (mode != PGN_RETURN_COMMENTS || kept[0] == 0) return NO_ITEM;
  CopyText(command_line, COMMAND_LINE_SIZE, kept);
  return PGN_COMMENT_WORD;
}

// The weight of a "{play n}" comment right behind the move just taken; the comment stays
// in the line.
int ReadPlayWeight() {
  const char* rest = pgn_line + std::strspn(pgn_line, WHITE_SPACE);
  if (rest[0] != '{') return 0;
  const char* close = std::strchr(rest, '}');
  if (close == nullptr) return 0;
  const std::string_view comment(rest, static_cast<std::size_t>(close - rest));
  const std::size_t at = comment.find(PLAY_WORD);
  if (at == std::string_view::npos) return 0;
  const char* number = rest + at + PLAY_WORD.size();
  number += std::strspn(number, " \t");
  if (*number < '0' || *number > '9') return 0;
  const long value = std::strtol(number, nullptr, 10);
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// The next item of the move text; NO_ITEM when the line is used up.
int TakeMoveTextItem(std::FILE* file, int mode) {
  char word[PGN_LINE_SIZE];
  for (;;) {
    if (!CutNextWord(word)) {
      pgn_in_movetext = 0;
      return NO_ITEM;
    }
    CopyText(command_line, COMMAND_LINE_SIZE, word);
    if (std::strpbrk(word, "{(") != nullptr) {
      const int item = WalkNestedConstruct(file, mode, word, pgn_line_number);
      if (item != NO_ITEM) return item;
      continue;
    }
    const char* token = SkipMoveNumber(word);
    if (IsAsciiLetter(token[0]) || IsZeroCastling(token) || std::strchr(token, '-') != nullptr) {
      CopyText(command_line, COMMAND_LINE_SIZE, token);
      pgn_play_weight = ReadPlayWeight();
      return PGN_MOVE_TOKEN;
    }
  }
}

}  // namespace

int FetchNextPgnItem(std::FILE* file, int mode) {
  pgn_play_weight = 0;
  if (file == nullptr) {
    pgn_line_number = 0;
    pgn_in_movetext = 0;
    pgn_line[0] = 0;
    return 0;
  }
  if (mode == PGN_LINE_COUNT) return pgn_line_number;
  if (mode == PGN_SKIP_LINE) {
    pgn_line[0] = 0;
    pgn_in_movetext = 0;
    mode = PGN_SKIP_COMMENTS;
  }
  for (;;) {
    if (pgn_in_movetext == 0) {
      if (!ReadPgnLine(file)) return PGN_END_OF_FILE;
      if (TakeTagLine()) return PGN_TAG_LINE;
      continue;
    }
    const int item = TakeMoveTextItem(file, mode);
    if (item != NO_ITEM) return item;
  }
}

}  // namespace tolvex
