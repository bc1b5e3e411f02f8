// The speech program, run with one word or move text while speech is on.
#pragma once

namespace tolvex {

// The program the speech words go to, in the current directory.
inline constexpr const char* SPEECH_PROGRAM = "./Orato.exe";

// Runs the speech program with word as its one argument when speech is on; silent when the
// program is not there.
void SpeakWord(const char* word);

}  // namespace tolvex
