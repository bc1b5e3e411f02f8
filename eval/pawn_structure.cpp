/*
 * Scores the pawns of both sides, gathers the facts that other terms reuse, and caches both by
 * pawn key. RatePawnFormation asks the table first; on a miss BuildPawnRecord runs the same
 * templated scoring for each colour, adds shelter and outside facts and stores the record. What a
 * record holds must follow from the pawns alone, because a later hit may come with other pieces on
 * the board. The outside flags are the exception: when the kings decide them, a hit works them out
 * again.
 */
#include "eval/pawn_structure.h"

#include <algorithm>

#include "board/lookup_tables.h"
#include "common/game_state.h"
#include "eval/eval_helpers.h"
#include "eval/eval_terms.h"
#include "eval/pawn_hash_table.h"

namespace tolvex {

using eval::Distance;
using eval::ForEachSquare;
using eval::Has;

namespace {

// The rules of one colour, written for white; black's mirror the ranks.
template <bool White>
struct PawnSide {
  static int Ahead(int s) { return White ? s + 8 : s - 8; }
  // Below the last rank the advance walk may still enter.
  static bool BeforeWalkEnd(int s) { return White ? s < 48 : s >= 16; }
  static Bitboard Forward(int s) { return White ? ray_north[s] : ray_south[s]; }
  static Bitboard PassedPath(int s) { return White ? passed_path_white[s] : passed_path_black[s]; }
  // Squares from which an own pawn defends s, and from which an enemy pawn attacks it.
  static Bitboard DefenderSquares(int s) { return White ? black_pawn_reach[s] : white_pawn_reach[s]; }
  // The colours of the tables are crossed: White defends d4 from c3 and e3, the squares a black
  // pawn on d4 would attack, and black attacks it from c5 and e5.
  static Bitboard AttackerSquares(int s) { return White ? white_pawn_reach[s] : black_pawn_reach[s]; }
  static Bitboard BesideAndBehind(int s) { return White ? beside_and_below[s] : beside_and_above[s]; }
  static const SquareValues& SquareTable() { return White ? pawn_square_table : black_pawn_square_table; }
};

template <bool White>
Bitboard AdvanceSquares(Bitboard own, Bitboard enemy) {
  using Side = PawnSide<White>;
  const Bitboard all = own | enemy;
  Bitboard advance = 0;
  ForEachSquare(own, [&](int s) {
    if (!Side::BeforeWalkEnd(s)) return;
    advance |= SquareSet(s);
    for (;;) {
      const int t = Side::Ahead(s);
      // The walk stops at pawns and ignores pieces, which the pawn key does not cover. A white
      // pawn goes no further than the sixth rank, as a seventh-rank square fails BeforeWalkEnd.
      if (Has(all, t) || !Side::BeforeWalkEnd(t)) break;
      if (CountSetSquares(Side::AttackerSquares(t) & enemy) > CountSetSquares(Side::DefenderSquares(t) & own)) break;
      s = t;
      advance |= SquareSet(s);
    }
  });
  return advance;
}

template <bool White>
bool FirstCandidateRule(int s, Bitboard own_advance, Bitboard enemy, Bitboard all) {
  using Side = PawnSide<White>;
  // Starting with 0 defenders against 1 attacker makes the rule fail for a pawn whose front square
  // is already taken.
  int t = s, defenders = 0, attackers = 1;
  for (;;) {
    if (Has(all, Side::Ahead(t))) break;
    // Defenders are counted over squares own pawns can walk to, attackers only where they stand.
    // With pawns on e4 and d4 against d6, the walk stops on e5 with one of each, which is enough
    // for the first half of the rule.
    defenders = CountSetSquares(Side::DefenderSquares(t) & own_advance);
    attackers = CountSetSquares(Side::AttackerSquares(t) & enemy);
    if (attackers > 0 || !Side::BeforeWalkEnd(Side::Ahead(t))) break;
    t = Side::Ahead(t);
  }
  return defenders >= attackers && !(Side::PassedPath(Side::Ahead(t)) & enemy);
}

bool SecondCandidateRule(int file, Bitboard own, Bitboard enemy) {
  // Stepping towards the centre keeps file + 3 * step on the board: file 4 looks as far as file 1,
  // file 3 as far as file 6.
  const int step = file >= 4 ? -1 : 1;
  const Bitboard near = file_squares[file + step], next = file_squares[file + 2 * step];
  // For the a-file this asks for own pawns on b and c, no enemy pawn on a, c or d, and at most two
  // on b.
  return (own & near) && (own & next) && !(enemy & (file_squares[file] | next | file_squares[file + 3 * step])) &&
         CountSetSquares(enemy & near) <= 2;
}

template <bool White>
bool HiddenPasser(int s, Bitboard own, Bitboard enemy) {
  using Side = PawnSide<White>;
  if (!(White ? s >= 40 : s < 24)) return false;
  const int front = Side::Ahead(s);
  // The blocker must be the last enemy pawn in the way. The helper can then step to a square the
  // blocker attacks, and if the blocker takes it, the file is open.
  if (!Has(enemy, front) || (Side::PassedPath(front) & enemy)) return false;
  const int file = FileOf(s);
  // A helper pawn one rank behind on a neighbouring file, with no enemy pawn ahead of it
  // and none on the file beyond it.
  const int right = White ? s - 7 : s + 9, beyond_right = White ? s - 6 : s + 10;
  const int left = White ? s - 9 : s + 7, beyond_left = White ? s - 10 : s + 6;
  // The file test must come first, since the offset wraps at the board's edge: from h6 (47) s - 7
  // is a6 (40).
  const bool right_support = file < 7 && Has(own, right) && !(Side::Forward(right) & enemy) &&
                             (file == 6 || !(Side::Forward(beyond_right) & enemy));
  const bool left_support = file > 0 && Has(own, left) && !(Side::Forward(left) & enemy) &&
                            (file == 1 || !(Side::Forward(beyond_left) & enemy));
  return right_support || left_support;
}

// Scores one colour's pawns (own view, positive good) and fills its facts.
template <bool White>
int RateSidePawns(PawnHashRecord& record, Bitboard own, Bitboard enemy) {
  using Side = PawnSide<White>;
  PawnSideInfo& info = White ? record.white : record.black;
  const Bitboard all = own | enemy;
  const Bitboard advance = AdvanceSquares<White>(own, enemy);
  int score = 0, rank_sum = 0, file_sum = 0;
  ForEachSquare(own, [&](int s) {
    const int file = FileOf(s);
    rank_sum += RankOf(s);
    file_sum += file;
    info.pawn_files |= static_cast<std::uint8_t>(1 << file);
    if (Side::DefenderSquares(s) & own) record.protected_pawn_balance += White ? 1 : -1;
    record.open_files &= static_cast<std::uint8_t>(~(1 << file));
    score += Side::SquareTable()[s];

    const bool isolated = !(adjacent_files[s] & own);
    bool weak = isolated;
    if (!isolated) {
      bool safe_step = false;
      // A pawn with neighbours escapes weakness in two ways: a square ahead in the advance set has
      // a defender and no more attackers than defenders, or an own pawn stands on or can walk to a
      // square that defends it.
      ForEachSquare(Side::Forward(s) & advance, [&](int t) {
        const int defenders = CountSetSquares(Side::DefenderSquares(t) & own);
        if (defenders >= 1 && defenders >= CountSetSquares(Side::AttackerSquares(t) & enemy)) safe_step = true;
      });
      weak = !safe_step && !(advance & Side::DefenderSquares(s));
      const int on_file = CountSetSquares(file_squares[file] & own);
      if (on_file > 1) score -= doubled_pawn[on_file];
      if (beside_squares[s] & own) score += pawn_duo;
    }
    if (weak) {
      record.weak_pawn_squares |= SquareSet(s);
      ++info.weak_count;
    }

    if (!(Side::PassedPath(s) & enemy)) {
      info.passed_files |= static_cast<std::uint8_t>(1 << file);
      if (Side::BesideAndBehind(s) & own) record.passer_flags |= White ? 1 : 2;
      return;
    }
    const std::uint8_t file_bit = static_cast<std::uint8_t>(1 << file);
    if (!(file_squares[file] & enemy) && !isolated && !(Side::AttackerSquares(s) & enemy) && Side::BeforeWalkEnd(s) &&
        FirstCandidateRule<White>(s, advance, enemy, all)) {
      info.candidate_files |= file_bit;
    } else if (!(info.candidate_files & file_bit) && SecondCandidateRule(file, own, enemy)) {
      info.candidate_files |= file_bit;
    }
    if (HiddenPasser<White>(s, own, enemy)) info.hidden_passed_files |= file_bit;
  });
  const int count = CountSetSquares(own);
  // An average square by whole-number division: pawns on a2 and c4 give rank 4 / 2 = 2 and file 2
  // / 2 = 1, so 17, which is b3. The test avoids dividing by zero.
  if (count) info.center_square = static_cast<std::uint8_t>(rank_sum / count * 8 + file_sum / count);
  score -= pawn_islands[pawn_island_count[info.pawn_files]];
  score -= pawn_weak[info.weak_count];
  return score;
}

// Shelter defects of a king of colour White on the three files of a wing.
template <bool White>
int ShelterDefects(int first_file, Bitboard own, Bitboard enemy) {
  int defects = 0;
  for (int x = first_file; x < first_file + 3; ++x) {
    const Bitboard own_file = own & file_squares[x], enemy_file = enemy & file_squares[x];
    if (!own_file && !enemy_file) {
      defects += king_safe_open_file[x];
      continue;
    }
    if (enemy_file) {
      if (White) {
        const int r = RankOf(FindLowestSquare(enemy_file));
        // An enemy pawn counts by how far it has come: r = 4 adds 1, r = 2 adds 3, and the mask
        // keeps the step within 0 to 3.
        if (r <= 5) defects += (5 - r) & 3;
      } else {
        const int r = RankOf(FindHighestSquare(enemy_file));
        if (r >= 2) defects += (r - 2) & 3;
      }
    } else {
      defects += king_safe_half_open_file[x] / 2;
    }
    if (own_file) {
      const Bitboard home = rank_squares[White ? 1 : 6], next = rank_squares[White ? 2 : 5];
      defects += (own_file & home) ? 0 : (own_file & next) ? 1 : 2;
    } else {
      defects += king_safe_half_open_file[x];
    }
  }
  return std::min(defects, 15);
}

template <bool White>
void FillShelterDefects(PawnSideInfo& info, Bitboard own, Bitboard enemy) {
  // The wings cover files f-h, d-f, c-e and a-c in this order, which gives the index of
  // shelter_defects its meaning.
  constexpr int wing_first_file[4] = {5, 3, 2, 0};
  for (int wing = 0; wing < 4; ++wing)
    info.shelter_defects[wing] = static_cast<std::uint8_t>(ShelterDefects<White>(wing_first_file[wing], own, enemy));
}

struct OutsideBits {
  std::uint8_t white_one, white_two, black_one, black_two;
};

// How many of one side's passers (or candidates) are outside ones, counted by table.
struct OutsideCounts {
  int white, black;
};

OutsideCounts CountOutside(std::uint8_t white_files, std::uint8_t black_files, const std::uint8_t (*counts)[256],
                           const PawnHashRecord& record) {
  if ((white_files | black_files) == 0) return {0, 0};  // the common case, without the table lookups
  return {counts[white_files][record.black.pawn_files], counts[black_files][record.white.pawn_files]};
}

// Outside passers (or candidates): who has them, and a race when both sides do.
std::uint8_t OutsideFlags(std::uint8_t white_files, std::uint8_t black_files, const std::uint8_t (*counts)[256],
                          const PawnHashRecord& record, const BoardState& b, OutsideBits bits) {
  const auto [w1, b1] = CountOutside(white_files, black_files, counts, record);
  if (w1 > 0 && b1 == 0) return w1 > 1 ? bits.white_two : bits.white_one;
  if (b1 > 0 && w1 == 0) return b1 > 1 ? bits.black_two : bits.black_one;
  if (w1 == 0) return 0;
  // Both sides have outside pawns, so the kings decide. Each king is measured to the farther of
  // two promotion squares, less one if game_wtm gives its side the move, and a side wins only by a
  // margin above 2: dw = 2 and db = 5 favours black.
  const int dw = std::max(Distance(b.black_king, eval::Square(highest_bit8[white_files], 7)),
                          Distance(b.black_king, eval::Square(lowest_bit8[white_files], 7))) -
                 (game_wtm == 0 ? 1 : 0);
  const int db = std::max(Distance(b.white_king, eval::Square(highest_bit8[black_files], 0)),
                          Distance(b.white_king, eval::Square(lowest_bit8[black_files], 0))) -
                 (game_wtm ? 1 : 0);
  if (db > dw + 2) return bits.black_one;
  if (dw > db + 2) return bits.white_one;
  return 0;
}

bool BothOutside(std::uint8_t white_files, std::uint8_t black_files, const std::uint8_t (*counts)[256],
                 const PawnHashRecord& record) {
  const auto [w1, b1] = CountOutside(white_files, black_files, counts, record);
  return w1 > 0 && b1 > 0;
}

bool KingsDecideOutside(const PawnHashRecord& record) {
  // This looks at pawn files only, so the answer holds for the pawn key. It must use the same
  // tables as ComputeOutsideFlags, or a hit would keep flags made for other kings.
  return BothOutside(record.white.passed_files, record.black.passed_files, files_outside, record) ||
         BothOutside(record.white.candidate_files, record.black.candidate_files, files_adjoining, record);
}

void ComputeOutsideFlags(PawnHashRecord& record, const BoardState& b) {
  // The plain assignment clears flags left from earlier kings; the candidates' bits are then
  // added, so the order matters.
  record.outside_flags = OutsideFlags(record.white.passed_files, record.black.passed_files, files_outside, record, b,
                                      {0x01, 0x02, 0x04, 0x08});
  record.outside_flags |= OutsideFlags(record.white.candidate_files, record.black.candidate_files, files_adjoining,
                                       record, b, {0x10, 0x20, 0x40, 0x80});
}

// Scores the pawns anew into the block's record and stores it. Kept out of line: the hits
// that make up most calls then pay for a small frame only.
[[gnu::noinline]] int BuildPawnRecord(SmpBlock* block) {
  const BoardState& b = block->board_state;
  PawnHashRecord& record = block->pawn_record;
  record = PawnHashRecord{};
  record.pawn_key = b.pawn_hash_key;
  // Both starting values must be set before scoring, which clears bits from open_files and moves
  // the balance up or down from 64.
  record.open_files = 0xFF;
  record.protected_pawn_balance = 64;
  record.term_generation = pawn_term_generation;
  // Either call may run first: each fills its own side and changes shared fields only by adding or
  // by setting and clearing bits.
  int score = RateSidePawns<true>(record, b.w_pawn, b.b_pawn) - RateSidePawns<false>(record, b.b_pawn, b.w_pawn);
  FillShelterDefects<true>(record.white, b.w_pawn, b.b_pawn);
  FillShelterDefects<false>(record.black, b.b_pawn, b.w_pawn);
  record.kings_decide_outside = KingsDecideOutside(record) ? 1 : 0;
  ComputeOutsideFlags(record, b);
  record.pawn_score = score;
  StorePawnHash(record);
  return score;
}

}  // namespace

void SettleKingRaces(SmpBlock* block) { ComputeOutsideFlags(block->pawn_record, block->board_state); }

int RatePawnFormation(SmpBlock* block) {
  // The probe may fail after it has copied a record with old terms into the block; BuildPawnRecord
  // starts from an empty one, so nothing of it remains.
  if (!ProbePawnHash(block->board_state.pawn_hash_key, &block->pawn_record)) return BuildPawnRecord(block);
  SettleOutsideRaces(block);
  return block->pawn_record.pawn_score;
}

}  // namespace tolvex
