// Pings that arrive while the engine searches its own move are answered by the game loop
// once the move is out.
#pragma once

namespace tolvex {

// Answers every ping still waiting, in the order they arrived.
void AnswerWaitingPings();

}  // namespace tolvex
