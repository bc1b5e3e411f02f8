// The game history file, the log files and a new game.
#pragma once

#include <string>

namespace tolvex {

// Half-moves beyond this index are never recorded, so no move number can grow the file
// without bound.
constexpr int GAME_RECORD_LIMIT = 1 << 20;

// The index of the record of the half-move by side wtm at move number move_number.
constexpr long GameRecordIndex(int move_number, int wtm) { return 2L * move_number - wtm - 1; }

// The lowest number, from the one after the last handed out, for which neither
// "log.%03d" nor "game.%03d" exists in logpath; no existing file is ever reused.
int ChooseLogFileNumber();
// Creates the log and game history files of the lowest number from number on whose files
// can be created exclusively, names them and returns the number; -1 when the game history
// file cannot be created for another reason than being there.
int ClaimGameFilePair(int number);
// Closes the current pair and opens the next numbered log and game history files, the
// records kept in memory copied into the new one; a game history file that cannot be
// created ends the process with exit code 1.
void OpenNextGameFiles();
// Writes the 10-byte record "%9s\n" of half-move index, kept in memory and copied into the
// game history file; false when the index is out of range. A file that cannot be written
// is reported once and the game goes on from memory.
bool WriteGameRecord(long index, const char* text);
// Reads the word of record index into word (size bytes); false for a record that was
// never written.
bool ReadGameRecord(long index, char* word, int size);
// True when record index holds a move rather than a pass or nothing.
bool IsMoveRecord(long index);
// True when record index holds a pass.
bool IsPassRecord(long index);
// A set-up begins the game anew from its position: no record before it is read again. The
// file keeps what it holds until the new game's records replace it.
void StartGameRecordAfresh();
// The records of the game as they stand, and the same put back (into the file too) after a
// command that replayed other games.
std::string KeptGameRecords();
void PutBackGameRecords(const std::string& records);
void TogglePassRecord();
void StartFreshGame();
// The log and game history files grow with every line read and every move: read as
// commands or positions they would never end. True (after an error line) when name is one
// of them.
bool RefuseOwnGameFile(const char* name);

}  // namespace tolvex
