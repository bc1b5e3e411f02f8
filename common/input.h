// Line input, declared here so that lower rooms can read lines; defined by the frame.
#pragma once

namespace tolvex {

// Places the next whole line (no newline) in destination, emptied first. Returns 1 for a
// line, 0 when no whole line is available yet (polling only), -1 at the end of input.
int TakeInputLine(char* destination, int wait);
// 0 when no input is waiting, else nonzero.
int PollPendingInput();

}  // namespace tolvex
