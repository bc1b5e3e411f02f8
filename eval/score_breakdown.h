// The term-by-term breakdown of the static evaluation that the "score" command prints.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

// Every value from white's view.
struct ScoreBreakdown {
  int total;
  int material;
  int development;
  int pawns;
  int passed;         // as the passed-pawn term returns it
  int passed_scaled;  // scaled by the material left, as the evaluation adds it
  int race;
  int knights;
  int bishops;
  int rooks;
  int queens;
  int kings;
  int mobility;
  int combined;
};

// The parts for the block's position at ply 1 with wtm to move. The caller has set
// root_side, copied ply_status[0] to ply_status[1] and refreshed the trojan check.
ScoreBreakdown ComputeScoreBreakdown(SmpBlock* block, int wtm);

// Prints the breakdown in SHOW_GENERAL; render_score formats a score seen from the side
// given as its first argument (the search's score text), here always white.
void ShowScoreBreakdown(const ScoreBreakdown& parts, const char* (*render_score)(int wtm, int score));

}  // namespace tolvex
