/*
 * Plays a line's moves on the block's own board to write their text, prints it, and takes the
 * moves back. ShowVariationLine builds the text through LineWriter, lengthens a line that ended in
 * a hash hit, and prints under output_lock before handing pv_text to SendKibitzWhisperPost. That
 * function writes the server commentary and the thinking line, each under its own condition. A
 * return between the first applied move and the take-back loop would leave the board in the wrong
 * position.
 */
#include "search/search_output.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "common/control_block.h"
#include "common/format.h"
#include "common/game_state.h"
#include "common/print.h"
#include "search/search_clock.h"
#include "common/spin_lock.h"
#include "search/transposition_table.h"

namespace tolvex {

namespace {

constexpr int WRAP_COLUMN = 35;
constexpr int LINE_TEXT_SIZE = 2048;

// Appends formatted text, never past the end of the buffer.
void AppendText(char* buffer, std::size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void AppendText(char* buffer, std::size_t size, const char* format, ...) {
  const std::size_t used = std::strlen(buffer);
  if (used + 1 >= size) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer + used, size - used, format, args);
  va_end(args);
}

// Moves count as equal when their low 21 bits agree. Table moves can lead round in a circle, so
// ShowVariationLine stops at the first repeated one.
bool InLineBefore(const PvLine& line, int ply, MoveWord move) {
  for (int p = 1; p < ply; ++p) {
    if ((line.path_moves[p] & 0x1FFFFF) == (move & 0x1FFFFF)) return true;
  }
  return false;
}

struct LineWriter {
  SmpBlock* block;
  char* text;
  int side;
  int move_number;
  bool numbers;

  // The text comes before ApplyMove because a move is rendered from the position it is played in.
  // Ply 1 gets its number from ShowVariationLine. With black to move at move 12 the result is "
  // 12. ... Nf6 13. Nc3".
  void Append(MoveWord move, int ply) {
    if (numbers && ply > 1 && side) AppendText(text, LINE_TEXT_SIZE, " %d.", move_number);
    AppendText(text, LINE_TEXT_SIZE, " %s", RenderMoveText(block, move, ply, side));
    ApplyMove(block, move, ply, side);
    if (!side) ++move_number;
    side = !side;
  }
};

// Prints the text wrapped at blanks from column 35 on, continuation lines indented by 36.
void PrintWrapped(int category, const char* rest) {
  while (std::strlen(rest) >= WRAP_COLUMN) {
    // The search starts at index 34, so a printed piece has at least 34 characters and may be
    // longer. Without a blank the rest goes out whole.
    const char* blank = std::strchr(rest + WRAP_COLUMN - 1, ' ');
    if (blank == nullptr) break;
    EmitMessage(category, "%.*s\n", static_cast<int>(blank - rest), rest);
    EmitMessage(category, "%36s", "");
    rest = blank + 1;
  }
  EmitMessage(category, "%s\n", rest);
}

// Level 16 is out of reach, since the caller masks kibitz_level to at most 15: a type outside the
// range is not sent.
int LeastKibitzLevel(int type) { return type >= KIBITZ_MATE && type <= KIBITZ_NEW_BEST_LINE ? type : 16; }

}  // namespace

const char* RenderScoreText(int wtm, int score) {
  static char score_text_buffer[32];
  const int seen = wtm ? score : -score;
  const int magnitude = std::abs(score);
  if (magnitude < MATE_THRESHOLD) {
    std::snprintf(score_text_buffer, sizeof(score_text_buffer), "%7.2f", seen / 100.0);
  } else if (magnitude > MATE_VALUE) {
    std::snprintf(score_text_buffer, sizeof(score_text_buffer), "%s", seen < 0 ? " -infnty" : " +infnty");
  } else if (score == MATE_IN_ONE_SCORE) {
    std::snprintf(score_text_buffer, sizeof(score_text_buffer), "%s", wtm ? "   Mate" : "  -Mate");
  } else if (score == MATED_AT_ROOT_SCORE) {
    std::snprintf(score_text_buffer, sizeof(score_text_buffer), "%s", wtm ? "  -Mate" : "   Mate");
  } else {
    // A score 10 below MATE_VALUE is 5 moves, "  Mat05" if white mates; an odd distance rounds
    // down.
    const int moves = (MATE_VALUE - magnitude) / 2;
    const bool white_mates = (score > 0) == (wtm != 0);
    std::snprintf(score_text_buffer, sizeof(score_text_buffer), white_mates ? "  Mat%.2d" : " -Mat%.2d",
                  moves);
  }
  return score_text_buffer;
}

void ShowVariationLine(SmpBlock* block, KibitzKind type, int wtm, std::uint32_t time, int score,
                       PvLine& line) {
  ControlBlock* cb = control_block;
  // A negative threshold counts as 0, since the cast would turn it into a huge number.
  // noise_passed is not cleared here, so later lines are shown as well.
  if (block->node_count > static_cast<std::uint64_t>(std::max(cb->noise_threshold, 0))) cb->noise_passed = 1;
  int big_untaken = 0;
  for (int i = 0; i < cb->root_move_count; ++i) {
    if ((cb->root_move_list[i].flags & 0xC0) == 0x40) ++big_untaken;
  }
  const int category = type == KIBITZ_ITERATION_LINE ? SHOW_VARIATION : SHOW_CHANGES;

  static char text[LINE_TEXT_SIZE];
  text[0] = 0;
  LineWriter writer{block, text, wtm, cb->game_move_number, (cb->display_mask & SHOW_MOVENUM) != 0};
  if (writer.numbers) {
    AppendText(text, sizeof(text), " %d.", writer.move_number);
    if (!wtm) AppendText(text, sizeof(text), " ...");
  }
  const int given = std::min<int>(line.pathl, MAX_SEARCH_PLY);
  for (int ply = 1; ply <= given; ++ply) writer.Append(line.path_moves[ply], ply);
  int made = given;
  if (line.path_end_kind == PATH_END_HASH_HIT && line.pathl < MAX_SEARCH_PLY) {
    for (int ply = line.pathl + 1; ply <= MAX_SEARCH_PLY; ++ply) {
      int alpha = -999999;
      int threat = 0;
      ProbeTranspositionTable(block, writer.side, ply, 0, alpha, 999999, threat);
      const MoveWord move = block->hash_table_move[ply];
      // An entry may belong to another position, so its move is tested on the current board before
      // it is played. A repeated move also ends the line.
      if (move == 0 || !TestMovePseudoLegal(block, writer.side, move, ply) ||
          !ConfirmMoveLegal(block, writer.side, ply, move) || InLineBefore(line, ply, move)) {
        break;
      }
      // The move goes into the caller's line too: the take-back loop reads it from there, and the
      // caller keeps the longer line.
      line.path_moves[ply] = move;
      line.pathl = static_cast<std::uint8_t>(ply);
      writer.Append(move, ply);
      made = ply;
    }
    AppendText(text, sizeof(text), " <HT>");
  } else if (line.path_end_kind == PATH_END_TABLEBASE_HIT) {
    AppendText(text, sizeof(text), " <EGTB>");
  }

  // pv_text is copied before the " (s=N)" note is added, so the commentary goes without it. The
  // copy is made even when the line is not shown.
  std::snprintf(cb->pv_text, sizeof(cb->pv_text), "%s", text);
  if (big_untaken > 1 && cb->thread_count > 1) AppendText(text, sizeof(text), " (s=%d)", big_untaken);

  // The driver asks for an iteration's line only when it is worth showing (past the noise
  // threshold, or a mate, a tablebase line, a solved test position), so it is always shown.
  if (cb->noise_passed || type == KIBITZ_ITERATION_LINE) {
    // Held through the commentary as well, so that output from several threads does not mix.
    SpinLockGuard guard(cb->output_lock);
    EmitMessage(category, "               ");
    EmitMessage(category, type == KIBITZ_NEW_BEST_LINE ? "%2i   %s%s   " : "%2i-> %s%s   ", cb->search_iteration,
                FormatSearchTime(time), RenderScoreText(wtm, score));
    PrintWrapped(category, text[0] == ' ' ? text + 1 : text);
    SendKibitzWhisperPost(type, wtm, cb->search_iteration, cb->display_time - cb->search_start_time,
                          score, block->node_count, block->tb_hit_count, cb->pv_text);
  }

  int side = writer.side;
  for (int ply = made; ply >= 1; --ply) {
    // writer.side is the side to move after the last move, so the flip comes first. Three moves
    // from white leave black to move, and ply 3 is taken back for white.
    side = !side;
    RetractMove(block, line.path_moves[ply], ply, side);
  }
}

void SendKibitzWhisperPost(KibitzKind type, int wtm, int depth, std::uint32_t time, int score,
                           std::uint64_t nodes, std::uint64_t tb_hits, const char* text) {
  const ControlBlock* cb = control_block;
  // time is in hundredths of a second: 50000 nodes in 200 make 25000 per second. At time 0 the
  // node count stands in.
  const std::uint64_t nps = time != 0 ? nodes * 100 / time : nodes;
  if (cb->puzzle_search.load(std::memory_order_relaxed)) return;
  char prefix[64];
  if (ics_channel != 0 && ics_channel_title[0] != 0) {
    std::snprintf(prefix, sizeof(prefix), "tell %d (%s) ", ics_channel, ics_channel_title);
  } else if (ics_channel != 0) {
    std::snprintf(prefix, sizeof(prefix), "tell %d", ics_channel);
  } else {
    // kibitz_level packs two things: bit 0x10 picks whisper, the low four bits give the level, so
    // 18 is whisper at level 2. A channel, when set, takes the place of both words.
    std::snprintf(prefix, sizeof(prefix), "%s", (kibitz_level & 0x10) ? "whisper" : "kibitz");
  }
  const char* star = ics_mode ? "*" : "";
  const int level = kibitz_level & 15;
  if (level >= LeastKibitzLevel(type)) {
    switch (type) {
      case KIBITZ_MATE:
        // For KIBITZ_MATE score is a number of moves, negative for being mated.
        if (score > 0) {
          WriteDirect("%s%s mate in %d moves.\n\n", star, prefix, score);
        } else {
          WriteDirect("%s%s mated in %d moves.\n\n", star, prefix, -score);
        }
        break;
      case KIBITZ_MOVE_STATS:
        WriteDirect("%s%s ply=%d; eval=%s; nps=%s; time=%s; egtb=%" PRIu64 "\n", star, prefix, depth,
                    FormatSignedScore(score, wtm), FormatNodeCount(nps), FormatCompactTime(time), tb_hits);
        if (level >= LeastKibitzLevel(KIBITZ_MOVE_LINE)) WriteDirect("%s%s %s\n", star, prefix, text);
        break;
      case KIBITZ_MOVE_LINE:
        if (nodes > 5000) WriteDirect("%s%s %s\n", star, prefix, text);
        break;
      case KIBITZ_TEXT:
        WriteDirect("%s%s %s\n", star, prefix, text);
        break;
      case KIBITZ_ITERATION_LINE:
        if (nodes > 5000) {
          WriteDirect("%s%s d%d-> %s/s %s %s %s ", star, prefix, depth, FormatNodeCount(nps),
                      FormatCompactTime(time), FormatSignedScore(score, wtm), text);
          if (tb_hits != 0) WriteDirect("egtb=%" PRIu64, tb_hits);
          WriteDirect("\n");
        }
        break;
      case KIBITZ_NEW_BEST_LINE:
        if (nodes > 5000) {
          WriteDirect(wtm ? "%s%s d%d+ %s/s %s >(%s) %s <re-searching>\n"
                          : "%s%s d%d+ %s/s %s <(%s) %s <re-searching>\n",
                      star, prefix, depth, FormatNodeCount(nps), FormatCompactTime(time),
                      FormatSignedScore(score, wtm), text);
        }
        break;
      default:
        break;
    }
  }
  // Independent of the kibitz level. Mate announcements are left out because their score is a move
  // count.
  if (post_thinking && type > KIBITZ_MATE) {
    const char* shown = text;
    if (std::strstr(text, "book") != nullptr) shown += std::min<std::size_t>(10, std::strlen(text));
    // The graphical board reads the score from the engine's side (the side to move at the
    // root): its score-based resignation and adjudication rely on that.
    WriteDirect("\t%2d  %5d %7d %6" PRIu64 " %s\n", depth, score, static_cast<int>(time), nodes, shown);
  }
  std::fflush(stdout);
}

}  // namespace tolvex
