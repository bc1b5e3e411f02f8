// Draw claims, answers to draw offers, resignation and the program's own draw offers.
#pragma once

#include <array>

#include "common/search_hooks.h"
#include "common/smp_block.h"

namespace tolvex {

// 2 for the fifty-move rule at ply, 1 when the current position stands exactly three times
// among the game positions with the same side to move, else 0.
int DetectClaimableDraw(const SmpBlock* block, int ply);
// 2 when neither side can mate, 1 when equal pawnless material makes a draw likely, else 0;
// only when score is the draw score.
int GradeDrawishMaterial(const SmpBlock* block, int score);

// Claims after the opponent's move (already played at ply 0); a repetition or fifty-move
// claim sets score to the draw score. True when a claim was made.
bool ClaimDrawAfterOpponentMove(SmpBlock* block, int& score);
// The xboard result lines of the claims the program's move makes: they claim a draw in the
// position after the move, so they go out only once the move has been sent.
struct ClaimResults {
  std::array<const char*, 2> lines{};
  int count = 0;
};
// Claims that the program's move would make, looked at on scratch plies 65 and 66.
ClaimResults ClaimDrawAfterOwnMove(SmpBlock* block, MoveWord move, int& score);
// Answers the opponent's pending offer; the flag is cleared.
void AnswerDrawOffer(int score);
// Decides on resignation and draw offers after a search; true when the program resigned.
bool ConsiderResignOrDraw(SmpBlock* block, int score);

}  // namespace tolvex
