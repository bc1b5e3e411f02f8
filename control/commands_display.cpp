// What the engine shows and how: the display mask, notation, console switches, and the
// board, information and evaluation displays.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "book/book_settings.h"
#include "common/control_block.h"
#include "common/display.h"
#include "common/format.h"
#include "common/game_state.h"
#include "common/print.h"
#include "control/command_handlers.h"
#include "control/interpreter.h"
#include "eval/pawn_hash_table.h"
#include "eval/score_breakdown.h"
#include "search/iterative_deepening.h"
#include "search/search_output.h"
#include "search/transposition_table.h"
#include "tablebase/tablebase_probe.h"

namespace tolvex {

namespace {

// Command handlers that change or report what the engine prints. Handlers with arguments take them
// from command_words, and each handler returns CMD_DONE, even after a usage message. "display"
// edits control_block->display_mask through a table of keywords; that table and mask_bit_names
// describe the same ten bits and have to change together. The switches mostly store one shared
// setting, while "info" gathers memory sizes, the time control and the book weights. HandleScore
// also writes search state: it sets the root side and overwrites ply 1 before it evaluates the
// position.
struct DisplayWord {
  const char* word;
  // Zero for the "no" words, which only clear.
  int set_bits;    // or'ed into the mask
  // 0xfff for the words that set a bit; a "no" word leaves out just its own bit, so 0xffd clears
  // 0x2.
  int keep_bits;   // and'ed with the mask
  const char* message;
};

// Tested in this order, each abbreviable: "n" is "notime", "m" is "movenum".
constexpr std::array<DisplayWord, 20> display_words = {{
    {"time", 0x1, 0xfff, "display time for moves played in game.\n"},
    {"notime", 0, 0xffe, "don't display time for moves played in game.\n"},
    {"changes", 0x2, 0xfff, "display PV each time it changes.\n"},
    {"nochanges", 0, 0xffd, "don't display PV each time it changes.\n"},
    {"variation", 0x4, 0xfff, "display PV at end of each iteration.\n"},
    {"novariation", 0, 0xffb, "don't display PV at end of each iteration.\n"},
    {"stats", 0x8, 0xfff, "display statistics at end of each search.\n"},
    {"nostats", 0, 0xff7, "don't.display statistics at end of each search.\n"},
    {"extstats", 0x10, 0xfff, "display extended statistics at end of each search.\n"},
    {"noextstats", 0, 0xfef, "don't display extended statistics at end of each search.\n"},
    {"movenum", 0x40, 0xfff, "display move numbers in variations.\n"},
    {"nomovenum", 0, 0xfbf, "don't display move numbers in variations.\n"},
    {"moves", 0x20, 0xfff, "display ply-1 moves as they are searched.\n"},
    {"nomoves", 0, 0xfdf, "don't display ply-1 moves as they are searched.\n"},
    {"general", 0x80, 0xfff, "display informational messages.\n"},
    {"nogeneral", 0, 0xf7f, "don't display informational messages.\n"},
    {"nodes", 0x100, 0xfff, "display ply-1 node counts after each iteration.\n"},
    {"nonodes", 0, 0xeff, "don't display ply-1 node counts after each iteration.\n"},
    {"ply1", 0x200, 0xfff, "display ply-1 moves/evaluations.\n"},
    {"noply1", 0, 0xdff, "don't display ply-1 moves/evaluations.\n"},
}};

// The index is the bit number, so the order follows the mask values and not display_words: "moves"
// (0x20) is entry 5 and "movenum" (0x40) is entry 6, although the keyword table tests "movenum"
// first.
constexpr std::array<const char*, 10> mask_bit_names = {{
    "display time for moves\n",
    "display variation when it changes.\n",
    "display variation at end of iteration.\n",
    "display basic search stats.\n",
    "display extended search stats.\n",
    "display ply-1 moves as they are searched.\n",
    "display move numbers in variations.\n",
    "display general messages.\n",
    "display ply-1 node counts every iteration.\n",
    "display ply-1 moves and evaluations.\n",
}};

void ListDisplayedCategories() {
  const int mask = control_block->display_mask;
  for (std::size_t bit = 0; bit < mask_bit_names.size(); ++bit) {
    // Entry 3, for example, is printed when the mask holds 1 << 3, or 0x8, the bit that "stats"
    // sets.
    if (mask & (1 << bit)) WriteDirect("%s", mask_bit_names[bit]);
  }
}

// 1 for "on", 0 for "off", -1 for anything else.
int OnOffWord(const char* word) {
  // Only the exact lower-case words count; abbreviations give -1, which callers use to leave their
  // setting unchanged.
  if (std::strcmp(word, "on") == 0) return 1;
  if (std::strcmp(word, "off") == 0) return 0;
  return -1;
}

void ShowNotation() {
  EmitMessage(SHOW_GENERAL, long_notation ? "output moves in long algebraic format\n"
                                          : "output moves in short algebraic format\n");
}

void ShowSpeechState() {
  EmitMessage(SHOW_ALWAYS, speech_on ? "Audio output enabled\n" : "Audio output disabled\n");
}

// One control's line; minutes and seconds of its time.
void ShowMovesPerTime(int moves, int centiseconds, const char* which) {
  // Times are in hundredths of a second: 9050 gives 9050 / 6000 = 1 minute and 90 % 60 = 30
  // seconds, with the remaining half second dropped.
  EmitMessage(SHOW_GENERAL, "%d moves/%d minutes %d seconds %s time control\n", moves, centiseconds / 6000,
              (centiseconds / 100) % 60, which);
}

void ShowTimeControl() {
  const ControlBlock& control = *control_block;
  // Mode 0 has a move count in both controls, mode 1 has a single control for the whole game, and
  // mode 2 has a move count followed by a control for the rest of the game. Any other mode prints
  // no control line, but a nonzero increment is still reported.
  switch (control.control_mode) {
    case 0:
      ShowMovesPerTime(control.control_moves, control.control_time, "primary");
      ShowMovesPerTime(control.secondary_control_moves, control.secondary_control_time, "secondary");
      break;
    case 1:
      EmitMessage(SHOW_GENERAL, " game/%d minutes primary time control\n", control.control_time / 6000);
      break;
    case 2:
      EmitMessage(SHOW_GENERAL, "%d moves/%d minutes primary time control\n", control.control_moves,
                  control.control_time / 6000);
      EmitMessage(SHOW_GENERAL, "game/%d minutes secondary time control\n", control.secondary_control_time / 6000);
      break;
    default:
      break;
  }
  if (control.time_increment != 0)
    EmitMessage(SHOW_GENERAL, "increment %d seconds.\n", control.time_increment / 100);
}

}  // namespace

// Outside the unnamed namespace, so other sources can call it too; HandleInfo uses it for the end
// of its report.
void ShowBookWeights() {
  EmitMessage(SHOW_GENERAL, "frequency (freq)..............%4.2f\n", static_cast<double>(frequency_weight));
  EmitMessage(SHOW_GENERAL, "static evaluation (eval)......%4.2f\n", static_cast<double>(evaluation_weight));
  EmitMessage(SHOW_GENERAL, "learning (learn)..............%4.2f\n", static_cast<double>(learn_weight));
}

// Without an argument it draws the board. Otherwise the first table entry that accepts the word
// wins, so the table order decides what a short abbreviation means.
int HandleDisplay(SmpBlock*) {
  if (command_word_count < 2) {
    RenderBoardDiagram(DiagramTarget::kConsole, display_board_state);
    return CMD_DONE;
  }
  const char* word = command_words[1];
  for (const DisplayWord& entry : display_words) {
    if (!TestKeywordAbbreviation(entry.word, word)) continue;
    // A reference, so that the assignment below changes the control block itself and not a copy.
    int& mask = control_block->display_mask;
    // With mask 0x47, "nochanges" gives (0x47 | 0) & 0xffd = 0x45, and "changes" then gives (0x45
    // | 0x2) & 0xfff = 0x47. Repeating a word changes nothing. The message follows the update, so
    // EmitMessage runs under the new mask.
    mask = (mask | entry.set_bits) & entry.keep_bits;
    EmitMessage(SHOW_GENERAL, "%s", entry.message);
    return CMD_DONE;
  }
  // Reached only when no keyword matched; a word other than "*" is ignored without a message.
  if (std::strcmp(word, "*") == 0) ListDisplayedCategories();
  return CMD_DONE;
}

int HandleShow(SmpBlock*) {
  if (command_word_count < 2) {
    WriteDirect("usage:  show book\n");
    return CMD_DONE;
  }
  // Words other than "book" or an abbreviation of it are ignored silently.
  if (!TestKeywordAbbreviation("book", command_words[1])) return CMD_DONE;
  // A toggle, not a setter: each "show book" reverses the state, and the message reports the new
  // one.
  show_book_statistics = !show_book_statistics;
  EmitMessage(SHOW_GENERAL, show_book_statistics ? "show book statistics\n" : "don't show book statistics\n");
  return CMD_DONE;
}

int HandleOutput(SmpBlock*) {
  const char* word = command_words[1];
  if (std::strcmp(word, "long") == 0 || std::strcmp(word, "short") == 0) {
    // The first letter is enough here, because only the two full spellings get this far.
    long_notation = word[0] == 'l';
    ShowNotation();
    return CMD_DONE;
  }
  WriteDirect("usage:  output long|short\n");
  // An unknown word gets the usage line and the notation in force; the bare command gets the usage
  // line alone.
  if (command_word_count > 1) ShowNotation();
  return CMD_DONE;
}

int HandleAnsi(SmpBlock*) {
  if (command_word_count < 2) {
    WriteDirect("usage:  ansi on|off\n");
    return CMD_DONE;
  }
  const int value = OnOffWord(command_words[1]);
  // An unrecognised word leaves the setting as it was, without a message.
  if (value >= 0) ansi_on = value;
  return CMD_DONE;
}

int HandleAlarm(SmpBlock*) {
  const int value = OnOffWord(command_words[1]);
  if (value < 0) {
    WriteDirect("usage:  alarm on|off\n");
    return CMD_DONE;
  }
  // Stores a character code, not a flag: 7 is the ASCII bell, and 0 stands for no alarm.
  alarm_char = value ? 7 : 0;
  return CMD_DONE;
}

int HandleBatch(SmpBlock*) {
  const int value = OnOffWord(command_words[1]);
  if (value < 0) {
    WriteDirect("usage:  batch on|off\n");
    return CMD_DONE;
  }
  batch_flag = value;
  return CMD_DONE;
}

int HandleSpeech(SmpBlock*) {
  if (command_word_count < 2) {
    WriteDirect("usage:  speech on|off\n");
    return CMD_DONE;
  }
  const int value = OnOffWord(command_words[1]);
  if (value >= 0) speech_on = static_cast<unsigned char>(value);
  // Runs after an unrecognised word as well, so the user then sees the unchanged state.
  ShowSpeechState();
  return CMD_DONE;
}

// Accepts a command and does nothing. Returning CMD_DONE rather than CMD_NOT_COMMAND marks the
// line as handled.
int HandleIgnored(SmpBlock*) { return CMD_DONE; }

int HandleInfo(SmpBlock*) {
  EmitMessage(SHOW_GENERAL, "Tolvex version %s\n", version_text);
  // Size is the entry count times the entry size. The count is widened to 64 bits before
  // multiplying, so a large table does not overflow a 32-bit product; the pawn table line does the
  // same.
  EmitMessage(SHOW_GENERAL, "hash table memory =      %s bytes.\n",
              FormatMemorySize(std::uint64_t{hash_bucket_count} * sizeof(HashBucket), 1));
  EmitMessage(SHOW_GENERAL, "pawn hash table memory = %s bytes.\n",
              FormatMemorySize(std::uint64_t{pawn_record_count} * sizeof(PawnHashRecord), 1));
  // A negative cache size is shown as 0; converted directly to unsigned it would become a huge
  // number.
  EmitMessage(SHOW_GENERAL, "EGTB cache memory =      %s bytes.\n",
              FormatMemorySize(static_cast<std::uint64_t>(egtb_cache_size > 0 ? egtb_cache_size : 0), 1));
  ShowTimeControl();
  ShowBookWeights();
  return CMD_DONE;
}

int HandleScore(SmpBlock* root) {
  // The side to move is the root side, as in a search from this position, so that the
  // terms that favour the root side read the same here as there.
  control_block->root_side = game_wtm;
  // Ply 1 must describe the current position before the two calls below are given root. Its former
  // contents are not restored.
  root->ply_status[1] = root->ply_status[0];
  RefreshTrojanCheck(root);
  const ScoreBreakdown parts = ComputeScoreBreakdown(root, game_wtm);
  ShowScoreBreakdown(parts, RenderScoreText);
  return CMD_DONE;
}

}  // namespace tolvex
