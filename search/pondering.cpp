#include "search/pondering.h"

#include <cstring>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/move_generation.h"
#include "board/move_text.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "common/input.h"
#include "common/print.h"
#include "search/iterative_deepening.h"
#include "search/time_control.h"
#include "search/transposition_table.h"

namespace tolvex {

namespace {

// Minimum budget (centiseconds) worth a short search for a move to ponder on.
constexpr int PUZZLE_MINIMUM_TIME = 20;

bool move_number_raised = false;
bool ponder_search_running = false;

// Drops a predicted move the game position cannot play; the source number says where it
// came from.
bool KeepIfPlayable(SmpBlock* root, int wtm, int source) {
  if (TestMovePseudoLegal(root, wtm, ponder_move, 1)) return true;
  const MoveWord move = ponder_move;
  ponder_move = 0;
  EmitMessage(SHOW_ALWAYS, "ERROR.  ponder_move is illegal (%d).\n", source);
  EmitMessage(SHOW_ALWAYS, "ERROR.  PV pathl=%d\n", previous_pv.pathl);
  EmitMessage(SHOW_ALWAYS, "ERROR.  move=%d  %x\n", static_cast<int>(move), static_cast<unsigned>(move));
  return false;
}

bool TakeTableMove(SmpBlock* root, int wtm) {
  int alpha = -999999;
  int threat = 0;
  root->hash_table_move[0] = 0;
  ProbeTranspositionTable(root, wtm, 0, 0, alpha, 999999, threat);
  if (root->hash_table_move[0] == 0) return false;
  ponder_move = root->hash_table_move[0];
  return KeepIfPlayable(root, wtm, 2);
}

void ClearKillers(SmpBlock* root) {
  for (KillerPair& pair : root->killer_moves) pair = {0, 0};
}

// A short search for the side to move; its first move is the one to ponder on.
bool PuzzleOverMove(ControlBlock* cb, SmpBlock* root, int wtm) {
  BudgetMoveTime(SEARCH_FOR_PONDER_MOVE);
  if (cb->target_time < PUZZLE_MINIMUM_TIME) return false;
  cb->puzzle_search.store(1);
  root->ply_status[1] = root->ply_status[0];
  EmitMessage(SHOW_GENERAL, "              puzzling over a move to ponder.\n");
  previous_pv.pathl = 0;
  previous_pv.path_depth = 0;
  ClearKillers(root);
  DriveIterativeDeepening(wtm, SEARCH_FOR_PONDER_MOVE, 0);
  ClearKillers(root);
  cb->puzzle_search.store(0);
  const PvLine& line = root->pv_lines[0];
  if (line.pathl == 0 || line.path_moves[1] == 0) return false;
  ponder_move = line.path_moves[1];
  for (int i = 1; i < line.pathl && i < MAX_SEARCH_PLY; ++i) previous_pv.path_moves[i] = line.path_moves[i + 1];
  previous_pv.pathl = static_cast<std::uint8_t>(line.pathl - 1);
  previous_pv.path_depth = 0;
  return KeepIfPlayable(root, wtm, 3);
}

// The opponent's legal moves in the game position, for reading its move during the search.
void PrepareLegalReplies(SmpBlock* root, int wtm) {
  MoveWord* end = ListAllMoves(root, 0, wtm, legal_reply_moves);
  legal_reply_count = static_cast<int>(end - legal_reply_moves);
  for (int i = 0; i < legal_reply_count; ++i) {
    ApplyMove(root, legal_reply_moves[i], 0, wtm);
    const bool exposed = SideInCheck(root, wtm) != 0;
    RetractMove(root, legal_reply_moves[i], 0, wtm);
    if (exposed) legal_reply_moves[i] = 0;
  }
}

}  // namespace

bool PonderRaisedMoveNumber() { return move_number_raised; }

bool PredictedMoveMade() { return ponder_search_running && control_block->own_move_search.load() != 0; }

int ThinkOnOpponentTime() {
  ControlBlock* cb = control_block;
  SmpBlock* root = cb->block_table[0];
  if (!ponder_enabled || force_mode || game_finished) return 0;
  if (PollPendingInput()) return 0;
  const int wtm = game_wtm;
  const int move_number = cb->game_move_number;
  std::strcpy(hint_text, "none");
  // The prediction is checked, and searched, from the game position: an earlier ponder
  // search left ply 1 as it stood after its predicted move (a castling without its rights).
  root->ply_status[1] = root->ply_status[0];
  if (ponder_move != 0) KeepIfPlayable(root, wtm, 1);
  if (ponder_move == 0 && !TakeTableMove(root, wtm) && !PuzzleOverMove(cb, root, wtm)) return 0;

  const char* text = RenderMoveText(root, ponder_move, 0, wtm);
  EmitMessage(SHOW_GENERAL, wtm ? "White(%d): %s [pondering]\n" : "Black(%d): %s [pondering]\n", move_number, text);
  std::snprintf(hint_text, sizeof(hint_text), "%s", text);
  if (post_thinking) WriteDirect("Hint: %s\n", hint_text);

  PrepareLegalReplies(root, wtm);
  ApplyMove(root, ponder_move, 0, wtm);
  const MoveWord prior = prior_opponent_move;
  prior_opponent_move = ponder_move;
  root->repetition_count += 1;
  root->repetition_keys[root->repetition_count] = root->board_state.hash_key;
  if (kibitz_level) std::strcpy(cb->pv_text, "n/a");
  cb->own_move_search.store(0);
  cb->ponder_search.store(1);
  move_number_raised = !wtm;
  if (move_number_raised) cb->game_move_number += 1;

  ponder_search_running = true;
  ponder_search_value = DriveIterativeDeepening(!wtm, SEARCH_FOR_MOVE, 0);
  ponder_search_running = false;
  // The predicted move turned the search into the engine's own; a line that stopped it
  // afterwards (ponder_input_code 2) is run by the game loop once that move is recorded.
  const bool predicted = cb->own_move_search.load() != 0;

  // Only the search's own step is undone: a move number set meanwhile ("mn") stands.
  if (move_number_raised) cb->game_move_number -= 1;
  move_number_raised = false;
  cb->ponder_search.store(0);
  cb->own_move_search.store(0);
  root->repetition_count -= 1;
  prior_opponent_move = prior;
  RetractMove(root, ponder_move, 0, wtm);
  if (ponder_input_code == 1 || predicted) return 1;
  if (ponder_input_code == 2) return 3;
  return 2;
}

}  // namespace tolvex
