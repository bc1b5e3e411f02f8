/*
 * Passes command lines to the shell, flushing standard output first so that earlier output
 * precedes the command's, and ignores two signals.
 */
#include "platform/shell.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>

namespace tolvex {

void RunShellCommand(const char* line) {
  std::fflush(stdout);
  const int status = std::system(line);
  static_cast<void>(status);
}

void IgnoreInterruptSignal() { signal(SIGINT, SIG_IGN); }

void IgnoreFileSizeSignal() { signal(SIGXFSZ, SIG_IGN); }

}  // namespace tolvex
