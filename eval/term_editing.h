// Listing, changing and saving the evaluation terms, and the term lines of personality files.
#pragma once

#include <cstdio>

namespace tolvex {

// The whole "evaluation" command: words[0] is "evaluation"; "list" (two words) lists,
// "save" with a name (three words) saves, anything else changes the row words[1].
void RunEvaluationCommand(int word_count, char** words);

// Changes row words[1] to the values words[2...]. Refuses an undefined row or a wrong number
// of values with the term table untouched; echoes the change unless loading_personality is
// set; then rebuilds the derived tables. Returns 1 when the term changed, else 0.
int ChangeEvalTerm(int word_count, char** words);

// Every used row with its values, straight to standard output, a blank line last.
void ListEvalTerms();

// Writes "<name>.prs": one "evaluation" line per term, "exit" last. Returns 1 when written.
int SaveEvalTermFile(const char* name);

// The term lines of a personality file: one "evaluation" line per term ending in
// "  -> <title>".
void WritePersonalityTermLines(std::FILE* file);

// Reads the next line of a personality file whole, however long: the part that fits in
// capacity - 1 characters, cut at its first "->", carriage returns turned into blanks.
// Returns 1 for a line, 0 at the end of the file.
int TakePersonalityLine(std::FILE* file, char* line, int capacity);

// After any term change: the derived tables, the cached pawn scores and, for the piece
// values, the game position's material follow the new values.
void ApplyEvalTermChange(int row);

// The root block's material_evaluation recomputed from its board with the current values.
void RederiveGameMaterial();

}  // namespace tolvex
