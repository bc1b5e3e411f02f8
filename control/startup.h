// The program's entry: start-up and the game loop.
#pragma once

namespace tolvex {

int Main(int argc, char** argv);
// Defaults, tables, the start position, the book and game files; ends the process with
// exit code 1 when the game history file cannot be created.
void PrepareEngineAtStartup();
// Whether a command-line word or rc line runs before start-up (and only then): only the
// directory commands and "log" with a number do.
bool RunsBeforeStartup(const char* line);
// Whether a line is one of the directory commands, in any form the keyword table takes.
bool SetsDirectory(const char* line);

}  // namespace tolvex
