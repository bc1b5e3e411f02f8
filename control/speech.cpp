/*
 * Passes one word to the speech program, or does nothing while speech_on is zero.
 */
#include "control/speech.h"

#include "common/game_state.h"
#include "platform/program_run.h"

namespace tolvex {

void SpeakWord(const char* word) {
  if (!speech_on) return;
  RunProgramWithArgument(SPEECH_PROGRAM, word);
}

}  // namespace tolvex
