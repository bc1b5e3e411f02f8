// Running an outside program with one argument, without a command shell.
#pragma once

namespace tolvex {

// Starts program (a path, not looked up on PATH) with argument as its only argument and
// waits for it. No shell reads the argument, so its blanks, quotes and separators reach the
// program unchanged; its standard input is empty. A program that is missing or cannot start is no error: false, nothing
// printed.
bool RunProgramWithArgument(const char* program, const char* argument);

}  // namespace tolvex
