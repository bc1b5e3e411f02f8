// Draw claims, draw offers and resignation.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

// 2 by the fifty-move rule at ply, 1 when the current position stands exactly three times
// in the repetition list (same side to move), else 0.
int DetectClaimableDraw(SmpBlock* block, int ply);
// 2 when neither side can win (a claim), 1 when the pawnless material is level and drawish
// (an offer), 0 otherwise; only when score is the draw score.
int GradeDrawishMaterial(SmpBlock* block, int score);
// 1 when a candidate move made at ply 1 repeats an earlier game position or reaches the
// fifty-move limit.
int TestCandidateDraw(SmpBlock* block);

// Claims after the opponent's move (already played at ply 0); a repetition or fifty-move
// claim sets *score to the draw score.
void ClaimDrawsAfterOpponentMove(SmpBlock* root, int* score);
// Looks one move ahead at the engine's move and claims what it will reach.
void ClaimDrawsAfterOwnMove(SmpBlock* root, MoveWord move, int* score);
// Answers the opponent's pending draw offer after the engine's search.
void AnswerDrawOffer(int score);
// Resigns or offers a draw by the streak rules; 1 when the engine resigned (its move is
// then not sent).
int ConsiderResignOrDraw(SmpBlock* block, int score);

}  // namespace tolvex
