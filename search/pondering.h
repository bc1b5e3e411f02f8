// Thinking on the opponent's time.
#pragma once

namespace tolvex {

// Ponders once on the predicted reply. 0 no pondering took place, 1 the opponent played the
// predicted move and the search went on as the engine's own, 2 the ponder search finished
// (its score in ponder_search_value), 3 input stopped it (the line is in command_line).
int ThinkOnOpponentTime();

// True while a ponder search runs on black's predicted move: the game's move number is then
// one more than the game has reached, as the position searched is.
bool PonderRaisedMoveNumber();

// True while the ponder search runs on as the engine's own after the opponent played the
// predicted move: the game position is then one ply past the game loop's, with the engine
// on move and the move number that of the position searched.
bool PredictedMoveMade();

}  // namespace tolvex
