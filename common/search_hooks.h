// Calls from the search and the tools up into the program frame, which defines them.
#pragma once

#include "common/types.h"

namespace tolvex {

struct SmpBlock;

// Thread 0 hands waiting input to the frame at a time check; ply is for the status display.
void ServiceInputWhileSearching(int ply);

// Begins a new game (the frame's game files routine).
void StartFreshGame();

// Ponders on the opponent's time and returns the ponder result the game loop acts on
// (0 when no pondering took place).
int ThinkOnOpponentTime();

// 1 when the position after a candidate move made at ply 1 repeats an earlier one or ends
// the fifty moves (the game's draw rules decide; the book asks before it plays a move).
int TestCandidateDraw(const SmpBlock* block);

// Runs one line through the command interpreter (test suites run their set-up lines so);
// returns the interpreter's result.
int RunCommandLine(SmpBlock* root, const char* line);

// Plays move for side wtm into the game position of block (annotation replays games so).
void CommitGameMove(SmpBlock* block, int wtm, MoveWord move);

// Writes text as the game history record of side wtm's move at move_number.
void RecordGameMove(int move_number, int wtm, const char* text);

}  // namespace tolvex
