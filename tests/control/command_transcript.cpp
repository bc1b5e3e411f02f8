#include "tests/control/command_transcript.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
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

std::string MaskTimes(const std::string& text) {
  static const std::regex time_value("time=[0-9]+\\.[0-9]+");
  static const std::regex time_used("time used: *[^\\n]*");
  return std::regex_replace(std::regex_replace(text, time_value, "time=*"), time_used, "time used: *");
}

}  // namespace tolvex::command_tests
