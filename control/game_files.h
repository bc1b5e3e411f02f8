// The game history file, the log files and a new game.
#pragma once

namespace tolvex {

int ChooseLogFileNumber();
void TogglePassRecord();
void StartFreshGame();

}  // namespace tolvex
