// Running a command line through the command shell, and the signals the program ignores.
#pragma once

namespace tolvex {

// Runs the line with the system's shell and waits for it; its result is not used.
void RunShellCommand(const char* line);
// The interrupt key must not end the program while a graphical interface drives it.
void IgnoreInterruptSignal();
// A write past the file size limit must fail with EFBIG, which its writer handles, instead
// of ending the program.
void IgnoreFileSizeSignal();

}  // namespace tolvex
