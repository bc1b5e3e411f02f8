/*
 * Scores passed pawns and pawn races in White's view, reading the pawn facts that must already
 * stand in block->pawn_record for the current pawns. RatePassedPawns sums separate terms for
 * passers of each colour, outside passers and split passers. RatePawnRaces first looks for a king
 * that escorts a pawn home, then compares the fastest unstoppable pawns of both sides. The black
 * and white routines mirror each other by rank, so a change to one needs the same change in the
 * other.
 */
#include "eval/passed_pawns.h"

#include <algorithm>
#include <cstdlib>

#include "board/lookup_tables.h"
#include "eval/eval_helpers.h"
#include "eval/eval_terms.h"

namespace tolvex {

using eval::Distance;
using eval::ForEachSquare;
using eval::Has;

namespace {

// For black the lowest pawn on a file is the most advanced one, for White the highest. Callers
// pass only files marked in the pawn record, so the masked set holds a pawn.
int LowestOnFile(Bitboard pawns, int file) { return FindLowestSquare(pawns & file_squares[file]); }
int HighestOnFile(Bitboard pawns, int file) { return FindHighestSquare(pawns & file_squares[file]); }

template <typename Visit>
void ForEachFile(std::uint8_t files, Visit visit) {
  while (files) {
    visit(__builtin_ctz(files));
    files &= static_cast<std::uint8_t>(files - 1);
  }
}

int RateBlackPassers(const SmpBlock* block) {
  const BoardState& b = block->board_state;
  const PawnSideInfo& black = block->pawn_record.black;
  int score = 0;
  ForEachFile(black.passed_files, [&](int file) {
    const int s = LowestOnFile(b.b_pawn, file);
    // Steps are counted from black's own back rank, so both colours index the same tables: a black
    // pawn on d3 has rank 2 and k = 5, like a white pawn on d6.
    const int k = 7 - RankOf(s);
    score -= passed_pawn[k];
    if (Has(b.white_occupied, s - 8)) score += blockading_passed_pawn[k];
    if (block->endgame_flag && std::abs(FileOf(b.black_king) - file) == 1 && RankOf(b.black_king) <= RankOf(s))
      score -= supported_passed_pawn[k];
  });
  ForEachFile(black.hidden_passed_files,
              [&](int file) { score -= hidden_passed_pawn[7 - RankOf(LowestOnFile(b.b_pawn, file))]; });
  // Only the lower file's bit of a pair is dropped, so the upper pawn can still pair with the file
  // above it; the loop ends when first_pair8 gives zero.
  for (std::uint8_t files = black.passed_files; first_pair8[files];) {
    const int file = first_pair8[files] - 1;
    const int d = LowestOnFile(b.b_pawn, file), e = LowestOnFile(b.b_pawn, file + 1);
    score -= connected_passed_pawn[7 - std::max(RankOf(d), RankOf(e))];
    files &= static_cast<std::uint8_t>(~(1 << file));
  }
  return score;
}

int RateWhitePassers(const SmpBlock* block) {
  const BoardState& b = block->board_state;
  const PawnSideInfo& white = block->pawn_record.white;
  int score = 0;
  ForEachFile(white.passed_files, [&](int file) {
    const int s = HighestOnFile(b.w_pawn, file);
    const int k = RankOf(s);
    score += passed_pawn[k];
    if (Has(b.black_occupied, s + 8)) score -= blockading_passed_pawn[k];
    if (block->endgame_flag && std::abs(FileOf(b.white_king) - file) == 1 && RankOf(b.white_king) >= RankOf(s))
      score += supported_passed_pawn[k];
  });
  ForEachFile(white.hidden_passed_files,
              [&](int file) { score += hidden_passed_pawn[RankOf(HighestOnFile(b.w_pawn, file))]; });
  for (std::uint8_t files = white.passed_files; first_pair8[files];) {
    const int file = first_pair8[files] - 1;
    const int d = HighestOnFile(b.w_pawn, file), e = HighestOnFile(b.w_pawn, file + 1);
    // The pawn that lags behind sets the value: pawns on ranks 3 and 5 score
    // connected_passed_pawn[3].
    score += connected_passed_pawn[std::min(RankOf(d), RankOf(e))];
    files &= static_cast<std::uint8_t>(~(1 << file));
  }
  return score;
}

int RateOutsidePassers(const SmpBlock* block) {
  const BoardState& b = block->board_state;
  const std::uint8_t flags = block->pawn_record.outside_flags, passers = block->pawn_record.passer_flags;
  if (flags == 0) return 0;
  const int o = outside_passed_pawn;
  // A lone king cannot leave a protected passer to catch an outside one.
  const bool white_outrun = (passers & 2) && b.white_pieces == 0;
  const bool black_outrun = (passers & 1) && b.black_pieces == 0;
  int e = 0;
  // The low four bits speak of passers, the high four of candidates, which earn half as much. Two
  // outside pawns skip the outrun test; a single one counts for nothing when its side has no
  // pieces and the enemy holds a supported passer.
  if (flags & 0x02) e = 2 * o;
  else if ((flags & 0x01) && !white_outrun) e = o;
  if (flags & 0x20) e += o;
  else if ((flags & 0x10) && !white_outrun) e += o / 2;
  if (flags & 0x08) e -= 2 * o;
  else if ((flags & 0x04) && !black_outrun) e -= o;
  if (flags & 0x80) e -= o;
  else if ((flags & 0x40) && !black_outrun) e -= o / 2;
  return e;
}

int RateSplitPassers(const SmpBlock* block) {
  const BoardState& b = block->board_state;
  int score = 0;
  // Split passers count only against a side without pieces, whose king must deal with both. A gap
  // of 1 adds nothing and a gap of 3 adds two bonuses.
  if (b.black_pieces == 0) {
    const int gap = inner_gap8[block->pawn_record.white.passed_files];
    if (gap > 0) score += (gap - 1) * split_passed_pawn_bonus;
  }
  if (b.white_pieces == 0) {
    const int gap = inner_gap8[block->pawn_record.black.passed_files];
    if (gap > 0) score -= (gap - 1) * split_passed_pawn_bonus;
  }
  return score;
}

// King and pawns against a bare king: 1 when the escorting king wins, else 0.
bool WhiteKingEscortWins(const BoardState& b, int wtm) {
  const int k = b.white_king, lone = b.black_king;
  bool wins = false;
  ForEachSquare(b.w_pawn, [&](int s) {
    if (wins || RankOf(k) <= RankOf(s)) return;
    const int file = FileOf(s);
    if (file == 0 || file == 7) {
      const int corner = file == 0 ? A8 : H8;
      // On a rook file the king must hold the b- or g-file and beat the lone king to the corner.
      // From b6 the count is max(7 - 5, 1) = 2, so a lone king on d8, three steps from a8, is
      // late, while one on c8 is in time.
      if (FileOf(k) == (file == 0 ? 1 : 6) && std::max(7 - RankOf(k), 1) < Distance(lone, corner)) wins = true;
      return;
    }
    // Elsewhere it is enough to be nearer to the pawn than the lone king and either two ranks
    // ahead of it or on the sixth rank; one rank ahead otherwise needs the opposition.
    if (Distance(k, s) < Distance(lone, s) && (RankOf(k) - RankOf(s) >= 2 || RankOf(k) == 5)) wins = true;
    else if (RankOf(k) == RankOf(s) + 1 && CheckKingOpposition(lone, wtm, k)) wins = true;
  });
  return wins;
}

bool BlackKingEscortWins(const BoardState& b, int wtm) {
  const int k = b.black_king, lone = b.white_king;
  bool wins = false;
  ForEachSquare(b.b_pawn, [&](int s) {
    if (wins || RankOf(k) >= RankOf(s)) return;
    const int file = FileOf(s);
    if (file == 0 || file == 7) {
      const int corner = file == 0 ? A1 : H1;
      if (FileOf(k) == (file == 0 ? 1 : 6) && std::max(RankOf(k), 1) < Distance(lone, corner)) wins = true;
      return;
    }
    if (Distance(k, s) < Distance(lone, s) && (RankOf(s) - RankOf(k) >= 2 || RankOf(k) == 2)) wins = true;
    else if (RankOf(k) == RankOf(s) - 1 && CheckKingOpposition(lone, 1 - wtm, k)) wins = true;
  });
  return wins;
}

// Unstoppable passers of one side: the fewest moves any needs (8 when none), the squares of
// the pawns that need that many, and where the first of them promotes.
struct Runners {
  int moves = 8;
  Bitboard pawns = 0;
  int promotion = 0;
};

void Consider(Runners& runners, int moves, int s, int promotion) {
  if (moves < runners.moves) {
    runners = {moves, SquareSet(s), promotion};
  } else if (moves == runners.moves) {
    runners.pawns |= SquareSet(s);
  }
}

Runners BlackRunners(const SmpBlock* block, int wtm) {
  const BoardState& b = block->board_state;
  Runners runners;
  // A white piece might catch the pawn, so the race is judged only against a king and pawns.
  if (b.white_pieces != 0) return runners;
  ForEachFile(block->pawn_record.black.passed_files, [&](int file) {
    const int s = LowestOnFile(b.b_pawn, file);
    const Bitboard square = wtm ? black_pawn_square_tempo[s] : black_pawn_square[s];
    if (Has(square, b.white_king)) return;
    int moves = RankOf(s);
    // The own king in the way costs one move to step aside. On a rook file the 100 stays above the
    // starting 8, so Consider never records that pawn.
    if (Has(ray_south[s], b.black_king)) moves = (file == 0 || file == 7) ? 100 : moves + 1;
    if (RankOf(s) == 6) --moves;
    Consider(runners, moves, s, file);
  });
  return runners;
}

Runners WhiteRunners(const SmpBlock* block, int wtm) {
  const BoardState& b = block->board_state;
  Runners runners;
  if (b.black_pieces != 0) return runners;
  ForEachFile(block->pawn_record.white.passed_files, [&](int file) {
    const int s = HighestOnFile(b.w_pawn, file);
    const Bitboard square = wtm ? white_pawn_square[s] : white_pawn_square_tempo[s];
    if (Has(square, b.black_king)) return;
    int moves = 7 - RankOf(s);
    if (Has(ray_north[s], b.white_king)) moves = (file == 0 || file == 7) ? 100 : moves + 1;
    if (RankOf(s) == 1) --moves;
    Consider(runners, moves, s, 56 + file);
  });
  return runners;
}

// After both promotions, the first queen checks the other king along an open line, or
// attacks the other promotion square while that king does not guard it.
bool FirstQueenWins(Bitboard occupied, int pawn, int promotion, int other_pawn, int other_promotion, int other_king) {
  // Both pawns have left their squares and both queens stand, so lines opened or closed by the
  // promotions count.
  const Bitboard after = (occupied & ~SquareSet(pawn) & ~SquareSet(other_pawn)) | SquareSet(promotion) |
                         SquareSet(other_promotion);
  if (!(squares_between[other_king][promotion] & after)) return true;
  return !(squares_between[promotion][other_promotion] & after) && !Has(king_reach[other_king], other_promotion);
}

}  // namespace

int CheckKingOpposition(int king_a, int flag, int king_b) {
  const int ranks = std::abs(RankOf(king_a) - RankOf(king_b));
  const int files = std::abs(FileOf(king_a) - FileOf(king_b));
  if (ranks <= 1 || flag != 0) return 1;
  return ranks % 2 == 0 && files % 2 == 0 ? 1 : 0;
}

int RatePassedPawns(SmpBlock* block) {
  int score = 0;
  if (block->pawn_record.black.passed_files) score += RateBlackPassers(block);
  if (block->pawn_record.white.passed_files) score += RateWhitePassers(block);
  score += RateOutsidePassers(block);
  if (block->board_state.white_pieces == 0 || block->board_state.black_pieces == 0) score += RateSplitPassers(block);
  return score;
}

int RatePawnRaces(SmpBlock* block, int wtm) {
  const BoardState& b = block->board_state;
  const int promote = pawn_can_promote;
  const bool no_pieces = b.white_pieces == 0 && b.black_pieces == 0;
  if (no_pieces && b.w_pawn && !b.b_pawn && WhiteKingEscortWins(b, wtm)) return promote;
  if (no_pieces && b.b_pawn && !b.w_pawn && BlackKingEscortWins(b, wtm)) return -promote;

  Runners black = BlackRunners(block, wtm);
  const Runners white = WhiteRunners(block, wtm);
  const int e = white.moves;
  if (black.moves == 8 && e == 8) return 0;
  // Faster promotions score higher: 3 moves give promote + 20, 5 give promote alone.
  if (black.moves == 8) return promote - 10 * e + 50;
  if (e == 8) return -(promote - 10 * black.moves + 50);
  int h = black.moves;
  // This puts both counts on one clock. With black to move and both sides needing 3, h becomes 2
  // and black queens first. From here h == e means White queens one ply ahead, and h == e - 1
  // means black does.
  if (!wtm) --h;
  if (e < h) return promote - 10 * e + 50;
  if (h < e - 1) return -(promote - 10 * h + 50);
  const Bitboard occupied = b.white_occupied | b.black_occupied;
  // The side that queens second must have just one fastest pawn, otherwise its reply is not known;
  // the first side may pick any of its fastest pawns.
  if (h == e && CountSetSquares(black.pawns) == 1) {
    const int other = FindLowestSquare(black.pawns);
    bool wins = false;
    ForEachSquare(white.pawns, [&](int g) {
      wins = wins || FirstQueenWins(occupied, g, 56 + FileOf(g), other, FileOf(other), b.black_king);
    });
    if (wins) return promote - 10 * e + 50;
  } else if (e == h + 1 && CountSetSquares(white.pawns) == 1) {
    const int other = FindLowestSquare(white.pawns);
    bool wins = false;
    ForEachSquare(black.pawns, [&](int g) {
      wins = wins || FirstQueenWins(occupied, g, FileOf(g), other, white.promotion, b.white_king);
    });
    // This equals -(promote - 10 * h + 50), the same scale as above: with h = 3 it is -promote -
    // 20.
    if (wins) return 2 * (5 * h - 25) - promote;
  }
  return 0;
}

}  // namespace tolvex
