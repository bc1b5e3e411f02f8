// The command interpreter: one line in command_line, one of five results out.
#pragma once

#include "common/smp_block.h"
#include "common/words.h"

namespace tolvex {

constexpr int CMD_NOT_COMMAND = 0;
constexpr int CMD_DONE = 1;
constexpr int CMD_REFUSED = 2;
constexpr int CMD_STOP_SEARCH = 3;
constexpr int CMD_START_SEARCH = -1;

int InterpretCommand(SmpBlock* root);
int TallySlashCharacters(const char* text);
// Where the interpreter splits line into words: at '/' too, unless the line holds a FEN's
// seven and more.
const char* CommandLineDelimiters(const char* line);
int TestKeywordAbbreviation(const char* keyword, const char* typed);

// Puts line into command_line (cut at its bound, a trailing newline dropped) and runs it
// through the interpreter; the result of the inner command is returned for callers that
// want it. command_words is overwritten: copy what is still needed first.
int RunCommandLine(SmpBlock* root, const char* line);

// The keyword that word 0 (with word 1 for the "create" line) selects: the keyword text,
// "create" for a book-creation line, "FEN" for a line that begins with a FEN placement,
// nullptr for no command.
const char* MatchCommandKeyword(const char* word0, const char* word1);
// The keyword of the command that line is, split into words as the interpreter splits it;
// nullptr for no command or no words.
const char* KeywordOfLine(const char* line, WordBuffers& words);

// The keyword of row index of the table, in its order; nullptr past the last row.
const char* CommandKeywordAt(int index);

// How many InterpretCommand calls are active right now (0 between lines).
int InterpreterDepth();

// A search for the engine's move or on the opponent's time is running.
int SearchIsRunning();

}  // namespace tolvex
