/*
 * Takes the static evaluation apart for display. One full RatePosition call supplies the total,
 * then the term functions run again one by one on the same block and each result goes into its own
 * field. These calls share the block's pawn record and king tropism sums, so their order matters.
 * The printing half only formats the finished struct.
 */
#include "eval/score_breakdown.h"

#include <algorithm>

#include "common/control_block.h"
#include "common/print.h"
#include "eval/evaluate.h"
#include "eval/king_safety.h"
#include "eval/passed_pawns.h"
#include "eval/pawn_structure.h"
#include "eval/piece_terms.h"
#include "eval/slider_mobility.h"

namespace tolvex {

ScoreBreakdown ComputeScoreBreakdown(SmpBlock* block, int wtm) {
  ScoreBreakdown parts{};
  const int total = RatePosition(block, 1, wtm, -99999, 99999);
  // RatePosition answers for the side to move, so with black to move a result of 30 is stored as
  // -30.
  parts.total = wtm ? total : -total;
  parts.material = RateMaterialBalance(block);
  if (block->ply_status[1].black_castling > 0) parts.development = RateBlackDevelopment(block, 1);
  if (block->ply_status[1].white_castling > 0) parts.development += RateWhiteDevelopment(block, 1);

  const BoardState& b = block->board_state;
  block->both_pawns = b.w_pawn | b.b_pawn;
  // Built also without pawns: the rook terms below read the record's open files.
  const int pawns = RatePawnFormation(block);
  if (block->both_pawns) {
    parts.pawns = pawns;
    const PawnHashRecord& record = block->pawn_record;
    if (record.white.passed_files || record.black.passed_files) {
      parts.passed = RatePassedPawns(block);
      parts.race = RatePawnRaces(block, wtm);
    }
  }
  // With passed = 100, piece totals adding up to 20 give 100 * 42 / 86 = 48, and 42 or more give
  // 100 * 20 / 86 = 23. Multiplying first matters, as the integer quotient alone would be 0.
  parts.passed_scaled = parts.passed * (62 - std::min(b.white_pieces + b.black_pieces, 42)) / 86;

  parts.mobility = RateSliderMobility(block);
  // The four piece terms below add to these sums, so anything left from an earlier evaluation
  // would be counted in.
  block->black_king_tropism = 0;
  block->white_king_tropism = 0;
  parts.combined = RateCombinedTerms(block);
  parts.knights = RateKnights(block);
  parts.bishops = RateBishops(block);
  parts.rooks = RateRooks(block);
  parts.queens = RateQueens(block);
  parts.kings = RateKings(block, 1);
  return parts;
}

void ShowScoreBreakdown(const ScoreBreakdown& parts, const char* (*render_score)(int wtm, int score)) {
  EmitMessage(SHOW_GENERAL, "note: scores are for the white side\n");
  EmitMessage(SHOW_GENERAL, "material evaluation.................%s\n", render_score(1, parts.material));
  EmitMessage(SHOW_GENERAL, "development.........................%s\n", render_score(1, parts.development));
  EmitMessage(SHOW_GENERAL, "pawn evaluation.....................%s\n", render_score(1, parts.pawns));
  // No newline here: the next call finishes the line with the unscaled term, where 150 prints as
  // (1.50).
  EmitMessage(SHOW_GENERAL, "passed pawn evaluation..............%s", render_score(1, parts.passed_scaled));
  EmitMessage(SHOW_GENERAL, " (%.2f)\n", parts.passed / 100.0);
  EmitMessage(SHOW_GENERAL, "passed pawn race evaluation.........%s\n", render_score(1, parts.race));
  EmitMessage(SHOW_GENERAL, "knight evaluation...................%s\n", render_score(1, parts.knights));
  EmitMessage(SHOW_GENERAL, "bishop evaluation...................%s\n", render_score(1, parts.bishops));
  EmitMessage(SHOW_GENERAL, "rook evaluation.....................%s\n", render_score(1, parts.rooks));
  EmitMessage(SHOW_GENERAL, "queen evaluation....................%s\n", render_score(1, parts.queens));
  EmitMessage(SHOW_GENERAL, "king evaluation.....................%s\n", render_score(1, parts.kings));
  EmitMessage(SHOW_GENERAL, "mobility evaluation.................%s\n", render_score(1, parts.mobility));
  EmitMessage(SHOW_GENERAL, "combined evaluation.................%s\n", render_score(1, parts.combined));
  EmitMessage(SHOW_GENERAL, "total evaluation....................%s\n", render_score(1, parts.total));
}

}  // namespace tolvex
