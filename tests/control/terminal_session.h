// Runs the built engine at a pseudo-terminal, as a person at a console does, in a directory
// of its own: standard input is a terminal, so searches read what is typed while they run.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>

#include "test_directory.h"

namespace tolvex {

class TerminalSession {
 public:
  // Starts TOLVEX_BINARY in the directory; the log path is the directory unless the
  // environment names one. The terminal keeps its line editing but neither echoes what is
  // typed nor turns newlines into carriage return and newline, so the output is the
  // engine's own, byte for byte.
  explicit TerminalSession(const TestDirectory& directory, std::map<std::string, std::string> environment = {});
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Types the line and Enter.
  void Type(const std::string& line);
  // Reads what the engine writes until the output after the last text waited for holds
  // text (true), or until the limit passes or the engine ends (false).
  bool WaitFor(const std::string& text, std::chrono::seconds limit);
  // Everything the engine wrote so far, and the part after the last text waited for.
  const std::string& output() const { return output_; }
  std::string Unread() const { return output_.substr(mark_); }

 private:
  // Appends what arrives within the milliseconds given; false once the engine has ended.
  bool ReadSome(int milliseconds);

  int terminal_ = -1;
  pid_t engine_ = -1;
  std::string output_;
  std::size_t mark_ = 0;
};

}  // namespace tolvex
