// The line of best play from the game position: every legal move probed at every ply.
#include "tablebase/tablebase_best_line.h"

#include <vector>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/move_generation.h"
#include "board/move_text.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "common/print.h"
#include "tablebase/tablebase_probe.h"

namespace tolvex {

namespace {

// PrintTablebaseBestLine plays the line out on the tree's own board, collects its text and prints
// it wrapped. For each ply ChooseBestMove makes, probes and retracts the legal moves, and the
// chosen one is then made for good. Moves are made at ply 1 throughout, with the status of ply 2
// copied down, so a long line needs no deeper ply slots. The records in made allow the whole line
// to be taken back before printing.
constexpr std::size_t WRAP_LONGER_THAN = 72;
constexpr std::size_t WRAP_FIRST_COLUMN = 64;
constexpr std::size_t WRAP_LAST_COLUMN = 79;
constexpr int KINGS_ONLY = 2;

// legal also counts moves whose probe failed, while unique compares scored moves only. With scored
// false, move has no meaning.
struct ChosenMove {
  MoveWord move = 0;
  int legal = 0;
  bool scored = false;
  bool unique = false;
};

struct MadeMove {
  MoveWord move;
  int wtm;
  std::uint64_t key_before;  // the unmake restores the keys from these
  std::uint64_t pawn_key_before;
  PlyStatus status;
};

bool KingInCheck(const SmpBlock* tree, int wtm) {
  const int king = wtm ? tree->board_state.white_king : tree->board_state.black_king;
  return TestSquareUnderAttack(tree, king, !wtm) != 0;
}

// The best-scored legal move of the side at ply 1 by probing every reply position.
ChosenMove ChooseBestMove(SmpBlock* tree, int wtm) {
  MoveWord moves[MAX_MOVES_PER_POSITION];
  MoveWord* const end = ListAllMoves(tree, 1, wtm, moves);
  ChosenMove best;
  int best_score = 0;
  for (MoveWord* m = moves; m < end; ++m) {
    ApplyMove(tree, *m, 1, wtm);
    if (KingInCheck(tree, wtm)) {
      RetractMove(tree, *m, 1, wtm);
      continue;
    }
    ++best.legal;
    int score = 0;
    bool found = true;
    if (tree->board_state.TotalPieces == KINGS_ONLY) {
      // draw_value is indexed by the mover and needs no negation; a probed score is the opponent's
      // and does.
      score = control_block->draw_value[wtm];
    } else {
      found = LookUpTablebaseScore(tree, 2, !wtm, score) != 0;
      score = -score;
    }
    // The first scored move is taken whatever its score, or the initial 0 would hide moves that
    // all lose. Scores 5, 5, 7 clear unique at the second and set it again at the third.
    if (found && (!best.scored || score > best_score)) {
      best.move = *m;
      best_score = score;
      best.scored = true;
      best.unique = true;
    } else if (found && score == best_score) {
      best.unique = false;
    }
    RetractMove(tree, *m, 1, wtm);
  }
  return best;
}

// The newest key against those of the same side to move, two, four, ... plies before.
bool RepeatsEarlierPosition(const std::vector<std::uint64_t>& keys) {
  const std::size_t last = keys.size() - 1;
  for (std::size_t back = 2; back <= last; back += 2) {
    if (keys[last - back] == keys[last]) return true;
  }
  return false;
}

}  // namespace

std::string WrapBestLine(const std::string& text) {
  std::string lines;
  std::string rest = text;
  while (rest.size() > WRAP_LONGER_THAN) {
    std::size_t cut = rest.find(' ', WRAP_FIRST_COLUMN);
    const bool blank = cut != std::string::npos && cut <= WRAP_LAST_COLUMN;
    if (!blank) cut = WRAP_LAST_COLUMN + 1;
    lines += rest.substr(0, cut) + "\n";
    // A blank at position 70 is dropped and the next line starts at 71; a cut at 80 drops no
    // character.
    rest.erase(0, blank ? cut + 1 : cut);
  }
  return lines + rest + "\n";
}

void PrintTablebaseBestLine(SmpBlock* tree) {
  if (!egtb_enabled) return;
  tree->ply_status[1] = tree->ply_status[0];
  if (tree->ply_status[1].white_castling != 0 || tree->ply_status[1].black_castling != 0) return;
  int root_score = 0;
  // Only the success of this probe matters here; the score is not used.
  if (!LookUpTablebaseScore(tree, 1, game_wtm, root_score)) return;
  const bool numbers = (control_block->display_mask & SHOW_MOVENUM) != 0;
  int move_number = control_block->game_move_number;
  std::string text;
  if (numbers) text = std::to_string(move_number) + "." + (game_wtm ? "" : " ...");
  std::vector<MadeMove> made;
  std::vector<std::uint64_t> keys;
  int wtm = game_wtm;
  for (int ply = 1; ply <= BEST_LINE_MAX_PLIES; ++ply) {
    keys.push_back(tree->board_state.hash_key);
    const ChosenMove best = ChooseBestMove(tree, wtm);
    if (!best.scored) break;
    if (numbers && ply > 1 && wtm) text.append(" ").append(std::to_string(move_number)).append(".");
    // The text is rendered, and the keys and status are saved below, while the board still shows
    // the position before the move.
    text += std::string(" ") + RenderMoveText(tree, best.move, 1, wtm);
    if (text.find('#') == std::string::npos && best.legal > 1 && best.unique) text += "!";
    made.push_back({best.move, wtm, tree->board_state.hash_key, tree->board_state.pawn_hash_key, tree->ply_status[1]});
    ApplyMove(tree, best.move, 1, wtm);
    tree->ply_status[1] = tree->ply_status[2];
    if (!wtm) ++move_number;
    wtm = !wtm;
    // The newest key belongs to the position before this move, so a repetition ends the line one
    // move after it arises.
    if (RepeatsEarlierPosition(keys) || text.find('#') != std::string::npos) break;
  }
  for (auto m = made.rbegin(); m != made.rend(); ++m) {
    tree->ply_status[1] = m->status;
    // Later moves reused the slots of ply 1, so the saved values go back in before each
    // retraction, newest move first.
    tree->hash_key_before[1] = m->key_before;
    tree->pawn_hash_key_before[1] = m->pawn_key_before;
    RetractMove(tree, m->move, 1, m->wtm);
  }
  if (made.empty()) return;
  WriteDirect("%s", WrapBestLine(text).c_str());
}

}  // namespace tolvex
