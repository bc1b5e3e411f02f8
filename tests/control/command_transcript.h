// Runs the built engine on a script of input lines in a fresh directory of its own.
#pragma once

#include <string>

namespace tolvex::command_tests {

struct EngineRun {
  std::string output;  // everything written to standard output
  int exit_code = -1;
  std::string directory;  // the run's current and log directory
};

// Runs TOLVEX_BINARY with input on standard input, in a new temporary directory that is
// also TOLVEX_LOG_PATH.
EngineRun RunEngine(const std::string& input);

// The output from the first prompt on: start-up lines are not this test's subject.
std::string FromFirstPrompt(const std::string& output);

// Times vary from run to run: "time=0.12" becomes "time=*", "time used: 0.00" "time used: *".
std::string MaskTimes(const std::string& text);

std::string ReadWholeFile(const std::string& path);

}  // namespace tolvex::command_tests
