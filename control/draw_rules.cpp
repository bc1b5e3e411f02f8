#include "control/draw_rules.h"

#include <algorithm>
#include <cstdlib>

#include "board/make_move.h"
#include "common/control_block.h"
#include "common/format.h"
#include "common/game_state.h"
#include "common/print.h"
#include "control/command_support.h"
#include "control/server_lines.h"
#include "control/speech.h"

namespace tolvex {

namespace {

constexpr int LOOK_AHEAD_PLY = 65;

enum Claim { REPETITION, FIFTY_MOVES, MATERIAL };

void Claim(Claim kind, bool after_own_move) {
  static constexpr const char* lines[2][3] = {
      {"%sI claim a draw by 3-fold repetition.%s\n", "%sI claim a draw by the 50 move rule.%s\n",
       "%sI claim a draw due to insufficient material.%s\n"},
      {"%sI claim a draw by 3-fold repetition after my move.%s\n",
       "%sI claim a draw by the 50 move rule after my move.%s\n",
       "%sI claim a draw due to insufficient material after my move.%s\n"},
  };
  static constexpr const char* results[3] = {"1/2-1/2 {Drawn by 3-fold repetition}\n",
                                             "1/2-1/2 {Drawn by 50-move rule}\n",
                                             "1/2-1/2 {Insufficient material}\n"};
  EmitMessage(SHOW_GENERAL, lines[after_own_move][kind], BeginHighlight(), EndHighlight());
  if (xboard_mode) EmitMessage(SHOW_ALWAYS, "%s", results[kind]);
}

void ClaimRepetitionOrFifty(SmpBlock* block, int ply, bool after_own_move, int* score) {
  const int found = DetectClaimableDraw(block, ply);
  if (found == 0) return;
  Claim(found == 1 ? REPETITION : FIFTY_MOVES, after_own_move);
  *score = control_block->draw_value[game_wtm];
}

// A bell in front of a protocol line would hide the line from the interface.
void RingAlarm() {
  if (alarm_char != 0 && !xboard_mode && !ics_mode) WriteDirect("%c", alarm_char);
}

void Resign() {
  // Result learning from the game comes with the book's learning code.
  if (xboard_mode) EmitMessage(SHOW_ALWAYS, "%stellics resign\n", ServerLinePrefix());
  RingAlarm();
  SpeakWord("Resign");
  const bool white = control_block->engine_plays_white != 0;
  EmitMessage(SHOW_ALWAYS, white ? "0-1 {White resigns}\n" : "1-0 {Black resigns}\n");
  CopyBounded(tag_result, sizeof(tag_result), white ? "0-1" : "1-0");
}

void OfferDraw() {
  engine_offered_draw = 1;
  if (ics_mode && !xboard_mode) {
    EmitMessage(SHOW_ALWAYS, "\n*draw\n");
  } else if (xboard_mode) {
    EmitMessage(SHOW_ALWAYS, "offer draw\n");
  } else {
    EmitMessage(SHOW_GENERAL, "\nI offer a draw.\n\n");
    RingAlarm();
    SpeakWord("Drawoffer");
  }
}

}  // namespace

int DetectClaimableDraw(SmpBlock* block, int ply) {
  if (block->ply_status[ply].fifty_move_count > 99) return 2;
  const int last = std::min(block->repetition_count, 255);
  int found = 0;
  for (int i = last; i >= 0; i -= 2) found += block->repetition_keys[i] == block->board_state.hash_key;
  return found == 3 ? 1 : 0;
}

int GradeDrawishMaterial(SmpBlock* block, int score) {
  const BoardState& board = block->board_state;
  if (board.white_pawns != 0 || board.black_pawns != 0) return 0;
  if (score != control_block->draw_value[game_wtm]) return 0;
  const int w = board.white_pieces;
  const int b = board.black_pieces;
  if (w < 5 && b < 5) return 2;
  if (w == 5 || w > 6 || b == 5 || b > 6) return 0;
  if (w == 6 && board.TotalWhiteBishops == 0 && board.material_evaluation > 0) return 2;
  if (b == 6 && board.TotalBlackBishops == 0 && board.material_evaluation < 0) return 2;
  return w == b ? 1 : 0;
}

int TestCandidateDraw(SmpBlock* block) {
  if (block->ply_status[2].fifty_move_count >= 100) return 1;
  for (int i = std::min(block->repetition_count, 256) - 1; i >= 0; i -= 2) {
    if (block->repetition_keys[i] == block->board_state.hash_key) return 1;
  }
  return 0;
}

void ClaimDrawsAfterOpponentMove(SmpBlock* root, int* score) {
  ClaimRepetitionOrFifty(root, 0, false, score);
  if (GradeDrawishMaterial(root, played_move_score) == 2) Claim(MATERIAL, false);
}

void ClaimDrawsAfterOwnMove(SmpBlock* root, MoveWord move, int* score) {
  // The repetition list has room: the game keeps far fewer keys than it holds.
  root->ply_status[LOOK_AHEAD_PLY] = root->ply_status[0];
  ApplyMove(move, root, LOOK_AHEAD_PLY, game_wtm);
  root->repetition_count += 1;
  root->repetition_keys[root->repetition_count] = root->board_state.hash_key;
  ClaimRepetitionOrFifty(root, LOOK_AHEAD_PLY + 1, true, score);
  if (GradeDrawishMaterial(root, played_move_score) == 2) Claim(MATERIAL, true);
  RetractMove(move, root, LOOK_AHEAD_PLY, game_wtm);
  root->repetition_count -= 1;
}

void AnswerDrawOffer(int score) {
  const ControlBlock& control = *control_block;
  opponent_offered_draw = 0;
  const int threshold = control.game_move_number >= 40 && draw_accept_enabled ? drawscore : -300;
  const bool short_of_time = control.time_increment == 0 && control.opponent_clock < 1000;
  if (score > threshold || short_of_time) {
    if (xboard_mode) {
      EmitMessage(SHOW_ALWAYS, "%stellics decline\n", ServerLinePrefix());
      EmitMessage(SHOW_GENERAL, "Decline\n");
    } else {
      EmitMessage(SHOW_ALWAYS, "Draw declined.\n");
    }
    return;
  }
  if (xboard_mode) {
    EmitMessage(SHOW_ALWAYS, "%stellics draw\n", ServerLinePrefix());
  } else {
    EmitMessage(SHOW_GENERAL, "Draw accepted.\n");
    RingAlarm();
    SpeakWord(" Drawaccept");
  }
  EmitMessage(SHOW_ALWAYS, "1/2-1/2 {Draw agreed}\n");
  CopyBounded(tag_result, sizeof(tag_result), "1/2-1/2");
}

int ConsiderResignOrDraw(SmpBlock* block, int score) {
  const ControlBlock& control = *control_block;
  enum { NONE, OFFER, RESIGN } decision = NONE;
  if (GradeDrawishMaterial(block, score) == 1) decision = OFFER;
  bool offered_by_streak = false;
  if (control.time_increment > 200 || control.opponent_clock >= 3000) {
    if (resign_threshold != 0) {
      const long long limit = -100LL * resign_threshold;
      const bool lost = score < -32753 || (score < limit && score > -32468);
      if (lost) {
        if (++resign_streak >= resign_streak_needed) decision = RESIGN;
      } else {
        resign_streak = 0;
      }
    }
    const int draw_score = control.draw_value[game_wtm];
    if (std::abs(std::abs(score) - std::abs(draw_score)) < 2 && control.moves_since_book > 3) {
      if (++draw_streak >= draw_offer_count) {
        draw_streak = 0;
        decision = OFFER;
        offered_by_streak = true;
      }
    } else {
      draw_streak = 0;
    }
  }
  int resigned = 0;
  if (decision == RESIGN && !offered_by_streak) {
    Resign();
    resigned = 1;
  }
  if (draw_offers_enabled && decision == OFFER) {
    OfferDraw();
  } else {
    engine_offered_draw = 0;
  }
  return resigned;
}

}  // namespace tolvex
