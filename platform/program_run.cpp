// Starting an outside program through posix_spawn and waiting for it.
#include "platform/program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>

extern char** environ;

namespace tolvex {

bool RunProgramWithArgument(const char* program, const char* argument) {
  std::fflush(stdout);
  char* const arguments[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
  // The program gets no standard input: the engine's commands are never the program's to read.
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t child = 0;
  const int started = posix_spawn(&child, program, &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return false;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  // A program that exists but cannot be executed ends with the shell's code 127.
  return WIFEXITED(status) && WEXITSTATUS(status) != 127;
}

}  // namespace tolvex
