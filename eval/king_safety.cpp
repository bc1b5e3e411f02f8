#include "eval/king_safety.h"

#include <algorithm>

#include "board/lookup_tables.h"
#include "common/control_block.h"
#include "eval/eval_helpers.h"
#include "eval/eval_terms.h"

namespace tolvex {

using eval::Has;

namespace {

int EndgameKings(const SmpBlock* block) {
  const BoardState& b = block->board_state;
  const Bitboard pawns = block->both_pawns;
  const bool queen_side = pawns & queen_side_half, king_side = pawns & king_side_half;
  if (queen_side && king_side) return king_square_normal[b.white_king] - black_king_square_normal[b.black_king];
  if (king_side) return king_square_kside[b.white_king] - black_king_square_kside[b.black_king];
  if (queen_side) return king_square_qside[b.white_king] - black_king_square_qside[b.black_king];
  return 0;
}

// A rook shut in on the back rank by its own uncastled king.
bool RookTrapped(int king, Bitboard rooks, int back_rank, int queen_side_masks, int king_side_masks) {
  if (RankOf(king) != back_rank) return false;
  const int file = FileOf(king);
  if (file <= 2) return rooks & trapped_rook_masks[queen_side_masks][file];
  if (file >= 5) return rooks & trapped_rook_masks[king_side_masks][7 - file];
  return false;
}

// The shelter count a king on each file stands behind: queen side (a-c), d-file, e-file,
// king side (f-h), in the order of PawnSideInfo::shelter_defects.
constexpr int kWingOfFile[8] = {3, 3, 3, 2, 1, 0, 0, 0};

// Shelter defects of a king: while it may still castle, the best of the wings it may reach
// (and never below 3); otherwise the count of the wing it stands on.
int KingDefects(const PawnSideInfo& side, int castling, int king) {
  const std::uint8_t* counts = side.shelter_defects;
  if (castling > 0) {
    int defects = counts[1];
    if (castling & CASTLE_KING_SIDE) defects = std::min(defects, static_cast<int>(counts[0]));
    if (castling & CASTLE_QUEEN_SIDE) defects = std::min(defects, static_cast<int>(counts[3]));
    return std::max(defects, 3);
  }
  return counts[kWingOfFile[FileOf(king)]];
}

// The danger of one king from its defects D and the attackers' tropism T, both cut to 15.
int KingDanger(int& defects, std::int32_t& tropism, bool enemy_queen) {
  defects = std::min(defects, 15);
  tropism = std::clamp(tropism, 0, 15);
  return king_safety_table[defects][tropism] + defects * (enemy_queen ? 6 : 5);
}

// The trojan-horse sacrifice on the h-file, looked for only when the root asked for it.
bool TrojanThreat(Bitboard both_pawns, int side, int king, Bitboard enemy_rooks, Bitboard enemy_queens) {
  return control_block->trojan_check_on && control_block->root_side == side && FileOf(king) >= 4 &&
         !(both_pawns & file_squares[7]) && enemy_rooks && enemy_queens;
}

}  // namespace

int RateKings(SmpBlock* block, int ply) {
  if (block->endgame_flag) return EndgameKings(block);
  const BoardState& b = block->board_state;
  const PawnHashRecord& pawns = block->pawn_record;
  int score = 0;

  const int wk = b.white_king;
  if (RookTrapped(wk, b.w_rook, 0, 0, 1)) score -= rook_trapped;
  if (block->black_attacking) {
    if (TrojanThreat(block->both_pawns, 1, wk, b.b_rook, b.b_queen)) score -= king_safety_trojan_horse;
    int defects = KingDefects(pawns.white, block->ply_status[ply].white_castling, wk);
    std::int32_t tropism = block->white_king_tropism;
    if (RankOf(wk) <= 1 && (b.b_pawn & (king_reach[wk] | king_reach[wk + 8]))) tropism += 3;
    score -= KingDanger(defects, tropism, b.b_queen != 0);
    block->white_king_defects = defects;
    block->white_king_tropism = tropism;
  }

  const int bk = b.black_king;
  if (RookTrapped(bk, b.b_rook, 7, 2, 3)) score += rook_trapped;
  if (block->white_attacking) {
    if (TrojanThreat(block->both_pawns, 0, bk, b.w_rook, b.w_queen)) score += king_safety_trojan_horse;
    int defects = KingDefects(pawns.black, block->ply_status[ply].black_castling, bk);
    std::int32_t tropism = block->black_king_tropism;
    if (RankOf(bk) >= 6 && (b.w_pawn & (king_reach[bk] | king_reach[bk - 8]))) tropism += 3;
    score += KingDanger(defects, tropism, b.w_queen != 0);
    block->black_king_defects = defects;
    block->black_king_tropism = tropism;
  }
  return score;
}

namespace {

// The cost of castling rights lost since the root: root and now are the statuses of ply 1
// and of the current ply.
int CastlingLoss(int root, int now, bool enemy_queen) {
  if (root <= 0) return 0;
  if (now == root) return development_not_castled;
  const int factor = enemy_queen ? 3 : 1;
  if (now == 0) return factor * development_losing_castle;
  if (now > 0) return factor * development_losing_castle / 2;
  return 0;
}

}  // namespace

int RateWhiteDevelopment(SmpBlock* block, int ply) {
  const BoardState& b = block->board_state;
  int value = 0;
  if (!Has(b.w_pawn, E4) && Has(b.w_pawn, D4) && Has(b.w_pawn, C2) && Has(b.w_knight | b.w_bishop, C3))
    value = -development_thematic;
  return value - CastlingLoss(block->ply_status[1].white_castling, block->ply_status[ply].white_castling,
                              b.b_queen != 0);
}

int RateBlackDevelopment(SmpBlock* block, int ply) {
  const BoardState& b = block->board_state;
  int value = 0;
  if (!Has(b.b_pawn, E5) && Has(b.b_pawn, D5) && Has(b.b_pawn, C7) && Has(b.b_knight | b.b_bishop, C6))
    value = development_thematic;
  return value + CastlingLoss(block->ply_status[1].black_castling, block->ply_status[ply].black_castling,
                              b.w_queen != 0);
}

}  // namespace tolvex
