/*
 * Scores knights, bishops, rooks, queens and a few joint terms in White's view. While they score,
 * the piece routines also gather nearness to the enemy king in the block's two tropism sums, which
 * the king term reads afterwards, so they must run before it; nothing here clears the sums.
 * RateRooks also needs a current pawn record. A side's nearness to the enemy king counts only
 * while its attacking flag is set.
 */
#include "eval/piece_terms.h"

#include "board/lookup_tables.h"
#include "eval/eval_helpers.h"
#include "eval/eval_terms.h"

namespace tolvex {

using eval::Distance;
using eval::ForEachSquare;
using eval::Has;

namespace {

// Indexed by the queen's distance to her own king: close by, she lowers that king's danger by up
// to 2; at 6 or 7 squares she raises it by 1.
constexpr int kQueenKingDefence[8] = {2, 2, 2, 1, 0, 0, -1, -1};

// For each square, the square of the enemy pawn that shuts in a bishop there (-1 for none).
using TrapPawns = std::array<std::int8_t, 64>;

constexpr TrapPawns BuildTrapPawns(const int (&pairs)[4][2]) {
  TrapPawns pawns{};
  // The fill with -1 is needed because zero is a real square, A1.
  for (auto& p : pawns) p = -1;
  for (const auto& pair : pairs) pawns[pair[0]] = static_cast<std::int8_t>(pair[1]);
  return pawns;
}

// Each pair is a bishop square and the pawn that shuts it in: a white bishop on a7 is caught by a
// black pawn on b6.
constexpr int kWhiteBishopTraps[4][2] = {{A7, B6}, {B8, C7}, {H7, G6}, {G8, F7}};
constexpr int kBlackBishopTraps[4][2] = {{A2, B3}, {B1, C2}, {H2, G3}, {G1, F2}};
constexpr TrapPawns kWhiteBishopTrapPawn = BuildTrapPawns(kWhiteBishopTraps);
constexpr TrapPawns kBlackBishopTrapPawn = BuildTrapPawns(kBlackBishopTraps);

bool BishopTrapped(const TrapPawns& trap_pawn, int s, Bitboard enemy_pawns) {
  return trap_pawn[s] >= 0 && Has(enemy_pawns, trap_pawn[s]);
}

// The queen far from the enemy king, by her file and the king's: on the a/b-files against a
// king on f-h, or on the g/h-files against one on a-c.
using FilePairs = std::array<std::array<bool, 8>, 8>;

constexpr FilePairs BuildQueenOffside() {
  FilePairs offside{};
  for (int file = 0; file < 8; ++file)
    for (int enemy_file = 0; enemy_file < 8; ++enemy_file)
      offside[file][enemy_file] = (file <= 1 && enemy_file >= 5) || (file >= 6 && enemy_file <= 2);
  return offside;
}

constexpr FilePairs kQueenOffside = BuildQueenOffside();

// The tropism of one piece at distance d from the enemy king: the piece's own score (white's
// view) and its share of the enemy king's danger.
template <bool White>
int AddTropism(SmpBlock* block, int d, const std::array<std::int32_t, 8>& term) {
  if (White) {
    if (!block->white_attacking) return 0;
    block->black_king_tropism += term[d];
    // Nearness pays and distance costs: d = 1 gives 5, d = 4 gives -1. Black returns the negated
    // value, so callers add the result for both colours.
    return 7 - 2 * d;
  }
  if (!block->black_attacking) return 0;
  block->white_king_tropism += term[d];
  return 2 * d - 7;
}

// Distance for sliders: 1 when the x-ray attacks reach a square next to the king.
int SliderDistance(int s, Bitboard xray_attacks, int king) {
  return (xray_attacks & king_reach[king]) ? 1 : Distance(s, king);
}

// The files a rook on a file reaches along its rank, by the rank's occupancy (as bytes): up
// to and with the first man each way.
using RankReach = std::array<std::array<std::uint8_t, 256>, 8>;

constexpr RankReach BuildRankReach() {
  RankReach reach{};
  for (int file = 0; file < 8; ++file) {
    for (int occupancy = 0; occupancy < 256; ++occupancy) {
      int files = 0;
      for (int f = file + 1; f < 8; ++f) {
        // The file is marked before the test, so the first man is included. From file 3 with men
        // on files 1 and 5 the result is files 1, 2, 4 and 5, or 0x36.
        files |= 1 << f;
        if (occupancy & (1 << f)) break;
      }
      for (int f = file - 1; f >= 0; --f) {
        files |= 1 << f;
        if (occupancy & (1 << f)) break;
      }
      reach[file][occupancy] = static_cast<std::uint8_t>(files);
    }
  }
  return reach;
}

constexpr RankReach kRankReach = BuildRankReach();

// The files (as a byte) that the attacks of a piece on square s reach along its rank.
std::uint8_t RankReachFiles(int s, Bitboard occupied) {
  return kRankReach[FileOf(s)][(occupied >> (8 * RankOf(s))) & 0xFF];
}

}  // namespace

int RateKnights(SmpBlock* block) {
  const BoardState& b = block->board_state;
  int score = 0;
  ForEachSquare(b.w_knight, [&](int s) {
    score += knight_square_table[s];
    // An outpost needs all three: a nonzero table entry, no black pawn ahead on the neighbouring
    // files that could drive the knight off, and a white pawn that defends it.
    if (knight_outpost[s] && !(adjacent_files_ahead[s] & b.b_pawn) && (black_pawn_reach[s] & b.w_pawn))
      score += knight_outpost[s];
    score += AddTropism<true>(block, Distance(s, b.black_king), knight_king_tropism);
  });
  ForEachSquare(b.b_knight, [&](int s) {
    score -= knight_square_table[s];
    if (black_knight_outpost[s] && !(adjacent_files_behind[s] & b.w_pawn) && (white_pawn_reach[s] & b.b_pawn))
      score -= black_knight_outpost[s];
    score += AddTropism<false>(block, Distance(s, b.white_king), knight_king_tropism);
  });
  return score;
}

int RateBishops(SmpBlock* block) {
  const BoardState& b = block->board_state;
  const Bitboard occupied = b.white_occupied | b.black_occupied;
  int score = 0;
  ForEachSquare(b.w_bishop, [&](int s) {
    if (BishopTrapped(kWhiteBishopTrapPawn, s, b.b_pawn)) score -= bishop_trapped;
    // The test only saves work, as AddTropism would return 0 anyway.
    if (block->white_attacking) {
      // Own bishops and queens are taken out of the way: they move along the same diagonals, so a
      // bishop behind one of them still bears on the king.
      const Bitboard xray = BishopAttacks(s, occupied & ~(b.w_bishop | b.w_queen));
      score += AddTropism<true>(block, SliderDistance(s, xray, b.black_king), bishop_king_tropism);
    }
  });
  ForEachSquare(b.b_bishop, [&](int s) {
    if (BishopTrapped(kBlackBishopTrapPawn, s, b.w_pawn)) score += bishop_trapped;
    if (block->black_attacking) {
      const Bitboard xray = BishopAttacks(s, occupied & ~(b.b_bishop | b.b_queen));
      score += AddTropism<false>(block, SliderDistance(s, xray, b.white_king), bishop_king_tropism);
    }
  });
  return score;
}

int RateRooks(SmpBlock* block) {
  const BoardState& b = block->board_state;
  const PawnHashRecord& pawns = block->pawn_record;
  const Bitboard occupied = b.white_occupied | b.black_occupied;
  const int open_count = bits_in_byte[pawns.open_files];
  int score = 0;
  ForEachSquare(b.w_rook, [&](int s) {
    const int file = FileOf(s), rank = RankOf(s);
    if (pawns.open_files & (1 << file)) {
      score += rook_open_file[open_count][file];
    } else {
      // A rook off the open files is charged only when there is an open file and its rank gives no
      // way to one. Men in between block it, though the first man's file still counts as reached.
      if (open_count > 0 && !(RankReachFiles(s, occupied) & pawns.open_files)) score -= rook_reaches_open_file;
      if (!(pawns.white.pawn_files & (1 << file))) score += rook_half_open_file;
    }
    if ((pawns.white.passed_files & (1 << file)) && rank < RankOf(FindHighestSquare(b.w_pawn & file_squares[file])))
      score += rook_behind_passed_pawn;
    // An enemy passer is followed from above, since black pawns move down the board. The mark in
    // passed_files is tested first and guarantees a pawn on the file for the search.
    if ((pawns.black.passed_files & (1 << file)) && RankOf(FindLowestSquare(b.b_pawn & file_squares[file])) < rank)
      score += rook_behind_passed_pawn;
    // The seventh rank pays only with a target: black pawns on it or the king behind it on the
    // last rank.
    if (rank == 6 && (RankOf(b.black_king) == 7 || (b.b_pawn & rank_squares[6]))) {
      score += rook_on_seventh;
      // Each of two rooks that see each other along the rank earns this, so the pair gets it
      // twice.
      if (RookAttacks(s, occupied) & rank_squares[6] & b.w_rook) score += rook_connected_seventh;
    }
    if (block->white_attacking) {
      const Bitboard xray = RookAttacks(s, occupied & ~(b.w_rook | b.w_queen));
      score += AddTropism<true>(block, SliderDistance(s, xray, b.black_king), rook_king_tropism);
    }
  });
  ForEachSquare(b.b_rook, [&](int s) {
    const int file = FileOf(s), rank = RankOf(s);
    if (pawns.open_files & (1 << file)) {
      score -= rook_open_file[open_count][file];
    } else {
      if (open_count > 0 && !(RankReachFiles(s, occupied) & pawns.open_files)) score += rook_reaches_open_file;
      if (!(pawns.black.pawn_files & (1 << file))) score -= rook_half_open_file;
    }
    // For black the foremost pawn is the lowest, so a rook behind it stands on a higher rank.
    if ((pawns.black.passed_files & (1 << file)) && rank > RankOf(FindLowestSquare(b.b_pawn & file_squares[file])))
      score -= rook_behind_passed_pawn;
    if ((pawns.white.passed_files & (1 << file)) && rank < RankOf(FindHighestSquare(b.w_pawn & file_squares[file])))
      score -= rook_behind_passed_pawn;
    if (rank == 1 && (RankOf(b.white_king) == 0 || (b.w_pawn & rank_squares[1]))) {
      score -= rook_on_seventh;
      if (RookAttacks(s, occupied) & rank_squares[1] & b.b_rook) score -= rook_connected_seventh;
    }
    if (block->black_attacking) {
      const Bitboard xray = RookAttacks(s, occupied & ~(b.b_rook | b.b_queen));
      score += AddTropism<false>(block, SliderDistance(s, xray, b.white_king), rook_king_tropism);
    }
  });
  return score;
}

int RateQueens(SmpBlock* block) {
  const BoardState& b = block->board_state;
  const Bitboard occupied = b.white_occupied | b.black_occupied;
  int score = 0;
  ForEachSquare(b.w_queen, [&](int s) {
    const int file = FileOf(s), enemy_file = FileOf(b.black_king);
    score += queen_square_table[s];
    // The queen needs a rook of her own that she sees along the seventh rank, with nothing in
    // between.
    if (RankOf(s) == 6 && ((b.b_pawn & rank_squares[6]) || RankOf(b.black_king) == 7) &&
        (RookAttacks(s, occupied) & rank_squares[6] & b.w_rook))
      score += queen_rook_on_seventh;
    if (b.white_pawns > 4 && kQueenOffside[file][enemy_file]) score -= queen_offside;
    // The queen uses her plain distance, without the x-ray test of the other sliders.
    score += AddTropism<true>(block, Distance(s, b.black_king), queen_king_tropism);
    // A queen also guards her own king, and this change to the sum does not depend on the
    // attacking flags.
    block->white_king_tropism -= kQueenKingDefence[Distance(s, b.white_king)];
  });
  ForEachSquare(b.b_queen, [&](int s) {
    const int file = FileOf(s), enemy_file = FileOf(b.white_king);
    score -= queen_square_table[s];
    if (RankOf(s) == 1 && ((b.w_pawn & rank_squares[1]) || RankOf(b.white_king) == 0) &&
        (RookAttacks(s, occupied) & rank_squares[1] & b.b_rook))
      score -= queen_rook_on_seventh;
    if (b.black_pawns > 4 && kQueenOffside[file][enemy_file]) score += queen_offside;
    score += AddTropism<false>(block, Distance(s, b.white_king), queen_king_tropism);
    block->black_king_tropism -= kQueenKingDefence[Distance(s, b.black_king)];
  });
  return score;
}

int RateCombinedTerms(SmpBlock* block) {
  const BoardState& b = block->board_state;
  const Bitboard occupied = b.white_occupied | b.black_occupied;
  int score = 0;
  if (!block->endgame_flag) {
    // One test skips the four below when no pawn stands on the mask; it must cover d2, e2, d7 and
    // e7, or a blocked pawn would go unseen.
    if (block->both_pawns & center_pawn_homes) {
      if (Has(b.w_pawn, D2) && Has(occupied, D3)) score -= development_blocked_center;
      if (Has(b.w_pawn, E2) && Has(occupied, E3)) score -= development_blocked_center;
      if (Has(b.b_pawn, D7) && Has(occupied, D6)) score += development_blocked_center;
      if (Has(b.b_pawn, E7) && Has(occupied, E6)) score += development_blocked_center;
    }
    if (Has(b.w_knight, B1) && Has(b.w_rook, A1)) score -= 12;
    if (Has(b.w_knight, G1) && Has(b.w_rook, H1)) score -= 12;
    if (Has(b.b_knight, B8) && Has(b.b_rook, A8)) score += 12;
    if (Has(b.b_knight, G8) && Has(b.b_rook, H8)) score += 12;
  }
  // This part sits outside the endgame test, so it counts in every phase; it asks for a pawn of
  // either colour on each wing.
  if ((block->both_pawns & king_side_files) && (block->both_pawns & queen_side_files)) {
    if (b.w_rook | b.w_bishop) score += bishop_over_knight;
    if (b.b_rook | b.b_bishop) score -= bishop_over_knight;
  }
  return score;
}

}  // namespace tolvex
