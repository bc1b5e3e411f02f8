/*
 * Copies a fixed set of settings into saved_game_settings and back. Both directions walk the same
 * table, so a setting added there is remembered and restored alike. Remembering has to come first,
 * or a restore writes back whatever the copies held before.
 */
#include "control/saved_game_settings.h"

#include "book/book_settings.h"
#include "common/game_state.h"

namespace tolvex {

namespace {

// Pairs the address of a global with a pointer to the member that holds its copy.
struct SavedSetting {
  int* setting;
  int SavedGameSettings::*copy;
};

const SavedSetting saved_settings[] = {
    {&book_width, &SavedGameSettings::saved_book_width},
    {&kibitz_level, &SavedGameSettings::saved_kibitz_level},
    {&ics_channel, &SavedGameSettings::saved_ics_channel},
    {&resign_threshold, &SavedGameSettings::saved_resign_threshold},
    {&resign_streak_needed, &SavedGameSettings::saved_resign_streak_needed},
    {&draw_offer_count, &SavedGameSettings::saved_draw_offer_count},
    {&learning_flags, &SavedGameSettings::saved_learning_flags},
    {&draw_accept_enabled, &SavedGameSettings::saved_accept_draws},
};

}  // namespace

void RememberSavedGameSettings() {
  for (const SavedSetting& s : saved_settings) saved_game_settings.*s.copy = *s.setting;
}

void RestoreSavedGameSettings() {
  for (const SavedSetting& s : saved_settings) *s.setting = saved_game_settings.*s.copy;
}

}  // namespace tolvex
