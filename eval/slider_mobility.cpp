/*
 * Scores how freely bishops and rooks move, white minus black. For each slider an attack set is
 * built that looks through certain friendly pieces, then split by board region and weighted with
 * the tunable mobility weights, with extra points for enemy targets and friendly heavy pieces on
 * its lines. The per-side totals are computed from that side's own view, so RateSliderMobility
 * calls each helper twice with the colours swapped and subtracts.
 */
#include "eval/slider_mobility.h"

#include <algorithm>

#include "board/lookup_tables.h"
#include "eval/eval_helpers.h"
#include "eval/eval_terms.h"

namespace tolvex {

using eval::ForEachSquare;

namespace {

constexpr Bitboard kFileA = 0x0101010101010101ULL;
constexpr Bitboard kRank1 = 0xFFULL;

constexpr Bitboard FileSet(int file) { return kFileA << file; }
constexpr Bitboard RankSet(int rank) { return kRank1 << (8 * rank); }

// Rings from the edge inward; the last is the centre.
constexpr Bitboard kEdgeRing = FileSet(0) | FileSet(7) | RankSet(0) | RankSet(7);
// Each step strips one ring, leaving disjoint sets of 28, 20, 12 and 4 squares that cover the
// board, so no square is weighted twice.
constexpr Bitboard kInside1 = ~kEdgeRing;
constexpr Bitboard kSecondRing = kInside1 & (FileSet(1) | FileSet(6) | RankSet(1) | RankSet(6));
constexpr Bitboard kInside2 = kInside1 & ~kSecondRing;
constexpr Bitboard kThirdRing = kInside2 & (FileSet(2) | FileSet(5) | RankSet(2) | RankSet(5));
constexpr Bitboard kCentre = kInside2 & ~kThirdRing;
constexpr Bitboard kBishopRings[4] = {kEdgeRing, kSecondRing, kThirdRing, kCentre};
constexpr Bitboard kRookFiles[4] = {FileSet(0) | FileSet(7), FileSet(1) | FileSet(6), FileSet(2) | FileSet(5),
                                    FileSet(3) | FileSet(4)};
static_assert(kCentre == ((Bitboard{1} << D4) | (Bitboard{1} << E4) | (Bitboard{1} << D5) | (Bitboard{1} << E5)));

int WeightedSquares(Bitboard reached, const Bitboard (&classes)[4], const std::array<std::int32_t, 4>& weights) {
  int sum = 0;
  for (int k = 0; k < 4; ++k) sum += weights[k] * CountSetSquares(reached & classes[k]);
  return sum;
}

// One bishop's value: targets hit, own queens behind it, and the weighted squares reached.
int BishopValue(int s, Bitboard occupied, Bitboard own, Bitboard own_queens, Bitboard targets) {
  // Own queens are taken out of the blockers, so the bishop's line runs on through them to
  // whatever stands behind.
  const Bitboard attacks = BishopAttacks(s, occupied & ~own_queens);
  // The bishop's own square counts as reached, so even a fully blocked bishop gets one weighted
  // square. Squares of other own pieces are dropped, except those of queens.
  const Bitboard reached = SquareSet(s) | (attacks & ~(own & ~own_queens));
  return 4 * CountSetSquares(attacks & targets) + 3 * CountSetSquares(attacks & own_queens) +
         WeightedSquares(reached, kBishopRings, bishop_mobility_weights);
}

// The bishops of one side, own view: a pair scores more than its parts.
int BishopsTotal(Bitboard bishops, Bitboard occupied, Bitboard own, Bitboard own_queens, Bitboard targets) {
  int total = 0, seen = 0, first = 0;
  ForEachSquare(bishops, [&](int s) {
    const int m = BishopValue(s, occupied, own, own_queens, targets);
    ++seen;
    if (seen == 1) {
      first = m;
      total += m - 16;
    } else if (seen == 2) {
      // Values 20 and 24 give 4 + 8 + min(20 * 24 / 16 + 8, 70) = 50. The product makes the bonus
      // independent of which bishop is visited first, and a third bishop adds none.
      total += m - 16 + std::min(first * m / 16 + 8, 70);
    } else {
      total += m - 16;
    }
  });
  return total;
}

int RooksTotal(Bitboard rooks, Bitboard occupied, Bitboard own, Bitboard own_majors, Bitboard targets) {
  int total = 0;
  ForEachSquare(rooks, [&](int s) {
    // Own rooks and queens do not block, so doubled rooks both see the whole file and each earns
    // the 3 points for the other.
    const Bitboard attacks = RookAttacks(s, occupied & ~own_majors);
    const Bitboard reached = SquareSet(s) | (attacks & ~(own & ~own_majors));
    total += 4 * CountSetSquares(attacks & targets) + 3 * CountSetSquares(attacks & own_majors) +
             WeightedSquares(reached, kRookFiles, rook_mobility_weights) - 16;
  });
  return total;
}

}  // namespace

int RateSliderMobility(SmpBlock* block) {
  const BoardState& b = block->board_state;
  const Bitboard occupied = b.white_occupied | b.black_occupied;
  const Bitboard white_king = SquareSet(b.white_king), black_king = SquareSet(b.black_king);
  int score = BishopsTotal(b.w_bishop, occupied, b.white_occupied, b.w_queen, black_king | b.b_queen | b.b_rook) -
              BishopsTotal(b.b_bishop, occupied, b.black_occupied, b.b_queen, white_king | b.w_queen | b.w_rook);
  const int rooks = RooksTotal(b.w_rook, occupied, b.white_occupied, b.w_rook | b.w_queen, black_king | b.b_queen) -
                    RooksTotal(b.b_rook, occupied, b.black_occupied, b.b_rook | b.b_queen, white_king | b.w_queen);
  // Rooks count at six tenths, multiplied first: a difference of 7 gives 42 / 10 = 4, and -7 gives
  // -4.
  return score + rooks * 6 / 10;
}

}  // namespace tolvex
