// Analyze mode.
#pragma once

namespace tolvex {

// Analyses the game position without end, taking moves, "back", commands and "exit";
// returns when analyze mode is left, keeping the position reached.
void RunAnalysisSession();

}  // namespace tolvex
