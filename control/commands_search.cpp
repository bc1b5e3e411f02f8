// Search, memory and thread settings: table sizes, threads, extensions, reductions, the
// null move, pondering, output noise and the benchmark.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "board/move_text.h"
#include "common/control_block.h"
#include "common/format.h"
#include "common/game_state.h"
#include "common/print.h"
#include "control/command_handlers.h"
#include "control/command_support.h"
#include "control/interpreter.h"
#include "control/number_words.h"
#include "control/search_settings_commands.h"
#include "search/hash_sizing.h"
#include "search/search_settings.h"
#include "search/thread_wake.h"
#include "search/time_control.h"
#include "search/transposition_table.h"
#include "tools/bench_positions.h"
#include "eval/pawn_hash_table.h"

namespace tolvex {

// Checks the words of a settings command, stores the accepted value in a global or the control
// block and reports it. Numbers are read into locals first, so a refused command leaves the old
// setting in force. The adaptive values here link two steps: HandleAdaptive fills them, and
// ApplyAdaptiveSizing later turns the nodes expected for one move into table sizes, which it
// applies by running "hash" and "hashp" command lines. While adaptive_nps is zero that second step
// does nothing.
std::int64_t adaptive_nps = 0;
std::int64_t adaptive_hash_lower = 0;
std::int64_t adaptive_hash_upper = 0;
std::int64_t adaptive_pawn_hash_lower = 0;
std::int64_t adaptive_pawn_hash_upper = 0;

namespace {

// Bytes counted for one bucket when ApplyAdaptiveSizing works out how large the hash table is:
// 1000000 buckets count as 48000000 bytes.
constexpr std::int64_t ENTRY_BYTES = 48;

// A word past the end of the command gives null, not stale text from an earlier line. Code that
// hands the result to strcmp has to test for null first.
const char* Word(int index) { return index < command_word_count ? command_words[index] : nullptr; }

// A helper slot holding this value tells its thread to end.
SmpBlock* ExitSlotValue() { return reinterpret_cast<SmpBlock*>(static_cast<std::intptr_t>(-1)); }

// Nodes per second: the number, times 1000 with K or k, times 1000000 with M or m.
bool ReadRateWord(const char* word, std::int64_t& rate) {
  double value = 0;
  char digits[COMMAND_WORD_SIZE];
  std::size_t length = 0;
  // Copies the part in front of the suffix, so "2.5M" leaves "2.5" to be read as a decimal. The
  // loop stops one short of the buffer to keep room for the closing zero.
  for (; word[length] != 0 && length + 1 < sizeof(digits); ++length) {
    const char c = word[length];
    if (c == 'K' || c == 'k' || c == 'M' || c == 'm') break;
    digits[length] = c;
  }
  digits[length] = 0;
  if (!ReadDecimalWord(digits, 0, 1e12, value)) return false;
  if (std::strpbrk(word, "Kk") != nullptr) value *= 1000;
  if (std::strpbrk(word, "Mm") != nullptr) value *= 1000000;
  // The limit is checked again because the suffix can lift an accepted number over it: 2000000M
  // passes the first check as 2000000 but stands for 2e12. On any failure rate keeps the value it
  // had.
  if (value > 1e12) return false;
  rate = static_cast<std::int64_t>(value);
  return true;
}

// A negative result of ParseSizeWord marks a word that is no size; zero is accepted. bytes is
// overwritten even on failure, so it may be used only after a true result.
bool ReadSizeWord(const char* word, std::int64_t& bytes) {
  bytes = ParseSizeWord(word);
  return bytes >= 0;
}

// Extensions are held in quarter plies from 0 to 4, that is at most one full ply. 0.75 gives 3,
// 0.8 gives 3.2 and is cut to 3, and 2 gives 8 and is held at 4. Numbers below zero become 0,
// which keeps -1 free to mean that the word could not be read.
int ReadExtensionPlies(const char* word) {
  double plies = 0;
  if (!ReadDecimalWord(word, -1e6, 1e6, plies)) return -1;
  const int quarters = static_cast<int>(plies * 4);
  return quarters < 0 ? 0 : quarters > 4 ? 4 : quarters;
}

// Dividing by 4.0 turns the stored quarter plies back into plies, so 3 prints as 0.75. Nothing is
// printed while a personality is being loaded.
void EchoExtensions() {
  if (loading_personality) return;
  EmitMessage(SHOW_TIME, "one-reply extension..................%4.2f\n", onerep_extension / 4.0);
  EmitMessage(SHOW_TIME, "in-check extension...................%4.2f\n", check_extension / 4.0);
  EmitMessage(SHOW_TIME, "mate thrt extension..................%4.2f\n", mate_extension / 4.0);
}

// Setting commands with one integer: false (after the usage line) when it is missing or no number.
bool ReadSetting(const char* usage, std::int64_t low, std::int64_t high, std::int64_t& value) {
  if (ReadIntegerWord(Word(1), low, high, value)) return true;
  WriteDirect("%s", usage);
  return false;
}

}  // namespace

// Fits both tables to the time of the coming move. BudgetMoveTime has to run first, because the
// target time read below comes from the control block. The main table is sized before the pawn
// table, whose size depends on the result.
void ApplyAdaptiveSizing() {
  if (adaptive_nps == 0) return;
  BudgetMoveTime(SEARCH_FOR_MOVE);
  const std::int64_t seconds = control_block->target_time / 100;
  // target_time is in hundredths of a second, so 18000 gives 180 seconds. At 1000000 nodes per
  // second that is 180000000 nodes, divided by 16 and times 32: 360000000 bytes before the bounds
  // are applied.
  std::int64_t size = seconds * adaptive_nps / 16 * 32;
  if (size < adaptive_hash_lower) size = adaptive_hash_lower;
  if (size > adaptive_hash_upper) size = adaptive_hash_upper;
  char line[64];
  std::snprintf(line, sizeof(line), "hash=%lld\n", static_cast<long long>(size));
  RunCommandLine(RootBlock(), line);
  // The pawn table follows the bucket count found after the "hash" command has run, not the size
  // asked for. A table halfway between the two hash bounds gives a pawn size halfway between the
  // two pawn bounds.
  const double table = static_cast<double>(std::uint64_t{hash_bucket_count} * ENTRY_BYTES);
  const double span = static_cast<double>(adaptive_hash_upper - adaptive_hash_lower);
  double pawn = static_cast<double>(adaptive_pawn_hash_lower);
  // Equal bounds leave no range to interpolate in: the pawn table takes its lower bound.
  if (span > 0)
    pawn += (table - static_cast<double>(adaptive_hash_lower)) / span *
            static_cast<double>(adaptive_pawn_hash_upper - adaptive_pawn_hash_lower);
  std::int64_t pawn_size = static_cast<std::int64_t>(pawn);
  // A table smaller than the lower hash bound makes the fraction negative, which can pull the pawn
  // size under its own minimum.
  if (pawn_size < adaptive_pawn_hash_lower) pawn_size = adaptive_pawn_hash_lower;
  std::snprintf(line, sizeof(line), "hashp=%lld\n", static_cast<long long>(pawn_size));
  RunCommandLine(RootBlock(), line);
}

// With a size word the table is resized if the word is usable; without one the current size is
// only reported.
int HandleHash(SmpBlock*) {
  if (command_word_count > 1) {
    if (SizeWordUsable(Word(1))) ResizeHashTable(ParseSizeWord(Word(1)));
  } else {
    ReportHashTableSize();
  }
  return CMD_DONE;
}

int HandlePawnHash(SmpBlock*) {
  if (command_word_count > 1) {
    if (SizeWordUsable(Word(1))) ResizePawnHashTable(ParseSizeWord(Word(1)));
  } else {
    ReportPawnHashTableSize();
  }
  return CMD_DONE;
}

// Takes exactly five values: the rate, the smallest and largest hash size, then the smallest and
// largest pawn hash size. The settings are replaced together, after all five have been read, so
// one bad word cannot leave a mixture of old and new bounds. The tables themselves are not resized
// here.
int HandleAdaptive(SmpBlock*) {
  std::int64_t rate = 0;
  std::int64_t sizes[4] = {};
  bool readable = command_word_count == 6 && ReadRateWord(Word(1), rate);
  // Reading stops at the first bad word, because readable is part of the loop condition.
  for (int i = 0; readable && i < 4; ++i) readable = ReadSizeWord(Word(i + 2), sizes[i]);
  if (!readable) {
    WriteDirect("usage:  adaptive NPS min max\n");
    return CMD_DONE;
  }
  adaptive_nps = rate;
  adaptive_hash_lower = sizes[0];
  adaptive_hash_upper = sizes[1];
  adaptive_pawn_hash_lower = sizes[2];
  adaptive_pawn_hash_upper = sizes[3];
  EmitMessage(SHOW_GENERAL, "adaptive estimated NPS =  %s\n", FormatMemorySize(static_cast<std::uint64_t>(rate), 0));
  const char* labels[4] = {"adaptive minimum hsize", "adaptive maximum hsize", "adaptive minimum psize",
                           "adaptive maximum psize"};
  for (int i = 0; i < 4; ++i)
    EmitMessage(SHOW_GENERAL, "%s =  %s\n", labels[i], FormatMemorySize(static_cast<std::uint64_t>(sizes[i]), 1));
  return CMD_DONE;
}

int HandleThreads(SmpBlock*) {
  std::int64_t threads = 0;
  if (!ReadIntegerWord(Word(1), 0, 1 << 30, threads)) {
    WriteDirect("usage:  smpmt=<threads>\n");
    return CMD_DONE;
  }
  // The thread count and the helper slots must not change under a running search, so the command
  // returns before it touches either.
  if (SearchIsRunning()) return CMD_STOP_SEARCH;
  ControlBlock& control = *control_block;
  if (threads > CPUS) {
    EmitMessage(SHOW_ALWAYS, "ERROR - Tolvex was compiled with CPUS=%d.", CPUS);
    EmitMessage(SHOW_ALWAYS, "  mt can not exceed this value.\n");
    threads = CPUS;
  }
  control.thread_count = static_cast<int>(threads);
  if (control.thread_count == 0)
    EmitMessage(SHOW_GENERAL, "parallel threads disabled.\n");
  else
    EmitMessage(SHOW_GENERAL, "max threads set to %d\n", control.thread_count);
  // A helper asleep on its wake word would otherwise only see the exit at its time-out.
  for (int i = 1; i < CPUS; ++i) {
    if (i < control.thread_count) continue;
    control.thread_work[i].store(ExitSlotValue());
    WakeSearchThread(i);
  }
  return CMD_DONE;
}

int HandleSmpMin(SmpBlock*) {
  std::int64_t percent = 0;
  if (!ReadSetting("usage:  smpmin <plies>\n", 0, 100000, percent)) return CMD_DONE;
  control_block->smp_min_depth_percent = static_cast<int>(percent);
  EmitMessage(SHOW_GENERAL, "minimum thread depth set to %d\n", control_block->smp_min_depth_percent);
  return CMD_DONE;
}

int HandleSmpGroup(SmpBlock*) {
  std::int64_t threads = 0;
  if (!ReadSetting("usage:  smpgroup <threads>\n", 0, 100000, threads)) return CMD_DONE;
  control_block->smp_group_limit = static_cast<int>(threads);
  EmitMessage(SHOW_GENERAL, "maximum thread group size set to %d\n", control_block->smp_group_limit);
  return CMD_DONE;
}

int HandleSmpRoot(SmpBlock*) {
  std::int64_t value = 0;
  if (!ReadSetting("usage:  smproot 0|1\n", 0, 1, value)) return CMD_DONE;
  control_block->smp_root_split = static_cast<int>(value);
  EmitMessage(SHOW_GENERAL, value ? "SMP search split at ply >= 1\n" : "SMP search split at ply > 1\n");
  return CMD_DONE;
}

// Without arguments this only shows the values. A keyword that matches none of the three names
// changes nothing, and the values are still shown.
int HandleExtensions(SmpBlock*) {
  if (command_word_count > 1) {
    const char* sub = Word(1);
    const int plies = ReadExtensionPlies(command_word_count > 2 ? Word(2) : "");
    if (plies < 0) {
      WriteDirect("usage:  extensions check|onerep|mate <plies>\n");
      return CMD_DONE;
    }
    if (TestKeywordAbbreviation("check", sub)) check_extension = plies;
    if (TestKeywordAbbreviation("onerep", sub)) onerep_extension = plies;
    if (TestKeywordAbbreviation("mate", sub)) mate_extension = plies;
  }
  EchoExtensions();
  return CMD_DONE;
}

int HandleReduce(SmpBlock*) {
  // The values go out directly after a usage line, but as an ordinary SHOW_GENERAL message after a
  // change.
  auto show = [](bool direct) {
    if (direct) {
      WriteDirect("current values are:\n");
      WriteDirect("reduce mindepth %3.1f\n", reduce_mindepth / 4.0);
      WriteDirect("reduce value    %3.1f\n", reduce_value / 4.0);
    } else {
      EmitMessage(SHOW_GENERAL, "current values are:\n");
      EmitMessage(SHOW_GENERAL, "reduce mindepth %3.1f\n", reduce_mindepth / 4.0);
      EmitMessage(SHOW_GENERAL, "reduce value    %3.1f\n", reduce_value / 4.0);
    }
  };
  double value = 0;
  if (command_word_count < 3 || !ReadDecimalWord(Word(2), 0, 1000, value)) {
    WriteDirect("usage:  reduce option value\n");
    show(true);
    return CMD_DONE;
  }
  const char* sub = Word(1);
  if (TestKeywordAbbreviation("mindepth", sub)) {
    // The fraction is dropped before scaling to quarter plies: 2.5 becomes 2 and is stored as 8,
    // which prints as 2.0.
    reduce_mindepth = 4 * static_cast<int>(value);
  } else if (TestKeywordAbbreviation("value", sub)) {
    reduce_value = static_cast<int>(value);
  }
  show(false);
  return CMD_DONE;
}

int HandleSelective(SmpBlock*) {
  std::int64_t low = 0;
  std::int64_t high = 0;
  if (command_word_count < 3 || !ReadIntegerWord(Word(1), 0, 1000, low) || !ReadIntegerWord(Word(2), 0, 1000, high)) {
    EmitMessage(SHOW_GENERAL, "usage: selective min max\n");
    return CMD_DONE;
  }
  // Depths are stored as quarter plies with one ply added: 2 becomes 12 and is turned back into 2
  // for the message by 12 / 4 - 1.
  null_depth_min = static_cast<int>(4 * low + 4);
  null_depth_max = static_cast<int>(4 * high + 4);
  // An entered 0 arrives here as 4 and is stored as 0; when both values are 0 the null move is
  // reported as disabled.
  if (null_depth_min == 4) null_depth_min = 0;
  if (null_depth_max == 4) null_depth_max = 0;
  // A personality file still sets both depths; only the message is left out.
  if (loading_personality) return CMD_DONE;
  if (null_depth_min == 0 && null_depth_max == 0)
    EmitMessage(SHOW_GENERAL, "null move disabled.\n");
  else
    EmitMessage(SHOW_GENERAL, "null depth set to %d/%d (min/max)\n", null_depth_min / 4 - 1, null_depth_max / 4 - 1);
  return CMD_DONE;
}

int HandleSwindle(SmpBlock*) {
  const char* word = Word(1);
  if (word != nullptr && std::strcmp(word, "on") == 0) {
    swindle_on = 1;
  } else if (word != nullptr && std::strcmp(word, "off") == 0) {
    swindle_on = 0;
  } else {
    WriteDirect("usage:  swindle on|off\n");
  }
  return CMD_DONE;
}

// Any word other than "on" and "off" is taken as the move to ponder and parsed for the side
// game_wtm.
int HandlePonder(SmpBlock* root) {
  const char* word = Word(1);
  if (word == nullptr) {
    WriteDirect("usage:  ponder off|on|<move>\n");
    return CMD_DONE;
  }
  if (std::strcmp(word, "on") == 0) {
    ponder_enabled = 1;
    EmitMessage(SHOW_GENERAL, "pondering enabled.\n");
  } else if (std::strcmp(word, "off") == 0) {
    ponder_enabled = 0;
    EmitMessage(SHOW_GENERAL, "pondering disabled.\n");
  } else {
    char text[COMMAND_WORD_SIZE];
    CopyBounded(text, sizeof(text), word);
    ponder_move = ParseMoveText(root, 0, text, game_wtm, REPORT_ILLEGAL, GENERATED_MOVES);
    // The previous path is emptied whatever the parse returned, so no line from before the command
    // remains in use.
    previous_pv.pathl = 0;
    previous_pv.path_depth = 0;
  }
  return CMD_DONE;
}

int HandleHard(SmpBlock*) {
  ponder_enabled = 1;
  EmitMessage(SHOW_GENERAL, "pondering enabled.\n");
  return CMD_DONE;
}

int HandleEasy(SmpBlock*) {
  ponder_enabled = 0;
  EmitMessage(SHOW_GENERAL, "pondering disabled.\n");
  return CMD_DONE;
}

int HandleNoise(SmpBlock*) {
  std::int64_t nodes = 0;
  // The upper bound is the largest 32-bit int, so the cast below cannot change an accepted number.
  if (!ReadSetting("usage:  noise <n>\n", 0, 2147483647, nodes)) return CMD_DONE;
  control_block->noise_threshold = static_cast<int>(nodes);
  EmitMessage(SHOW_GENERAL, "noise level set to %d.\n", control_block->noise_threshold);
  return CMD_DONE;
}

int HandleTrace(SmpBlock*) {
  WriteDirect("Sorry, but I can't display traces unless compiled with -DTRACE\n");
  std::int64_t level = 0;
  if (command_word_count < 2 || !ReadIntegerWord(Word(1), 0, 1000, level)) {
    WriteDirect("usage:  trace <depth>\n");
    return CMD_DONE;
  }
  trace_depth = static_cast<int>(level);
  WriteDirect("trace=%d\n", trace_depth);
  return CMD_DONE;
}

int HandleBench(SmpBlock*) {
  RunBenchPositions();
  return CMD_DONE;
}

}  // namespace tolvex
