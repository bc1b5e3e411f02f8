/*
 * Starts the engine on a pseudo-terminal and holds a typed conversation with it. The constructor
 * prepares environment and terminal, then forks; Type writes to the parent's end, and WaitFor
 * alternates between searching the collected output and letting ReadSome append more. Output is
 * read only inside WaitFor, so text the engine has written stays out of output_ until a wait
 * fetches it.
 */
#include "tests/control/terminal_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace tolvex {

namespace {

constexpr int POLL_MILLISECONDS = 50;
constexpr unsigned short TERMINAL_ROWS = 24;
constexpr unsigned short TERMINAL_COLUMNS = 80;

// The test's own environment without the engine's variables, then the ones the test sets.
std::vector<std::string> EngineEnvironment(const TestDirectory& directory,
                                           std::map<std::string, std::string> environment) {
  if (!environment.count("TOLVEX_LOG_PATH")) environment["TOLVEX_LOG_PATH"] = directory.path().string();
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    // Dropping inherited names here also keeps a variable the test sets from appearing twice.
    if (name.rfind("TOLVEX_", 0) == 0) continue;
    entries.push_back(text);
  }
  for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
  return entries;
}

// A console as a person has it, but silent about what is typed and without newline
// translation.
termios QuietTerminalSettings(int terminal) {
  termios settings{};
  tcgetattr(terminal, &settings);
  // ICANON is left alone, so a typed line still reaches the engine whole, at its newline.
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
  settings.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  return settings;
}

}  // namespace

TerminalSession::TerminalSession(const TestDirectory& directory, std::map<std::string, std::string> environment) {
  // Everything the child needs is built before the fork: it only switches and runs.
  const std::vector<std::string> entries = EngineEnvironment(directory, std::move(environment));
  std::vector<char*> environment_pointers;
  // The pointers refer into entries, which must stay unchanged and alive until execve.
  for (const std::string& entry : entries) environment_pointers.push_back(const_cast<char*>(entry.c_str()));
  environment_pointers.push_back(nullptr);
  const std::string folder = directory.path().string();
  const char* binary = TOLVEX_BINARY;
  char* const arguments[] = {const_cast<char*>(binary), nullptr};

  int engine_side = -1;
  winsize size{TERMINAL_ROWS, TERMINAL_COLUMNS, 0, 0};
  // On failure engine_ stays -1, so WaitFor returns false at once and the destructor kills
  // nothing.
  if (openpty(&terminal_, &engine_side, nullptr, nullptr, &size) != 0) return;
  const termios settings = QuietTerminalSettings(engine_side);
  tcsetattr(engine_side, TCSANOW, &settings);
  engine_ = fork();
  if (engine_ == 0) {
    close(terminal_);
    // login_tty makes the terminal the child's controlling terminal and its standard input, output
    // and error. _exit leaves the test's exit handlers and copied stdio buffers untouched.
    if (login_tty(engine_side) != 0 || chdir(folder.c_str()) != 0) _exit(127);
    execve(binary, arguments, environment_pointers.data());
    _exit(127);
  }
  // While the parent held this side open, the engine's end would not show up as a read error.
  close(engine_side);
}

TerminalSession::~TerminalSession() {
  // The check matters: kill with -1 would signal every process it may.
  if (engine_ > 0) {
    kill(engine_, SIGKILL);
    int status = 0;
    while (waitpid(engine_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (terminal_ >= 0) close(terminal_);
}

void TerminalSession::Type(const std::string& line) {
  const std::string typed = line + "\n";
  std::size_t sent = 0;
  while (sent < typed.size()) {
    const ssize_t count = write(terminal_, typed.data() + sent, typed.size() - sent);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    sent += static_cast<std::size_t>(count);
  }
}

bool TerminalSession::ReadSome(int milliseconds) {
  pollfd probe = {terminal_, POLLIN, 0};
  const int ready = poll(&probe, 1, milliseconds);
  if (ready < 0) return errno == EINTR;
  // Silence is not the end; WaitFor's deadline decides when to give up.
  if (ready == 0) return true;
  char buffer[4096];
  const ssize_t count = read(terminal_, buffer, sizeof(buffer));
  // The terminal reports an error once the engine has ended and closed its side.
  if (count <= 0) return count < 0 && errno == EINTR;
  output_.append(buffer, static_cast<std::size_t>(count));
  return true;
}

bool TerminalSession::WaitFor(const std::string& text, std::chrono::seconds limit) {
  if (terminal_ < 0 || engine_ <= 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Searching again from mark_ finds text split across two reads. With mark_ at 0 and "ab\ncd"
    // collected, waiting for "ab" moves mark_ to 2, leaving "\ncd" for the next wait.
    const std::size_t found = output_.find(text, mark_);
    if (found != std::string::npos) {
      mark_ = found + text.size();
      return true;
    }
    // Checked after the search, so text already collected counts even with a limit of zero.
    if (std::chrono::steady_clock::now() >= deadline || !ReadSome(POLL_MILLISECONDS)) return false;
  }
}

}  // namespace tolvex
