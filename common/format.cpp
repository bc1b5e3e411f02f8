/*
 * Turns counts, times, sizes, scores and typed text into short strings, and prints a few tables
 * and debugging dumps. Each text helper returns its own static buffer, one per thread, so one
 * print call cannot show two different results of the same helper. The highlight pair instead
 * writes its escapes directly and returns an empty string.
 */
#include "common/format.h"

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "common/control_block.h"
#include "common/game_state.h"
#include "common/print.h"
#include "platform/console_input.h"

namespace tolvex {

namespace {

constexpr int TEXT_SIZE = 32;
constexpr char DELETE_CHARACTER = 127;
// Caret notation flips this bit of a control character: 1 is ^A, 27 ^[ and 127 ^?.
constexpr char CARET_BIT = 64;

// Below one minute seconds_format receives a double, otherwise minutes_format receives two
// unsigned values, so the formats must match: 5999 gives 59.99, 12345 gives 2:03 with the fraction
// cut.
const char* TimeText(char* text, std::uint32_t centiseconds, const char* seconds_format,
                     const char* minutes_format) {
  if (centiseconds < 6000)
    std::snprintf(text, TEXT_SIZE, seconds_format, centiseconds * 0.01);
  else
    std::snprintf(text, TEXT_SIZE, minutes_format, centiseconds / 6000, (centiseconds / 100) % 60);
  return text;
}

// Windows console colours have no pipe counterpart; on a terminal ANSI escapes serve.
void SwitchHighlight(const char* escape) {
  if (ansi_on && StandardOutputIsTerminal()) WriteDirect("%s", escape);
}

}  // namespace

// Thousands are cut but millions rounded: 999999 gives 999K, 1260000 gives 1.3M.
const char* FormatNodeCount(std::uint64_t count) {
  static thread_local char text[TEXT_SIZE];
  if (count < 1000)
    std::snprintf(text, sizeof(text), "%" PRIu64, count);
  else if (count < 1000000)
    std::snprintf(text, sizeof(text), "%" PRIu64 "K", count / 1000);
  else
    std::snprintf(text, sizeof(text), "%.1fM", static_cast<double>(count) * 0.000001);
  return text;
}

const char* FormatSearchTime(std::uint32_t centiseconds) {
  static thread_local char text[TEXT_SIZE];
  return TimeText(text, centiseconds, "%6.2f", "%3u:%02u");
}

const char* FormatCompactTime(std::uint32_t centiseconds) {
  static thread_local char text[TEXT_SIZE];
  return TimeText(text, centiseconds, "%.2f", "%u:%02u");
}

const char* FormatClockHours(std::uint32_t centiseconds) {
  static thread_local char text[TEXT_SIZE];
  std::snprintf(text, sizeof(text), "%3u:%02u", centiseconds / 360000, (centiseconds / 6000) % 60);
  return text;
}

const char* FormatMemorySize(std::uint64_t bytes, int binary) {
  static thread_local char text[TEXT_SIZE];
  const std::uint64_t mega = binary ? 1048576 : 1000000;
  const std::uint64_t kilo = binary ? 1024 : 1000;
  // Only a whole multiple is shown in M; with binary set, 1572864 gives 1536K. The K branch cuts
  // the remainder.
  if (bytes >= mega && bytes % mega == 0)
    std::snprintf(text, sizeof(text), "%4" PRIu64 "M", bytes / mega);
  else if (bytes < kilo)
    std::snprintf(text, sizeof(text), "%5" PRIu64, bytes);
  else
    std::snprintf(text, sizeof(text), "%4" PRIu64 "K", bytes / kilo);
  return text;
}

const char* FormatSignedScore(int score, int wtm) {
  static thread_local char text[TEXT_SIZE];
  const long long magnitude = std::llabs(static_cast<long long>(score));
  // The score comes in from the side to move and is shown from White's side, so a good score for
  // Black reads negative. Widening first lets even the lowest int be negated.
  const long long seen = wtm ? score : -static_cast<long long>(score);
  if (magnitude < MATE_THRESHOLD) {
    std::snprintf(text, sizeof(text), "%+.2f", static_cast<double>(seen) * 0.01);
  } else if (magnitude > MATE_VALUE) {
    std::snprintf(text, sizeof(text), "%s", seen >= 0 ? "+infnty" : "-infnty");
  } else if (score == MATE_IN_ONE_SCORE) {
    std::snprintf(text, sizeof(text), "%s", wtm ? "Mate" : "-Mate");
  } else if (score == MATED_AT_ROOT_SCORE) {
    std::snprintf(text, sizeof(text), "%s", wtm ? "-Mate" : "Mate");
  } else {
    // Halves the distance to MATE_VALUE to get moves: a winning score 6 below it, with White to
    // move, gives Mat03.
    const int moves = static_cast<int>((MATE_VALUE - magnitude) / 2);
    // True when the score favours the side to move; White is the one mating when this agrees with
    // wtm.
    const bool good_for_white = score > 0;
    std::snprintf(text, sizeof(text), (good_for_white == (wtm != 0)) ? "Mat%.2d" : "-Mat%.2d", moves);
  }
  return text;
}

const char* FormatTypedText(std::string_view text) {
  // Room for a whole input line with every character doubled.
  static thread_local char shown[2 * COMMAND_LINE_SIZE + 1];
  std::size_t used = 0;
  for (const char c : text) {
    const bool control = (c >= 0 && c < ' ') || c == DELETE_CHARACTER;
    // Counts the whole caret pair and leaves room for the final zero, so a pair is never cut in
    // half.
    if (used + (control ? 2 : 1) >= sizeof(shown)) break;
    if (control) {
      shown[used++] = '^';
      shown[used++] = static_cast<char>(c ^ CARET_BIT);
    } else {
      shown[used++] = c;
    }
  }
  shown[used] = 0;
  return shown;
}

// The escape goes out while the caller's arguments are evaluated, before that caller's own text,
// so begin and end belong in separate print calls around the highlighted text.
const char* BeginHighlight() {
  SwitchHighlight("\033[30;107m");
  return "";
}

const char* EndHighlight() {
  SwitchHighlight("\033[0m");
  return "";
}

void ShowIntegerTable(const std::int32_t* values, int count) {
  // A negative count means a board of 64 values, printed from rank 8 down with index 0 at a1.
  if (count < 0) {
    for (int rank = 7; rank >= 0; --rank) {
      WriteDirect("    ");
      for (int file = 0; file < 8; ++file) WriteDirect("%3d ", values[rank * 8 + file]);
      WriteDirect(" | %d\n", rank + 1);
    }
    WriteDirect("    ---------------------------------\n");
    WriteDirect("      a   b   c   d   e   f   g   h\n");
    return;
  }
  if (count == 0) return;
  // Tens win over eights, and multiples of 16 over 8: 80 values print ten to a line, 24 eight, 32
  // sixteen.
  int per_line = count % 10 == 0 ? 10 : count % 8 == 0 ? 8 : 16;
  if (per_line == 8 && count % 16 == 0) per_line = 16;
  WriteDirect("    ");
  for (int i = 0; i < count; ++i) {
    WriteDirect("%3d ", values[i]);
    if ((i + 1) % per_line == 0) {
      WriteDirect("\n");
      if (i + 1 < count) WriteDirect("    ");
    }
  }
  if (count % per_line != 0) WriteDirect("\n");
}

// Each colon multiplies everything before it by 60, so the result is in units of the last field:
// 1:30:00 gives 60, then 5400. Other characters are reported and skipped, so 1x2 reads as 12;
// empty text gives 0.
int ParseClockText(const char* text) {
  long long total = 0;
  long long group = 0;
  for (const char* p = text; *p; ++p) {
    if (*p >= '0' && *p <= '9') {
      group = group * 10 + (*p - '0');
    } else if (*p == ':') {
      total = (total + group) * 60;
      group = 0;
    } else {
      EmitMessage(SHOW_ALWAYS, "illegal character in time, please re-enter\n");
      continue;
    }
    if (total + group > INT_MAX) return INT_MAX;  // a run of digits cannot wrap the value
  }
  return static_cast<int>(total + group);
}

void DumpMoveFields(MoveWord move) {
  EmitMessage(SHOW_ALWAYS, "%s  piece=%d, from=%d, to=%d, captured=%d, promote=%d\n", "move=",
              MovePiece(move), MoveFrom(move), MoveTo(move), MoveCaptured(move), MovePromote(move));
}

// In each diagram bit 63 prints at the top left and bit 0 at the bottom right.
void DumpTwoBitboards(Bitboard first, Bitboard second) {
  for (int rank = 7; rank >= 0; --rank) {
    for (int file = 7; file >= 0; --file) WriteDirect("%s", (first >> (rank * 8 + file)) & 1 ? "X " : "- ");
    WriteDirect("    ");
    for (int file = 7; file >= 0; --file) WriteDirect("%s", (second >> (rank * 8 + file)) & 1 ? "X " : "- ");
    WriteDirect("\n");
  }
}

}  // namespace tolvex
