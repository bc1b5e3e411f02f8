// Small helpers shared by the command handlers.
#pragma once

#include <cstddef>

#include "common/smp_block.h"
#include "common/words.h"

namespace tolvex {

// Copies text into a buffer of size bytes, cut to fit and always terminated.
void CopyBounded(char* destination, std::size_t size, const char* text);

// Answers command_line as not legal now: the protocol's error line in xboard mode, the
// general message at the console.
void RefuseCommandLine();

// Forgets the predicted reply and the remembered principal variation.
void ClearPonderState();

// After a pass: an en passant square the new side to move cannot use (it was made for the
// other side) is dropped, and the position key with it.
void DropForeignEnPassant(SmpBlock* root);

// "mn": the game's move number becomes the word's value and says so, when it is from 1 to
// the bound that keeps the game history file small; false, changing nothing, otherwise.
bool SetGameMoveNumber(const char* word);

// Moves left to the next time control from the current move number, as after a take-back.
void RecountMovesToControl();

// A size whose suffix is neither K nor M would be taken as bytes: it is refused by name
// (the error printed).
bool SizeWordUsable(const char* word);

}  // namespace tolvex
