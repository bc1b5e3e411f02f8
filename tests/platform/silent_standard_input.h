// Standard input replaced, for the life of one object, by a pipe that nobody writes to: a
// poll finds nothing waiting, as at a terminal where no key has been pressed.
#pragma once

#include <unistd.h>

#include <cstddef>

namespace tolvex {

class SilentStandardInput {
 public:
  SilentStandardInput() : saved_(dup(STDIN_FILENO)) {
    if (pipe(ends_) == 0) dup2(ends_[0], STDIN_FILENO);
  }
  ~SilentStandardInput() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
    close(ends_[0]);
    close(ends_[1]);
  }
  SilentStandardInput(const SilentStandardInput&) = delete;
  SilentStandardInput& operator=(const SilentStandardInput&) = delete;

  // Writes text into the pipe, as if it had been typed.
  void Type(const char* text, std::size_t length) {
    if (write(ends_[1], text, length) < 0) return;
  }
  // Closes the writing end: standard input is at its end, as after Ctrl-D.
  void End() {
    close(ends_[1]);
    ends_[1] = -1;
  }

 private:
  int saved_;
  int ends_[2] = {-1, -1};
};

}  // namespace tolvex
