// The built-in benchmark: six positions searched to fixed depths with cold tables.
#pragma once

namespace tolvex {

// Prints the total nodes, the raw speed and the elapsed time, restores the settings it
// changed and starts a new game.
void RunBenchPositions();

}  // namespace tolvex
