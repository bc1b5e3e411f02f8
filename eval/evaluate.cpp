/*
 * Scores a position by adding up material, pawn, development, piece and king terms from white's
 * view, and turns the sum to the side to move only on return. The block doubles as a scratchpad:
 * flags, the pawn record and king tropism are set early and read by later terms, so the steps of
 * RatePosition cannot be reordered freely. Costly piece terms are skipped when the score is too
 * far outside alpha and beta to matter. The last steps pull the result toward the draw score where
 * a win is unlikely or ruled out.
 */
#include "eval/evaluate.h"

#include <algorithm>
#include <cstdlib>

#include "board/attacks.h"
#include "board/lookup_tables.h"
#include "common/control_block.h"
#include "eval/eval_helpers.h"
#include "eval/eval_terms.h"
#include "eval/king_safety.h"
#include "eval/passed_pawns.h"
#include "eval/pawn_structure.h"
#include "eval/piece_terms.h"
#include "eval/slider_mobility.h"
#include "eval/winnable_sides.h"

namespace tolvex {

using eval::Has;

namespace {

// RateKings relies on these flags: endgame_flag selects its king square tables, and each attacking
// flag decides whether the opposing king's safety is scored. It writes the defect counts only for
// a king under attack, so they are cleared here to keep a previous position's counts from
// lingering.
void SetSideFlags(SmpBlock* block) {
  const BoardState& b = block->board_state;
  block->endgame_flag = b.white_pieces <= 14 || b.black_pieces <= 14;
  block->white_attacking = (b.w_queen && b.white_pieces > 13) || (b.TotalWhiteRooks >= 2 && b.white_pieces > 15);
  block->black_attacking = (b.b_queen && b.black_pieces > 13) || (b.TotalBlackRooks >= 2 && b.black_pieces > 15);
  ++block->eval_count;
  block->white_king_defects = 0;
  block->black_king_defects = 0;
}

// The side to move, a bare king on an edge, is stalemated by the other king two squares
// inward and attacks on every edge neighbour.
bool BareKingStalemated(const SmpBlock* block, int wtm) {
  const BoardState& b = block->board_state;
  if (wtm ? (b.white_pieces || b.white_pawns) : (b.black_pieces || b.black_pawns)) return false;
  const int king = wtm ? b.white_king : b.black_king;
  const int other = wtm ? b.black_king : b.white_king;
  if (!Has(edge_inward_squares[king], other)) return false;
  const Bitboard own = wtm ? b.white_occupied : b.black_occupied;
  // One neighbour square that is not attacked is a legal move and ends the search.
  for (Bitboard squares = edge_neighbours[king] & ~own; squares; squares &= squares - 1)
    if (!TestSquareUnderAttack(block, __builtin_ctzll(squares), !wtm)) return false;
  return true;
}

// Queens count double; kings and pawns are left out. The full set of pieces gives 16, which makes
// the first lazy margin 300 + 4 * 16 = 364.
int PieceCount(const BoardState& b) {
  return b.TotalWhiteKnights + b.TotalBlackKnights + b.TotalWhiteBishops + b.TotalBlackBishops + b.TotalWhiteRooks +
         b.TotalBlackRooks + 2 * (b.TotalWhiteQueens + b.TotalBlackQueens);
}

// True if a change smaller than the margin could still bring the score strictly between the
// bounds. With alpha 0, beta 1 and margin 100, a score of 100 passes and 101 does not.
bool InsideWindow(int score, int margin, int alpha, int beta) {
  return score - margin < beta && score + margin > alpha;
}

int RatePieces(SmpBlock* block, int ply) {
  return RateCombinedTerms(block) + RateKnights(block) + RateBishops(block) + RateRooks(block) + RateQueens(block) +
         RateKings(block, ply);
}

// The slider window: wider with bishop pairs, which the mobility term rewards.
int MobilityMargin(const BoardState& b) {
  // No sliders gives 0, which makes the caller skip mobility. Four sliders with a bishop pair on
  // one side only give 16 * 4 + 12 + 64 = 140.
  const int sliders = b.TotalWhiteBishops + b.TotalBlackBishops + b.TotalWhiteRooks + b.TotalBlackRooks;
  if (sliders == 0) return 0;
  int margin = 16 * sliders + 12;
  if (b.TotalWhiteBishops >= 2 || b.TotalBlackBishops >= 2)
    margin += b.TotalWhiteBishops == b.TotalBlackBishops ? 32 : 64;
  return margin;
}

int ScaleOppositeBishops(const BoardState& b, int score) {
  if (b.white_pieces > 8 || b.black_pieces > 8 || b.TotalWhiteBishops != 1 || b.TotalBlackBishops != 1) return score;
  // The test above has established one bishop on each side, so both lookups have a square to find.
  if (Has(dark_squares, FindLowestSquare(b.w_bishop)) == Has(dark_squares, FindLowestSquare(b.b_bishop))) return score;
  const int material = b.material_evaluation;
  if (b.white_pieces == 3 && b.black_pieces == 3) {
    // With bare bishops, few pawns or a pawn difference below 2 halve the whole score. Otherwise
    // only the part beyond material is halved: material 200 and score 260 become 230.
    if ((b.white_pawns < 4 && b.black_pawns < 4) || std::abs(b.white_pawns - b.black_pawns) < 2) return score / 2;
    return material + (score - material) / 2;
  }
  if (b.white_pieces == b.black_pieces) return material + (score - material) / 2;
  return score;
}

// Bit 1 of winnable means white can still win and bit 2 that black can. A side that cannot win is
// held at the draw score at best.
int ClampToWinnable(int score, int winnable, int draw) {
  switch (winnable) {
    case 0: return draw;
    case 1: return std::max(score, draw);
    case 2: return std::min(score, draw);
    default: return score;
  }
}

// The evaluation's own call, which the compiler may inline.
inline int MaterialBalance(const BoardState& b) {
  const int pawns = b.white_pawns + b.black_pawns;
  int s = b.material_evaluation;
  if (b.TotalWhiteKnights) {
    // Counted once per side, not per knight. It is zero at 8 pawns in total and grows with more:
    // 12 pawns give 8, and a second knight takes off 11.
    s += 2 * pawns - 16;
    if (b.TotalWhiteKnights >= 2) s -= 11;
  }
  if (b.TotalBlackKnights) {
    s -= 2 * pawns - 16;
    if (b.TotalBlackKnights >= 2) s += 11;
  }
  if (b.TotalWhiteBishops >= 2) s += 13;
  if (b.TotalBlackBishops >= 2) s -= 13;
  const int minors = b.TotalWhiteKnights + b.TotalBlackKnights + b.TotalWhiteBishops + b.TotalBlackBishops;
  if (b.TotalWhiteQueens) s += minors + pawns;
  if (b.TotalBlackQueens) s -= minors + pawns;
  const int rooks = b.TotalWhiteRooks - b.TotalBlackRooks;
  // Each extra rook gains value as pawns leave: nothing at 16 pawns, 20 at 6.
  s += rooks * (32 - 2 * pawns);
  // A queen weighs as two rooks here, so queen against two rooks does not count as unequal by
  // itself.
  const bool unequal = rooks + 2 * (b.TotalWhiteQueens - b.TotalBlackQueens) != 0 ||
                       b.TotalWhiteKnights + b.TotalWhiteBishops != b.TotalBlackKnights + b.TotalBlackBishops;
  if (unequal && std::abs(b.white_pieces - b.black_pieces) != 2) {
    if (b.white_pieces > b.black_pieces) s += bad_trade_bonus;
    if (b.white_pieces < b.black_pieces) s -= bad_trade_bonus;
  }
  return s;
}

}  // namespace

int RateMaterialBalance(SmpBlock* block) { return MaterialBalance(block->board_state); }

int ApplyDrawScaling(SmpBlock* block, int ply, int score) {
  // Past the hundredth half-move the fade stays at its last step instead of turning over.
  const int count = std::min<int>(block->ply_status[ply].fifty_move_count, 100);
  // Expects a count above 80: 81 keeps the full score, 91 halves it and 100 leaves a twentieth. A
  // lower count would enlarge the score, doubling it at 61.
  return (101 - count) * score / 20 + control_block->draw_value[1];
}

int RatePosition(SmpBlock* block, int ply, int wtm, int alpha, int beta) {
  SetSideFlags(block);
  const BoardState& b = block->board_state;

  int winnable = 3;
  if (b.white_pieces < 13 && b.black_pieces < 13) {
    winnable = FindWinnableSides(block);
    if (BareKingStalemated(block, wtm)) winnable = 0;
  }

  int score = MaterialBalance(b) + (wtm ? wtm_bonus : -wtm_bonus);
  block->both_pawns = b.w_pawn | b.b_pawn;

  // Without pawns the mating term replaces everything below, including the fifty-move fade. A lead
  // for a side that cannot win is cut to a quarter.
  if (block->both_pawns == 0 && (b.white_pieces > 3 || b.black_pieces > 3)) {
    score += RateBareKingMate(block);
    const int draw = control_block->draw_value[1];
    if (score > draw && !(winnable & 1)) score /= 4;
    if (score < draw && !(winnable & 2)) score /= 4;
    return wtm ? score : -score;
  }

  // Either way the code below reads the block's pawn record, so this has to come before the
  // passed-pawn and king terms.
  if (PawnRecordCurrent(block)) {
    score += block->pawn_record.pawn_score;
    SettleOutsideRaces(block);
  } else {
    score += RatePawnFormation(block);
  }
  const PawnHashRecord& pawns = block->pawn_record;
  const int pieces = b.white_pieces + b.black_pieces;
  // The balance is stored with 64 added, so 64 means even. A stored 66 with 20 units of pieces
  // gives 2 * 5 * 42 / 62 = 6.
  const int protected_balance = pawns.protected_pawn_balance - 64;
  if (protected_balance != 0) score += protected_balance * 5 * (62 - pieces) / 62;

  if (pawns.white.passed_files || pawns.black.passed_files || pawns.outside_flags) {
    // Passed pawns weigh more as pieces leave: 62/86 with none left, falling to 20/86 at 42 and
    // staying there.
    score += RatePassedPawns(block) * (62 - std::min(pieces, 42)) / 86;
    if ((b.white_pieces == 0 && pawns.black.passed_files) || (b.black_pieces == 0 && pawns.white.passed_files))
      score += RatePawnRaces(block, wtm);
  }

  // Tests the root's castling status, not the current one, so rights lost during the search are
  // still charged.
  if (block->ply_status[1].white_castling != 0)
    score += RateWhiteDevelopment(block, ply) * std::min(pieces, 62) / 62;
  if (block->ply_status[1].black_castling != 0)
    score += RateBlackDevelopment(block, ply) * std::min(pieces, 62) / 62;

  // RateKings reads both values, so leftovers from the last position must not reach it.
  block->black_king_tropism = 0;
  block->white_king_tropism = 0;

  if (winnable == 3) {
    const int seen = wtm ? score : -score;
    if (InsideWindow(seen, 300 + 4 * PieceCount(b), alpha, beta)) {
      score += RatePieces(block, ply);
      const int margin = MobilityMargin(b);
      // The piece terms have moved the score, so the window is tested again with the narrower
      // slider margin.
      const int seen_now = wtm ? score : -score;
      if (margin > 0 && InsideWindow(seen_now, margin, alpha, beta)) score += RateSliderMobility(block);
    }
  } else {
    score += RatePieces(block, ply) + RateSliderMobility(block);
  }

  // Scaling comes first, then the clamp, then the fade, which therefore works on a score that
  // already respects the winnable sides.
  score = ScaleOppositeBishops(b, score);
  const int draw = control_block->draw_value[1];
  score = ClampToWinnable(score, winnable, draw);
  if (block->ply_status[ply].fifty_move_count > 80) score = ApplyDrawScaling(block, ply, score);
  return wtm ? score : -score;
}

}  // namespace tolvex
