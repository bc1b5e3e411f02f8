// Turning search results into text: score texts, variation lines, commentary and post lines.
#pragma once

#include <cstdint>

#include "common/smp_block.h"

namespace tolvex {

// The score (from wtm's view) as seen by white, seven characters; one static buffer.
const char* RenderScoreText(int wtm, int score);

// The kinds of chess-server commentary; a kind is sent from the kibitz level of its number on.
enum KibitzKind : int {
  KIBITZ_MATE = 1,            // a mate announced
  KIBITZ_MOVE_STATS = 2,      // depth, score, speed and time of the move played
  KIBITZ_MOVE_LINE = 3,       // the expected line after the move played
  KIBITZ_TEXT = 4,            // a text as given
  KIBITZ_ITERATION_LINE = 5,  // the line that ends an iteration
  KIBITZ_NEW_BEST_LINE = 6,   // a new best move being re-searched
};

// Prints line (moves from ply 1 of the block's position) with depth, time and score, keeps
// its text in pv_text and passes it on (KIBITZ_ITERATION_LINE or KIBITZ_NEW_BEST_LINE).
// A line ending in a table hit is extended from the table.
void ShowVariationLine(SmpBlock* block, KibitzKind type, int wtm, std::uint32_t time, int score,
                       PvLine& line);

// Chess-server commentary of the given type and the xboard thinking line.
void SendKibitzWhisperPost(KibitzKind type, int wtm, int depth, std::uint32_t time, int score,
                           std::uint64_t nodes, std::uint64_t tb_hits, const char* text);

}  // namespace tolvex
