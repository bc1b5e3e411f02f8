/*
 * Splits the command line into words, finds the first table row that matches and calls its handler
 * with the root block, handing the handler's result back to the caller. A line that matches no row
 * yields CMD_NOT_COMMAND, which the game loop takes as a possible move. While a search runs, the
 * row's own rule may refuse the command or ask for a stop before the handler is reached. The line,
 * its words and their count are globals, so a nested command overwrites those of the command that
 * started it.
 */
#include "control/interpreter.h"

#include <cstring>
#include <iterator>

#include "common/control_block.h"
#include "common/game_state.h"
#include "common/input.h"
#include "common/print.h"
#include "common/words.h"
#include "control/command_handlers.h"
#include "platform/shell.h"

namespace tolvex {

namespace {

// How word 0 is tested against a row.
enum class Match {
  kPrefix,       // word 0 equals the keyword or is a leading part of it
  kWhole,        // word 0 equals the keyword
  // "ed" can also be a pawn capture, so it must be able to fall through to the move parser; "edi"
  // still means "edit".
  kPrefixNotEd,  // as kPrefix, but the word "ed" goes on to later rows
  kCreateLine,   // word 1 is exactly "create"
  kFenWord,      // word 0 holds more than three '/'
};

// What a row does while a search runs.
enum class WhileSearching {
  kRuns,
  kRefused,
  // Under xboard or ics the same word runs during a search.
  kRefusedConsoleForm,     // "time": the console form only
  kRefusedBookCreation,    // "book create"
  // Without an argument the row runs at once; with one, the search has to end first and the caller
  // runs the line again afterwards.
  kStopsWithArgument,      // "smpmt", "mt"
};

using Handler = int (*)(SmpBlock*);

// For the create and FEN rows the keyword is only the name reported for a match; it is not
// compared with what was typed.
struct KeywordRow {
  const char* keyword;
  Match match;
  WhileSearching searching;
  Handler handler;
};

constexpr Match P = Match::kPrefix;
constexpr Match W = Match::kWhole;
constexpr WhileSearching RUN = WhileSearching::kRuns;
constexpr WhileSearching REF = WhileSearching::kRefused;

// The order is part of the language: the first row that matches wins, which is what every
// abbreviation means.
constexpr KeywordRow keyword_rows[] = {
    {".", P, RUN, HandleStatusRequest},
    {"accepted", P, RUN, HandleAccepted},
    {"adaptive", P, RUN, HandleAdaptive},
    {"alarm", P, RUN, HandleAlarm},
    {"analyze", P, REF, HandleAnalyze},
    {"annotate", P, REF, HandleAnnotate},
    {"annotateh", P, REF, HandleAnnotateHtml},
    {"annotatet", P, REF, HandleAnnotateLatex},
    {"ansi", P, RUN, HandleAnsi},
    {"batch", P, RUN, HandleBatch},
    {"beep", P, RUN, HandleIgnoredWord},
    {"bench", P, REF, HandleBench},
    {"bk", P, RUN, HandleBookMoves},
    {"white", W, REF, HandleWhite},
    {"black", W, REF, HandleBlack},
    {"bogus", P, RUN, HandleIgnoredWord},
    {"bookw", W, RUN, HandleBookWeights},
    {"book", W, WhileSearching::kRefusedBookCreation, HandleBook},
    {"create", Match::kCreateLine, REF, HandleBook},
    {"channel", P, RUN, HandleChannel},
    {"cache", P, REF, HandleCache},
    {"clock", P, RUN, HandleClock},
    {"computer", P, RUN, HandleComputer},
    {"display", P, RUN, HandleDisplay},
    {"depth", W, RUN, HandleDepth},
    {"draw", P, RUN, HandleDraw},
    {"drawscore", P, RUN, HandleDrawScore},
    {"easy", P, REF, HandleEasy},
    {"echo", P, RUN, HandleIgnored},
    {"title", P, RUN, HandleIgnored},
    {"edit", Match::kPrefixNotEd, REF, HandleEdit},
    {"egtb", P, REF, HandleEgtb},
    {"end", P, RUN, HandleEnd},
    {"quit", P, RUN, HandleEnd},
    {"eot", P, RUN, HandleIgnored},
    {"evaluation", P, RUN, HandleEvaluation},
    {"evtest", P, REF, HandleEvtest},
    {"exit", P, RUN, HandleExit},
    {"extensions", P, RUN, HandleExtensions},
    {"flag", W, RUN, HandleFlag},
    {"flip", P, REF, HandleFlip},
    {"flop", P, REF, HandleFlop},
    {"force", P, RUN, HandleForce},
    {"go", P, REF, HandleGo},
    {"move", P, REF, HandleGo},
    {"history", P, RUN, HandleHistory},
    {"hard", P, RUN, HandleHard},
    {"hash", P, REF, HandleHash},
    {"hashp", P, REF, HandlePawnHash},
    {"help", P, RUN, HandleHelp},
    {"hint", W, RUN, HandleHint},
    {"ics", P, RUN, HandleIcs},
    {"input", P, REF, HandleInput},
    {"info", P, RUN, HandleInfo},
    {"kibitz", P, RUN, HandleKibitz},
    {"learn", P, RUN, HandleLearn},
    {"level", P, RUN, HandleLevel},
    {"list", P, RUN, HandleList},
    {"load", P, REF, HandleLoad},
    {"log", P, RUN, HandleLog},
    {"smpgroup", P, RUN, HandleSmpGroup},
    {"smpmin", P, RUN, HandleSmpMin},
    {"smpmt", P, WhileSearching::kStopsWithArgument, HandleThreads},
    {"mt", P, WhileSearching::kStopsWithArgument, HandleThreads},
    {"smproot", P, RUN, HandleSmpRoot},
    {"mn", P, RUN, HandleMoveNumber},
    {"mode", P, RUN, HandleMode},
    {"name", P, RUN, HandleName},
    {"new", P, RUN, HandleNew},
    {"noise", P, RUN, HandleNoise},
    {"operator", P, RUN, HandleOperator},
    {"otime", P, RUN, HandleOtime},
    {"output", P, RUN, HandleOutput},
    {"logpath", P, RUN, HandleDirectory},
    {"perspath", P, RUN, HandleDirectory},
    {"bookpath", P, RUN, HandleDirectory},
    {"tbpath", P, RUN, HandleDirectory},
    {"perf", P, REF, HandlePerf},
    {"perft", P, REF, HandlePerft},
    {"personality", P, RUN, HandlePersonality},
    {"pgn", P, RUN, HandlePgnTag},
    {"ping", W, RUN, HandlePing},
    {"playother", W, RUN, HandlePlayOther},
    {"ponder", P, REF, HandlePonder},
    {"post", W, RUN, HandlePost},
    {"nopost", W, RUN, HandleNoPost},
    {"protover", W, RUN, HandleProtover},
    {"random", P, RUN, HandleIgnoredWord},
    {"rating", P, RUN, HandleRating},
    {"reduce", P, RUN, HandleReduce},
    {"remove", W, REF, HandleRemove},
    {"reset", P, REF, HandleReset},
    {"read", P, REF, HandleRead},
    {"reada", P, REF, HandleRead},
    {"rejected", P, RUN, HandleRejected},
    {"resign", P, RUN, HandleResign},
    {"result", P, RUN, HandleResult},
    {"savegame", P, RUN, HandleSaveGame},
    {"savepos", P, RUN, HandleSavePosition},
    {"search", P, REF, HandleSearch},
    {"selective", P, RUN, HandleSelective},
    {"settc", P, REF, HandleSettc},
    {"setboard", P, REF, HandleSetBoard},
    {"FEN", Match::kFenWord, REF, HandleFenLine},
    {"score", P, REF, HandleScore},
    {"sd", P, RUN, HandleSearchDepth},
    {"show", P, RUN, HandleShow},
    {"sn", P, RUN, HandleSearchNodes},
    {"speech", P, RUN, HandleSpeech},
    {"st", W, RUN, HandleSearchTime},
    {"surplus", P, RUN, HandleSurplus},
    {"swindle", P, RUN, HandleSwindle},
    {"tags", P, RUN, HandleTags},
    {"test", P, REF, HandleTest},
    {"time", P, WhileSearching::kRefusedConsoleForm, HandleTime},
    {"timebook", P, RUN, HandleTimebook},
    {"timeleft", P, RUN, HandleTimeleft},
    {"trace", P, RUN, HandleTrace},
    {"tt", P, RUN, HandleTimeTest},
    {"undo", W, REF, HandleUndo},
    {"usage", P, RUN, HandleUsage},
    {"variant", P, REF, HandleVariant},
    {"whisper", P, RUN, HandleWhisper},
    {"wild", P, RUN, HandleWild},
    {"white", P, REF, HandleWhite},
    {"xboard", P, RUN, HandleXboard},
    {"winboard", P, RUN, HandleXboard},
    {"?", P, RUN, HandleMoveNowRequest},
};

// Re-entry is legitimate (set-up records its position, take-backs replay the game, command
// files run their lines), but a chain of commands that keeps re-entering must not exhaust
// the stack.
constexpr int MAX_INTERPRETER_DEPTH = 64;
// Counts the InterpretCommand calls now on the stack; DepthGuard alone changes it.
int interpreter_depth = 0;

// The destructor lowers the count on every return path of InterpretCommand, early ones included.
// Copying is deleted because a copy would lower the count without having raised it.
struct DepthGuard {
  DepthGuard() { ++interpreter_depth; }
  ~DepthGuard() { --interpreter_depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
};

bool RowMatches(const KeywordRow& row, const char* word0, const char* word1) {
  switch (row.match) {
    case Match::kPrefix:
      return TestKeywordAbbreviation(row.keyword, word0) != 0;
    case Match::kWhole:
      return std::strcmp(row.keyword, word0) == 0;
    case Match::kPrefixNotEd:
      return std::strcmp(word0, "ed") != 0 && TestKeywordAbbreviation(row.keyword, word0) != 0;
    // Word 0 is ignored here, so the earlier rows get the first chance: "book create" already
    // stops at the "book" row.
    case Match::kCreateLine:
      return std::strcmp(word1, "create") == 0;
    case Match::kFenWord:
      return TallySlashCharacters(word0) > 3;
  }
  return false;
}

// Walks the table from the top, so position decides an abbreviation: "e" gives "easy", "bo" gives
// "bogus", and "boo" passes the whole-word "book" rows and ends at "bookpath".
const KeywordRow* FindRow(const char* word0, const char* word1) {
  // An empty word is a leading part of every keyword and would otherwise match the very first row.
  if (word0[0] == 0) return nullptr;
  for (const KeywordRow& row : keyword_rows) {
    if (RowMatches(row, word0, word1)) return &row;
  }
  return nullptr;
}

// 0 when the row may run under the search, else the result to give instead.
int VerdictWhileSearching(const KeywordRow& row) {
  switch (row.searching) {
    case WhileSearching::kRuns:
      return 0;
    case WhileSearching::kRefused:
      return CMD_REFUSED;
    case WhileSearching::kRefusedConsoleForm:
      return xboard_mode || ics_mode ? 0 : CMD_REFUSED;
    case WhileSearching::kRefusedBookCreation:
      // Reads the global words, so the line must have been split into them before this is called.
      return std::strcmp(command_words[1], "create") == 0 ? CMD_REFUSED : 0;
    case WhileSearching::kStopsWithArgument:
      return command_word_count > 1 ? CMD_STOP_SEARCH : 0;
  }
  return 0;
}

void RunShellEscape() {
  // Only a line just read from standard input or an "input" file may reach the shell.
  const bool permitted = TakeShellPermission(command_line) != 0;
  // Under xboard no line goes on to the shell, whatever the permission says.
  if (!permitted || xboard_mode) return;
  // A bare "!" has nothing to run and is dropped.
  if (command_line[1] != 0) RunShellCommand(command_line + 1);
}

}  // namespace

int TallySlashCharacters(const char* text) {
  int count = 0;
  for (; *text; ++text) count += *text == '/';
  return count;
}

const char* CommandLineDelimiters(const char* line) {
  // A FEN board has eight ranks joined by seven slashes, so from seven on '/' stays inside the
  // word and the FEN row can count it. With fewer, '/' separates words. '=' always separates,
  // which cuts "e8=Q" in two; the game loop therefore splits a move line again without it.
  return TallySlashCharacters(line) >= 7 ? " \t;=" : " \t;=/";
}

// Finds the keyword without running anything: the words go into the caller's buffers and the
// global ones stay as they are. Null means a line without words or without a matching row.
const char* KeywordOfLine(const char* line, WordBuffers& words) {
  if (BreakLineIntoWords(line, CommandLineDelimiters(line), words.words) == 0) return nullptr;
  return MatchCommandKeyword(words.words[0], words.words[1]);
}

// The comparison is case-sensitive and covers just the typed length. "has" matches "hash", while
// "hashp" is longer than "hash" and goes on to its own row.
int TestKeywordAbbreviation(const char* keyword, const char* typed) {
  const std::size_t length = std::strlen(typed);
  return length <= std::strlen(keyword) && std::strncmp(keyword, typed, length) == 0;
}

// Either kind of search counts. The game loop clears own_move_search before it runs a line that
// stopped the search; otherwise that line would get the same verdict again instead of running.
int SearchIsRunning() {
  return control_block->own_move_search.load() != 0 || control_block->ponder_search.load() != 0;
}

int InterpreterDepth() { return interpreter_depth; }

// Null past the last row lets a caller count up from 0 until the table ends. A keyword may come up
// twice, as "white" does.
const char* CommandKeywordAt(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(keyword_rows))) return nullptr;
  return keyword_rows[index].keyword;
}

const char* MatchCommandKeyword(const char* word0, const char* word1) {
  const KeywordRow* row = FindRow(word0, word1);
  return row ? row->keyword : nullptr;
}

int InterpretCommand(SmpBlock* root) {
  DepthGuard guard;
  // The guard has already counted this call, so depth 64 still runs and depth 65 is turned away.
  // CMD_DONE keeps the ignored line from being tried as a move.
  if (interpreter_depth > MAX_INTERPRETER_DEPTH) {
    EmitMessage(SHOW_ALWAYS, "ERROR!  commands nested more than %d deep, line ignored\n",
                MAX_INTERPRETER_DEPTH);
    return CMD_DONE;
  }
  command_word_count = BreakLineIntoWords(command_line, CommandLineDelimiters(command_line), command_words);
  if (command_word_count == 0) return CMD_DONE;
  // Tested on the first word, so a comment may be indented, whereas '!' below must be the very
  // first character of the line.
  if (command_words[0][0] == '#') return CMD_DONE;
  if (command_line[0] == '!') {
    RunShellEscape();
    return CMD_DONE;
  }
  const KeywordRow* row = FindRow(command_words[0], command_words[1]);
  // Comes before the search test, so a move typed during a search is reported as no command rather
  // than refused.
  if (row == nullptr) return CMD_NOT_COMMAND;
  if (SearchIsRunning()) {
    const int verdict = VerdictWhileSearching(*row);
    if (verdict != 0) return verdict;
  }
  return row->handler(root);
}

// Replaces the global line and words, so a handler that still needs its own must copy them before
// calling this.
int RunCommandLine(SmpBlock* root, const char* line) {
  // Leaves room for the terminator; a longer line is cut to fit.
  std::size_t length = strnlen(line, COMMAND_LINE_SIZE - 1);
  // The source may overlap command_line itself, which memmove allows.
  std::memmove(command_line, line, length);
  while (length > 0 && (command_line[length - 1] == '\n' || command_line[length - 1] == '\r')) --length;
  // The copy brought no terminator along, so it is set here after the line ends are trimmed:
  // "go\r\n" shrinks from 4 characters to 2.
  command_line[length] = 0;
  return InterpretCommand(root);
}

}  // namespace tolvex
