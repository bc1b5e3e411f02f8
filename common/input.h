// Line input, declared here so that lower rooms can read lines; defined by the frame.
#pragma once

#include <cstdio>

namespace tolvex {

// Command files ("input", the rc file) may open further files up to this depth.
constexpr int COMMAND_FILE_DEPTH = 16;

// What the end of a file read as input means.
enum class FileEnd {
  kReported,       // its reader (the rc file at start-up) meets it as the end of input
  kResumesOpener,  // reading goes on, unannounced, with the source that opened it ("input")
};

// Places the next whole line (no newline) in destination, which holds COMMAND_LINE_SIZE
// bytes and is emptied first. Returns 1 for a line, 0 when no whole line is available yet
// (polling only), -1 at the end of input (waiting only): the end of standard input, or of
// a file pushed with FileEnd::kReported, each reported once. A line too long for the
// destination is cut there and the rest of it is dropped; a stream's last line without a
// newline is a line of its own.
int TakeInputLine(char* destination, int wait);
// Appends what the current input stream has (at most 512 bytes); false at its end.
bool RefillInputBuffer();
// 0 when no input is waiting, else nonzero. A search for the engine's move (own_move_search)
// is told of input only from a terminal or an interface, never of a command file's lines;
// otherwise (analysis, pondering) every source counts, a file's next line or any end too.
int PollPendingInput();

// Makes an open file the input stream until it ends or "exit" closes it. shell_allowed
// says whether its lines may reach the shell escape. Returns 1, or 0 when the files
// already nest COMMAND_FILE_DEPTH deep: the stream is then closed and an error printed.
int PushCommandStream(std::FILE* stream, int shell_allowed, FileEnd end_rule = FileEnd::kReported);
// True when name is, by whatever path, one of the command files being read now.
bool CommandFileBeingRead(const char* name);
// The "exit" command: closes the file being read and drops its pending text; reading goes
// back to the source that opened it. Nothing happens while standard input is read.
void CloseCommandFile();
int ReadingStandardInput();
// 1 when line is the line just taken from standard input or an "input" file; lines that
// commands build or read from other files never reach the shell. Clears the permission.
int TakeShellPermission(const char* line);

}  // namespace tolvex
