// Turning search results into text: score texts, variation lines, commentary and post lines.
#pragma once

#include <cstdint>

#include "common/smp_block.h"

namespace tolvex {

// The score (from wtm's view) as seen by white, seven characters; one static buffer.
const char* RenderScoreText(int wtm, int score);

// Prints line (moves from ply 1 of the block's position) with depth, time and score, keeps
// its text in pv_text and passes it on. type 5 ends an iteration, 6 is a new best move.
// A line ending in a table hit is extended from the table.
void ShowVariationLine(SmpBlock* block, int type, int wtm, std::uint32_t time, int score,
                       PvLine& line);

// Chess-server commentary of the given type and the xboard thinking line.
void SendKibitzWhisperPost(int type, int wtm, int depth, std::uint32_t time, int score,
                           std::uint64_t nodes, std::uint64_t tb_hits, const char* text);

}  // namespace tolvex
