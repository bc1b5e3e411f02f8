#include "control/speech.h"

#include <cstdio>

#include "common/game_state.h"
#include "platform/shell.h"

namespace tolvex {

void SpeakWord(const char* word) {
  if (!speech_on) return;
  char line[96];
  std::snprintf(line, sizeof(line), ".\\Orato.exe %s", word);
  RunShellCommand(line);
}

}  // namespace tolvex
