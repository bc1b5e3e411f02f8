// Starting an outside program through posix_spawn and waiting for it.
#include "platform/program_run.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>

extern char** environ;

namespace tolvex {

bool RunProgramWithArgument(const char* program, const char* argument) {
  std::fflush(stdout);
  char* const arguments[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, program, nullptr, nullptr, arguments, environ) != 0) return false;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  // A program that exists but cannot be executed ends with the shell's code 127.
  return WIFEXITED(status) && WEXITSTATUS(status) != 127;
}

}  // namespace tolvex
