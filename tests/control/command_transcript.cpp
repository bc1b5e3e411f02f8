/*
 * Runs the engine binary through the shell on a given input and hands back what it printed, with
 * helpers that make such output comparable between runs. RunEngine makes a fresh directory, writes
 * the input there, sends both output streams to files beside it and reads the results back. The
 * input file has to be closed before the command starts, which is why it lives in a block of its
 * own.
 */
#include "tests/control/command_transcript.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace tolvex::command_tests {

namespace {

std::string FreshDirectory() {
  static std::atomic<int> counter{0};
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    const auto candidate =
        base / ("tolvex-commands-" + std::to_string(random()) + "-" + std::to_string(counter++));
    // create_directory returns false when the directory already exists, so a clash only costs
    // another round with a new random number and counter.
    if (std::filesystem::create_directory(candidate)) return candidate.string();
  }
}

}  // namespace

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

EngineRun RunEngine(const std::string& input) {
  EngineRun run;
  run.directory = FreshDirectory();
  {
    std::ofstream file(run.directory + "/input.txt", std::ios::binary);
    file << input;
  }
  // The echo after the semicolon stores the exit status of the command before it in a file;
  // std::system would report that of the whole shell line.
  const std::string command = "cd '" + run.directory + "' && env -u TOLVEX_XBOARD TOLVEX_LOG_PATH='" +
                              run.directory + "' '" + TOLVEX_BINARY +
                              "' < input.txt > output.txt 2> errors.txt; echo $? > exit_code.txt";
  std::system(command.c_str());
  run.output = ReadWholeFile(run.directory + "/output.txt");
  run.exit_code = std::atoi(ReadWholeFile(run.directory + "/exit_code.txt").c_str());
  return run;
}

std::string FromFirstPrompt(const std::string& output) {
  const auto at = output.find("White(1): ");
  return at == std::string::npos ? output : output.substr(at);
}

namespace {

bool IsDigitAt(const std::string& text, std::size_t at) {
  return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0;
}

}  // namespace

std::string MaskTimes(const std::string& text) {
  std::string masked;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text.compare(at, 5, "time=") == 0 && IsDigitAt(text, at + 5)) {
      masked += "time=*";
      at += 5;
      while (IsDigitAt(text, at) || (at < text.size() && text[at] == '.')) ++at;
    } else if (text.compare(at, 10, "time used:") == 0) {
      masked += "time used: *";
      // The newline is left for the next round, so the line keeps its end; without one, the rest
      // of the text is masked.
      at = text.find('\n', at);
      if (at == std::string::npos) at = text.size();
    } else {
      masked += text[at++];
    }
  }
  return masked;
}

}  // namespace tolvex::command_tests
