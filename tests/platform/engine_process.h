// The built engine as a child process behind two pipes, for tests that talk to it the way
// a graphical interface does: send a line, wait for the answer, send the next.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tolvex {

class EngineProcess {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts program in directory with the given environment additions (TOLVEX_LOG_PATH is
  // the directory unless named) and arguments.
  EngineProcess(const std::string& program, const std::string& directory,
                std::map<std::string, std::string> environment = {}, const std::vector<std::string>& arguments = {}) {
    if (!environment.count("TOLVEX_LOG_PATH")) environment["TOLVEX_LOG_PATH"] = directory;
    int to_child[2];
    int from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(to_child[0], 0);
      dup2(from_child[1], 1);
      dup2(from_child[1], 2);
      close(to_child[1]);
      close(from_child[0]);
      if (chdir(directory.c_str()) != 0) _exit(127);
      for (const char* name : {"TOLVEX_XBOARD", "TOLVEX_BOOK_PATH", "TOLVEX_TB_PATH", "TOLVEX_RC_PATH"}) unsetenv(name);
      for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(program.c_str()));
      for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    input_ = to_child[1];
    output_ = from_child[0];
    signal(SIGPIPE, SIG_IGN);
  }

  ~EngineProcess() {
    CloseInput();
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
  }

  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;

  bool Started() const { return pid_ > 0 && input_ >= 0; }

  void Send(const std::string& line) {
    sent_at_ = Clock::now();
    const std::string text = line + "\n";
    if (input_ >= 0 && write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) CloseInput();
  }

  // Waits for the next whole line (after those already taken) that satisfies match; every
  // line passed over stays in the transcript. Returns the line, or "<timeout>" / "<eof>".
  std::string WaitForLine(const std::function<bool(const std::string&)>& match, int timeout_ms = 20000) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      std::size_t end;
      while ((end = transcript_.find('\n', taken_)) != std::string::npos) {
        const std::string line = transcript_.substr(taken_, end - taken_);
        taken_ = end + 1;
        if (match(line)) {
          answered_at_ = Clock::now();
          return line;
        }
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return "<timeout>";
      if (!ReadSome(static_cast<int>(left))) return "<eof>";
    }
  }

  std::string WaitForPrefix(const std::string& prefix, int timeout_ms = 20000) {
    return WaitForLine([&prefix](const std::string& line) { return line.rfind(prefix, 0) == 0; }, timeout_ms);
  }

  // Milliseconds from the last Send to the last line WaitForLine returned.
  double AnswerMilliseconds() const {
    return std::chrono::duration<double, std::milli>(answered_at_ - sent_at_).count();
  }

  // Closes standard input and waits for the exit code (-1 when it does not end in time,
  // after which the process is killed).
  int Finish(int timeout_ms = 20000) {
    CloseInput();
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        while (ReadSome(0)) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      ReadSome(20);
    }
    return -1;
  }

  // The next whole line not taken yet, without waiting; false when none is there.
  bool TakeLine(std::string* line) {
    const std::size_t end = transcript_.find('\n', taken_);
    if (end == std::string::npos) return false;
    *line = transcript_.substr(taken_, end - taken_);
    taken_ = end + 1;
    return true;
  }

  // The engine closed its output (it ended or is about to).
  bool AtEnd() const { return at_end_; }

  // Waits up to timeout_ms for output from any of the engines and reads what each has.
  static void AwaitOutput(const std::vector<EngineProcess*>& engines, int timeout_ms) {
    std::vector<pollfd> ready;
    for (EngineProcess* engine : engines)
      if (engine->output_ >= 0 && !engine->at_end_) ready.push_back({engine->output_, POLLIN, 0});
    if (ready.empty() || poll(ready.data(), ready.size(), timeout_ms) <= 0) return;
    for (EngineProcess* engine : engines)
      for (const pollfd& entry : ready)
        if (entry.fd == engine->output_ && entry.revents != 0) engine->ReadSome(0);
  }

  // Everything the engine wrote so far.
  const std::string& Transcript() const { return transcript_; }
  // What it wrote after the lines already taken by WaitForLine.
  std::string Untaken() const { return transcript_.substr(taken_); }

 private:
  void CloseInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
  }

  // Reads what is there within timeout_ms; false at the end of the output.
  bool ReadSome(int timeout_ms) {
    if (output_ < 0 || at_end_) return false;
    pollfd ready = {output_, POLLIN, 0};
    if (poll(&ready, 1, timeout_ms) <= 0) return true;
    char buffer[4096];
    const ssize_t count = read(output_, buffer, sizeof(buffer));
    if (count < 0 && errno == EINTR) return true;
    if (count <= 0) {
      at_end_ = true;
      return false;
    }
    transcript_.append(buffer, static_cast<std::size_t>(count));
    return true;
  }

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  bool exited_ = false;
  bool at_end_ = false;
  std::string transcript_;
  std::size_t taken_ = 0;
  Clock::time_point sent_at_{};
  Clock::time_point answered_at_{};
};

}  // namespace tolvex
