// The settings every new game restores, copied once after start-up.
#pragma once

namespace tolvex {

// Each saved_ copy takes the value of its setting.
void RememberSavedGameSettings();
// Each setting takes back the value of its saved_ copy.
void RestoreSavedGameSettings();

}  // namespace tolvex
