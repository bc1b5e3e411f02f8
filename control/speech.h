// The speech program, run with one word or move text while speech is on.
#pragma once

namespace tolvex {

void SpeakWord(const char* word);

}  // namespace tolvex
