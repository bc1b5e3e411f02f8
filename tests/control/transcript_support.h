// Runs the built engine through pipes in a directory of its own and collects what it wrote.
#pragma once

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "test_directory.h"

namespace tolvex {

struct EngineRun {
  std::string output;
  int exit_code = -1;
};

inline std::string ReadWholeFile(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

inline void WriteWholeFile(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

inline std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs TOLVEX_BINARY in the directory with the input on standard input. The log path is
// the directory unless the environment names one; stdin_redirect replaces the input.
inline EngineRun RunEngine(const TestDirectory& directory, const std::string& input,
                           const std::vector<std::string>& arguments = {},
                           std::map<std::string, std::string> environment = {},
                           const std::string& stdin_redirect = "") {
  if (!environment.count("TOLVEX_LOG_PATH")) environment["TOLVEX_LOG_PATH"] = directory.path().string();
  WriteWholeFile(directory.File(".input"), input);
  std::string command = "cd " + ShellQuote(directory.path().string()) + " && env -u TOLVEX_XBOARD";
  for (const char* name : {"TOLVEX_BOOK_PATH", "TOLVEX_TB_PATH", "TOLVEX_RC_PATH"})
    if (!environment.count(name)) command.append(" -u ").append(name);
  for (const auto& [name, value] : environment) command.append(" ").append(name).append("=").append(ShellQuote(value));
  command.append(" ").append(ShellQuote(TOLVEX_BINARY));
  for (const auto& argument : arguments) command.append(" ").append(ShellQuote(argument));
  command.append(" ").append(stdin_redirect.empty() ? std::string("< .input") : stdin_redirect);
  command += " > .output 2>&1; echo $? > .exit";
  if (std::system(command.c_str()) != 0) return {};
  EngineRun run;
  run.output = ReadWholeFile(directory.File(".output"));
  run.exit_code = std::atoi(ReadWholeFile(directory.File(".exit")).c_str());
  return run;
}

// Times are the only volatile part of a transcript.
inline std::string MaskTimes(const std::string& text) {
  static const std::regex time_used("time used: +[0-9:.]+");
  return std::regex_replace(text, time_used, "time used: <t>");
}

inline bool SingleNumaNode() {
  const std::string online = ReadWholeFile("/sys/devices/system/node/online");
  return online.empty() || online == "0\n";
}

// What start-up prints before the book messages on this machine.
inline std::string NumaLines() {
  return SingleNumaNode() ? "\nInitializing multiple threads.\nSystem is SMP, not NUMA.\n" : "<several nodes>";
}

// On a machine with several nodes the layout lines differ from machine to machine.
inline std::string MaskNuma(const std::string& text) {
  if (SingleNumaNode()) return text;
  static const std::regex layout(
      "\nInitializing multiple threads\\.\n(System is NUMA[^\n]*\n|Node [^\n]*\n|Current ideal[^\n]*\n|"
      "Exchanging[^\n]*\n)*");
  return std::regex_replace(text, layout, "<several nodes>");
}

constexpr const char* NO_BOOK_LINES =
    "unable to open book file [./book.bin].\n"
    "book is disabled\n"
    "unable to open book file [./books.bin].\n";

constexpr const char* BANNER = "\nTolvex v21.6 RV (1 cpus)\n\n";

}  // namespace tolvex
