// Clock and time-control commands: the time control, both clocks and the per-move limits.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "book/book_settings.h"
#include "common/control_block.h"
#include "common/format.h"
#include "common/game_state.h"
#include "common/input.h"
#include "common/print.h"
#include "control/command_handlers.h"
#include "control/command_support.h"
#include "control/interpreter.h"
#include "control/number_words.h"
#include "control/search_settings_commands.h"
#include "search/time_control.h"

namespace tolvex {

namespace {

// Bounds that keep every clock in centiseconds well inside 32 bits.
constexpr std::int64_t MAX_MINUTES = 100000;
// 100000 minutes are 6000000 seconds or 600000000 centiseconds, below the 2147483647 an int holds.
// The casts to int further down rely on these bounds.
constexpr std::int64_t MAX_SECONDS = MAX_MINUTES * 60;
constexpr std::int64_t MAX_CENTISECONDS = MAX_SECONDS * 100;
constexpr std::int64_t MAX_MOVES = 100000;
// Stored as the move count when a control has no move limit, so fields that expect a count still
// hold one.
constexpr int SUDDEN_DEATH_MOVES = 1000;

// Word 0 is the command itself and arguments start at 1. Null means the word was not typed, so
// callers that compare or search the text must first check for it or for the word count.
const char* Word(int index) { return index < command_word_count ? command_words[index] : nullptr; }

// A clock typed by hand: a stray character is reported and skipped (1:x5 reads 65), and the
// value is held to what a clock can count.
std::int64_t ReadTypedClock(const char* word, std::int64_t high) {
  // Only the upper end is capped here. The unit is the caller's choice: "clock" takes the result
  // as minutes and "operator" as seconds, so 1:05 is 65 minutes for one and 65 seconds for the
  // other.
  const std::int64_t value = ParseClockText(word);
  return value < high ? value : high;
}

// Mode 1 is sudden death from the start, mode 0 has a move count in both controls, and mode 2 has
// a move count first and sudden death after it. Times are held in centiseconds, 6000 to the
// minute, and part minutes are not shown.
void ReportTimeControl(const ControlBlock& control) {
  const int minutes = control.control_time / 6000;
  const int secondary_minutes = control.secondary_control_time / 6000;
  if (control.control_mode == 1) {
    EmitMessage(SHOW_GENERAL, " game/%d minutes primary time control\n", minutes);
  } else {
    EmitMessage(SHOW_GENERAL, "%d moves/%d minutes primary time control\n", control.control_moves, minutes);
    if (control.control_mode == 0)
      EmitMessage(SHOW_GENERAL, "%d moves/%d minutes secondary time control\n", control.secondary_control_moves,
                  secondary_minutes);
    else
      EmitMessage(SHOW_GENERAL, "game/%d minutes secondary time control\n", secondary_minutes);
  }
  if (control.time_increment) EmitMessage(SHOW_GENERAL, "increment %d seconds.\n", control.time_increment / 100);
}

void ReportClocks(const ControlBlock& control) {
  EmitMessage(SHOW_GENERAL, "time remaining %s (Tolvex)",
              FormatClockHours(static_cast<std::uint32_t>(control.own_clock)));
  EmitMessage(SHOW_GENERAL, "  %s (opponent).\n", FormatClockHours(static_cast<std::uint32_t>(control.opponent_clock)));
  if (control.control_mode != 1)
    EmitMessage(SHOW_GENERAL, "%d moves to next time control (Tolvex)\n", control.moves_to_control);
  else
    EmitMessage(SHOW_GENERAL, "Sudden-death time control in effect\n");
}

// A clock report from the interface: a flag that has fallen shows as a negative time,
// which counts as none left, so the forfeit can be claimed.
bool ReadClockReport(std::int64_t& clock) {
  // Negative values must pass the range check to reach the next line: a report of -250 becomes 0
  // instead of a usage message.
  if (!ReadIntegerWord(Word(1), -MAX_CENTISECONDS, MAX_CENTISECONDS, clock)) return false;
  if (clock < 0) clock = 0;
  return true;
}

// The format must hold exactly one %s, which receives the rendered clock. The flush puts the line
// in the log file at once. Without an open log nothing happens.
void LogRemaining(const char* format, int clock) {
  if (log_stream == nullptr) return;
  std::fprintf(log_stream, format, FormatSearchTime(static_cast<std::uint32_t>(clock)));
  std::fflush(log_stream);
}

// The xboard form: the engine's clock in centiseconds.
int HandleXboardTime() {
  ControlBlock& control = *control_block;
  std::int64_t clock = 0;
  if (!ReadClockReport(clock)) {
    WriteDirect("usage:  time <time(unit=.01 secs))>\n");
    return CMD_DONE;
  }
  control.own_clock = static_cast<int>(clock);
  // The log line is skipped when the target time is under 100 centiseconds, one second a move,
  // which keeps very fast games from filling the log.
  if (control.target_time >= 100) LogRemaining("time remaining: %s (tolvex).\n", control.own_clock);
  return CMD_DONE;
}

// These defaults are what a bare "time" sets: 60 moves in 30 minutes, the same again afterwards,
// and no increment. "time sd" alone keeps the 30 minutes and gives game/30.
struct ConsoleControl {
  int mode = 0;
  int moves = 60;
  std::int64_t minutes = 30;
  int secondary_moves = 60;
  std::int64_t secondary_minutes = 30;
  int increment_seconds = 0;
};

// A count of 0 is refused here, unlike in "level", where 0 stands for sudden death; the console
// form spells that "sd".
bool ReadMoves(const char* word, int& moves) {
  std::int64_t value = 0;
  if (!ReadIntegerWord(word, 1, MAX_MOVES, value)) return false;
  moves = static_cast<int>(value);
  return true;
}

bool ReadMinutes(const char* word, std::int64_t& minutes) { return ReadIntegerWord(word, 0, MAX_MINUTES, minutes); }

// Reads the console form's words; false leaves the control as it was.
bool ReadConsoleControl(ConsoleControl& c) {
  // Moves and minutes come in pairs, so one or three values are refused, except a lone "sd". No
  // values, two, four or five are accepted, and words past the fifth are ignored.
  const int values = command_word_count - 1;
  if (values >= 1 && std::strcmp(Word(1), "sd") == 0) {
    c.mode = 1;
    c.moves = SUDDEN_DEATH_MOVES;
  }
  if (values >= 2) {
    if (c.mode != 1 && !ReadMoves(Word(1), c.moves)) return false;
    if (!ReadMinutes(Word(2), c.minutes)) return false;
  } else if (values == 1 && c.mode != 1) {
    return false;
  }
  // Without a second pair the first control repeats: "time 40 5" gives 40 moves in 5 minutes, then
  // 40 in 5 again. This copy must come before the second pair is read, which overwrites it.
  c.secondary_moves = c.moves;
  c.secondary_minutes = c.minutes;
  if (values >= 4) {
    // "time 40 90 sd 30" ends here with mode 2: 40 moves in 90 minutes, then the rest of the game
    // in 30.
    if (std::strcmp(Word(3), "sd") == 0) {
      c.mode = 2;
      c.secondary_moves = SUDDEN_DEATH_MOVES;
    } else if (!ReadMoves(Word(3), c.secondary_moves)) {
      return false;
    }
    if (!ReadMinutes(Word(4), c.secondary_minutes)) return false;
  } else if (values == 3) {
    return false;
  }
  if (values >= 5) {
    std::int64_t increment = 0;
    if (!ReadIntegerWord(Word(5), 0, MAX_SECONDS, increment)) return false;
    c.increment_seconds = static_cast<int>(increment);
  }
  return true;
}

int HandleConsoleTime() {
  ConsoleControl c;
  if (!ReadConsoleControl(c)) {
    WriteDirect("usage:  time <moves|sd> <minutes> [<moves|sd> <minutes> [<increment>]]\n");
    return CMD_DONE;
  }
  // The control block is first written here, after every word has been read, so a usage error
  // leaves the running control and both clocks untouched.
  ControlBlock& control = *control_block;
  control.control_mode = c.mode;
  control.control_moves = c.moves;
  control.moves_to_control = c.moves;
  control.secondary_control_moves = c.secondary_moves;
  control.control_time = static_cast<int>(c.minutes * 6000);
  control.secondary_control_time = static_cast<int>(c.secondary_minutes * 6000);
  control.time_increment = c.increment_seconds * 100;
  control.own_clock = control.opponent_clock = control.control_time;
  // A control replaces a fixed time per move ("st"), as "st" replaces the control.
  control.fixed_move_time = 0;
  ReportTimeControl(control);
  // A sixth of the primary control: 30 minutes are 180000 centiseconds and give 30000, five
  // minutes. It replaces a value set earlier with "surplus".
  control.surplus_threshold = control.control_time / 6;
  return CMD_DONE;
}

// A "level" base: minutes, or minutes:seconds as xboard sends it; in centiseconds.
bool ReadLevelBase(const char* word, std::int64_t& centiseconds) {
  // "2:30" is read as 150 seconds and gives 15000, while a plain "5" is minutes and gives 30000.
  // The word must not be null, because strchr reads it.
  std::int64_t value = 0;
  if (std::strchr(word, ':') != nullptr) {
    if (!ReadClockWord(word, MAX_SECONDS, value)) return false;
    centiseconds = value * 100;
    return true;
  }
  if (!ReadIntegerWord(word, 0, MAX_MINUTES, value)) return false;
  centiseconds = value * 6000;
  return true;
}

}  // namespace

int HandleTime(SmpBlock*) { return xboard_mode || ics_mode ? HandleXboardTime() : HandleConsoleTime(); }

int HandleOtime(SmpBlock*) {
  ControlBlock& control = *control_block;
  std::int64_t clock = 0;
  if (!ReadClockReport(clock)) {
    WriteDirect("usage:  otime <time(unit=.01 secs))>\n");
    return CMD_DONE;
  }
  control.opponent_clock = static_cast<int>(clock);
  if (control.target_time >= 100) LogRemaining("time remaining: %s (opponent).\n", control.opponent_clock);
  // Less than 2 centiseconds counts as a fallen flag, which includes negative reports held to 0.
  // The result line gives the win to the engine's side.
  if (flag_forfeits && xboard_mode && control.opponent_clock < 2)
    EmitMessage(SHOW_ALWAYS, control.engine_plays_white ? "1-0 {Black ran out of time}\n"
                                                        : "0-1 {White ran out of time}\n");
  return CMD_DONE;
}

int HandleLevel(SmpBlock*) {
  std::int64_t moves = 0;
  std::int64_t base = 0;
  double increment = 0;
  // The word count is tested first so that ReadLevelBase is not handed a null word. "level 40 5 0"
  // gives 40 moves in 30000 centiseconds; "level 0 2 12" gives sudden death with 12000 and an
  // increment of 1200.
  if (command_word_count < 4 || !ReadIntegerWord(Word(1), 0, MAX_MOVES, moves) || !ReadLevelBase(Word(2), base) ||
      !ReadDecimalWord(Word(3), 0, static_cast<double>(MAX_SECONDS), increment)) {
    WriteDirect("usage:  level <nmoves> <stime> <inc>\n");
    return CMD_DONE;
  }
  ControlBlock& control = *control_block;
  control.control_time = control.secondary_control_time = static_cast<int>(base);
  control.own_clock = control.opponent_clock = control.control_time;
  control.time_increment = static_cast<int>(increment * 100);
  if (moves == 0) {
    control.control_mode = 1;
    control.control_moves = SUDDEN_DEATH_MOVES;
  } else {
    control.control_mode = 0;
    control.control_moves = static_cast<int>(moves);
  }
  // Later controls are the same as the first, both in moves here and in time above.
  control.secondary_control_moves = control.moves_to_control = control.control_moves;
  // The control replaces a fixed time per move, as the console's does.
  control.fixed_move_time = 0;
  ReportTimeControl(control);
  ApplyAdaptiveSizing();
  return CMD_DONE;
}

int HandleClock(SmpBlock*) {
  ControlBlock& control = *control_block;
  if (command_word_count > 1) control.own_clock = static_cast<int>(ReadTypedClock(Word(1), MAX_MINUTES) * 6000);
  // This check follows the new clock value because lowering the clock can bring it down to the
  // operator's reserve: "clock 1" gives 6000, and a reserve of 6000 or more is then dropped to 0.
  // A bare "clock" makes the same check before it reports.
  if (control.operator_time >= control.own_clock) {
    EmitMessage(SHOW_ALWAYS, "ERROR:  remaining time less than operator time\n");
    EmitMessage(SHOW_ALWAYS, "ERROR:  resetting operator time to 0:00.\n");
    EmitMessage(SHOW_ALWAYS, "ERROR:  use \"operator n\" command to correct.\n");
    control.operator_time = 0;
  }
  if (command_word_count > 2) control.opponent_clock = static_cast<int>(ReadTypedClock(Word(2), MAX_MINUTES) * 6000);
  ReportClocks(control);
  return CMD_DONE;
}

int HandleSettc(SmpBlock*) {
  std::int64_t moves = 0;
  if (command_word_count < 4 || !ReadIntegerWord(Word(1), 0, MAX_MOVES, moves)) {
    WriteDirect("usage:  settc <moves> <ctime> <otime>\n");
    return CMD_DONE;
  }
  const std::int64_t own = ReadTypedClock(Word(2), MAX_MINUTES);
  const std::int64_t opponent = ReadTypedClock(Word(3), MAX_MINUTES);
  ControlBlock& control = *control_block;
  // Only the present state is set: moves left and both clocks. The lengths of the controls, their
  // mode and the increment stay as they were, so the control itself must already be in place.
  control.moves_to_control = static_cast<int>(moves);
  control.own_clock = static_cast<int>(own * 6000);
  control.opponent_clock = static_cast<int>(opponent * 6000);
  EmitMessage(SHOW_GENERAL, "time remaining: %s (tolvex).\n",
              FormatSearchTime(static_cast<std::uint32_t>(control.own_clock)));
  EmitMessage(SHOW_GENERAL, "time remaining: %s (opponent).\n",
              FormatSearchTime(static_cast<std::uint32_t>(control.opponent_clock)));
  if (control.control_mode != 1)
    EmitMessage(SHOW_GENERAL, "%d moves to next time control (Tolvex)\n", control.moves_to_control);
  else
    EmitMessage(SHOW_GENERAL, "Sudden-death time control in effect\n");
  return CMD_DONE;
}

int HandleTimeleft(SmpBlock*) {
  std::int64_t white = 0;
  std::int64_t black = 0;
  if (command_word_count < 3 || !ReadIntegerWord(Word(1), 0, MAX_SECONDS, white) ||
      !ReadIntegerWord(Word(2), 0, MAX_SECONDS, black)) {
    WriteDirect("usage:  timeleft <wtime> <btime>\n");
    return CMD_DONE;
  }
  ControlBlock& control = *control_block;
  const bool white_engine = control.engine_plays_white != 0;
  // The words come as White's and Black's seconds and are stored as own and opponent. With the
  // engine playing Black, "timeleft 300 120" sets its own clock to 12000 and the opponent's to
  // 30000.
  control.own_clock = static_cast<int>((white_engine ? white : black) * 100);
  control.opponent_clock = static_cast<int>((white_engine ? black : white) * 100);
  LogRemaining("time remaining: %s (tolvex).\n", control.own_clock);
  LogRemaining("time remaining: %s (opponent).\n", control.opponent_clock);
  return CMD_DONE;
}

int HandleSearchTime(SmpBlock*) {
  double seconds = 0;
  if (!ReadDecimalWord(Word(1), 0, static_cast<double>(MAX_SECONDS), seconds)) {
    WriteDirect("usage:  st <time>\n");
    return CMD_DONE;
  }
  ControlBlock& control = *control_block;
  // "st 2.5" stores 250. "st 0" stores 0, the same value "time" and "level" write to cancel a
  // fixed time.
  control.fixed_move_time = static_cast<int>(seconds * 100);
  EmitMessage(SHOW_GENERAL, "search time set to %.2f.\n", control.fixed_move_time / 100.0);
  return CMD_DONE;
}

namespace {

// Shared by "sd" and "depth", which differ only in their usage line. A refused word keeps the old
// limit.
int SetDepthLimit(const char* usage) {
  std::int64_t depth = 0;
  if (!ReadIntegerWord(Word(1), 0, 1000, depth)) {
    WriteDirect("%s", usage);
    return CMD_DONE;
  }
  depth_limit = static_cast<int>(depth);
  EmitMessage(SHOW_GENERAL, "search depth set to %d.\n", depth_limit);
  return CMD_DONE;
}

}  // namespace

int HandleSearchDepth(SmpBlock*) { return SetDepthLimit("usage:  sd <depth>\n"); }

int HandleDepth(SmpBlock*) { return SetDepthLimit("usage:  depth <n>\n"); }

int HandleSearchNodes(SmpBlock*) {
  std::int64_t nodes = 0;
  // The upper bound is the largest 32-bit int, so the cast below cannot overflow.
  if (!ReadIntegerWord(Word(1), 0, 2147483647, nodes)) {
    WriteDirect("usage:  sn <nodes>\n");
    return CMD_DONE;
  }
  node_limit = static_cast<int>(nodes);
  EmitMessage(SHOW_GENERAL, "search nodes set to %d.\n", node_limit);
  // Pondering is switched off whenever a node count is accepted, 0 included, and this command does
  // not switch it back on.
  ponder_enabled = 0;
  return CMD_DONE;
}

int HandleSurplus(SmpBlock*) {
  ControlBlock& control = *control_block;
  std::int64_t minutes = 0;
  // A missing or refused value is not an error: the threshold stays and the line below reports it.
  if (command_word_count == 2 && ReadIntegerWord(Word(1), 0, MAX_MINUTES, minutes))
    control.surplus_threshold = static_cast<int>(minutes * 6000);
  EmitMessage(SHOW_GENERAL, "time surplus set to %s.\n",
              FormatSearchTime(static_cast<std::uint32_t>(control.surplus_threshold)));
  return CMD_DONE;
}

int HandleOperator(SmpBlock*) {
  if (command_word_count < 2) {
    WriteDirect("usage:  operator <seconds>\n");
    return CMD_DONE;
  }
  const std::int64_t seconds = ReadTypedClock(Word(1), MAX_SECONDS);
  ControlBlock& control = *control_block;
  control.operator_time = static_cast<int>(seconds * 100);
  EmitMessage(SHOW_GENERAL, "reserving %d seconds per move for operator overhead.\n", control.operator_time / 100);
  return CMD_DONE;
}

int HandleUsage(SmpBlock*) {
  std::int64_t percent = 0;
  // The range is far wider than the one stored, so that a value such as 80 is pulled to 50 on the
  // way in, and -200 to -50, instead of giving the usage line.
  if (!ReadIntegerWord(Word(1), -1000000, 1000000, percent)) {
    WriteDirect("usage:  usage <percentage>\n");
    return CMD_DONE;
  }
  usage_percent = static_cast<int>(percent < -50 ? -50 : percent > 50 ? 50 : percent);
  EmitMessage(SHOW_GENERAL, "time usage up front set to %d percent increase/(-)decrease.\n", usage_percent);
  return CMD_DONE;
}

int HandleTimebook(SmpBlock*) {
  std::int64_t percent = 0;
  std::int64_t span = 0;
  if (command_word_count < 3 || !ReadIntegerWord(Word(1), -1000000, 1000000, percent) ||
      !ReadIntegerWord(Word(2), -1000000, 1000000, span)) {
    WriteDirect("usage:  timebook <percentage> <move span>\n");
    return CMD_DONE;
  }
  ControlBlock& control = *control_block;
  // Both values are stored first and then judged separately, so one out of range is zeroed while
  // the other stays: "timebook 600 20" leaves 0 percent and a span of 20.
  control.timebook_percent = static_cast<int>(percent);
  control.timebook_span = static_cast<int>(span);
  if (percent < 0 || percent > 500) {
    EmitMessage(SHOW_ALWAYS, "ERROR, factor must be >= 0 and <= 500\n");
    control.timebook_percent = 0;
  }
  if (span < 0 || span > 30) {
    EmitMessage(SHOW_ALWAYS, "ERROR, span must be >= 0 and <= 30\n");
    control.timebook_span = 0;
  }
  return CMD_DONE;
}

namespace {

// The book move choice's weights of a playing mode.
struct BookWeightRow {
  float learn;
  float frequency;
  float evaluation;
};

constexpr BookWeightRow NORMAL_BOOK_WEIGHTS = {1.0f, 1.0f, 0.5f};
// In match play the learned results lead; play counts and the static evaluation count for less.
constexpr BookWeightRow MATCH_BOOK_WEIGHTS = {1.0f, 0.2f, 0.1f};

// All three weights are replaced together, so values set earlier with "bookw" are lost.
void SetBookWeights(const BookWeightRow& row) {
  learn_weight = row.learn;
  frequency_weight = row.frequency;
  evaluation_weight = row.evaluation;
}

}  // namespace

int HandleMode(SmpBlock*) {
  const char* word = Word(1);
  if (word == nullptr) {
    if (tournament_on == 1) EmitMessage(SHOW_GENERAL, "tournament mode.\n");
    if (tournament_on == 0) EmitMessage(SHOW_GENERAL, "normal mode.\n");
    return CMD_DONE;
  }
  if (std::strcmp(word, "tournament") == 0) {
    tournament_on = 1;
    EmitMessage(SHOW_GENERAL, "use 'settc' command if a game is restarted after tolvex\n");
    EmitMessage(SHOW_GENERAL, "has been terminated for any reason.\n");
    EmitMessage(SHOW_GENERAL, "tournament mode.\n");
    return CMD_DONE;
  }
  // Any word but "tournament" ends tournament mode and reloads the book weights, "match" from its
  // own row. Entering tournament mode leaves the weights alone.
  tournament_on = 0;
  const bool match = std::strcmp(word, "match") == 0;
  SetBookWeights(match ? MATCH_BOOK_WEIGHTS : NORMAL_BOOK_WEIGHTS);
  if (!match && std::strcmp(word, "normal") != 0) WriteDirect("usage:  mode normal|tournament\n");
  EmitMessage(SHOW_GENERAL, "normal mode.\n");
  return CMD_DONE;
}

int HandleFlag(SmpBlock*) {
  const char* word = Word(1);
  if (word == nullptr) {
    WriteDirect("usage:  flag on|off\n");
    return CMD_DONE;
  }
  // Another word matches neither test, so the setting stays and is only reported.
  if (std::strcmp(word, "on") == 0) flag_forfeits = 1;
  if (std::strcmp(word, "off") == 0) flag_forfeits = 0;
  EmitMessage(SHOW_GENERAL, flag_forfeits ? "end game on time forfeits\n" : "ignore time forfeits\n");
  return CMD_DONE;
}

int HandleTimeTest(SmpBlock* root) {
  ControlBlock& control = *control_block;
  for (;;) {
    // Each round budgets a move from the current clocks, so what was charged in the round before
    // shapes the next target time. The real clocks and move number are used and are not put back
    // on leaving.
    BudgetMoveTime(SEARCH_FOR_MOVE);
    WriteDirect("time used? ");
    char line[COMMAND_LINE_SIZE];
    if (TakeInputLine(line, 1) < 0) return CMD_DONE;
    line[127] = 0;
    std::int64_t used = 0;
    // Anything but a number counts as 0: the target time.
    if (!ReadIntegerWord(line, -MAX_CENTISECONDS, MAX_CENTISECONDS, used)) used = 0;
    const int charged = used == 0 ? control.target_time : static_cast<int>(used);
    // The same time is charged for both values of the second argument before "clock" prints the
    // result.
    ChargeClockAfterMove(charged, 0, 0);
    ChargeClockAfterMove(charged, 1, 0);
    RunCommandLine(root, "clock");
    control.game_move_number += 1;
    // A negative answer ends the test only after its round has been charged and shown; the end of
    // input leaves at once.
    if (used < 0) return CMD_DONE;
  }
}

}  // namespace tolvex
