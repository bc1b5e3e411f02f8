// Calls from the search and the tools up into the program frame, which defines them.
#pragma once

namespace tolvex {

struct SmpBlock;

// Thread 0 hands waiting input to the frame at a time check; ply is for the status display.
void ServiceInputWhileSearching(int ply);

// Begins a new game (the frame's game files routine).
void StartFreshGame();

// Runs one line through the command interpreter (test suites run their set-up lines so);
// returns the interpreter's result.
int RunCommandLine(SmpBlock* root, const char* line);

}  // namespace tolvex
