// Runs the built engine through pipes in a directory of its own and collects what it wrote.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

// Whether a save left a temporary file (".partial...") in the directory.
inline bool HasTemporaryBeside(const TestDirectory& directory) {
  for (const auto& entry : std::filesystem::directory_iterator(directory.path()))
    if (entry.path().filename().string().find(".partial") != std::string::npos) return true;
  return false;
}

inline std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A long transcript kept as two fixture files: transcripts/<name>.commands, the engine's
// input, and transcripts/<name>.expected, what it prints from the first prompt on.
struct TranscriptFixture {
  std::string commands;
  std::string expected;
};

inline TranscriptFixture ReadTranscriptFixture(const std::string& name) {
  const std::string base = std::string(TOLVEX_FIXTURES) + "/transcripts/" + name;
  return {ReadWholeFile(base + ".commands"), ReadWholeFile(base + ".expected")};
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

// Times are the only volatile part of a transcript: "time used: 0.12" becomes
// "time used: <t>", perft's "time=0.12" "time=<t>" (a setting such as "time=1" stays).
inline std::string MaskTimes(const std::string& text) {
  static const std::regex time_used("time used: +[0-9:.]+");
  static const std::regex time_taken("time=[0-9]+[.:][0-9.:]*");
  return std::regex_replace(std::regex_replace(text, time_used, "time used: <t>"), time_taken, "time=<t>");
}

// The output from the first prompt on, times masked: start-up lines are not the subject.
inline std::string FromFirstPrompt(const std::string& output) {
  const std::string text = MaskTimes(output);
  const auto at = text.find("White(1): ");
  return at == std::string::npos ? text : text.substr(at);
}

// One move as the game history file holds it.
inline std::string GameRecordLine(const std::string& move) {
  char line[32];
  std::snprintf(line, sizeof(line), "%9.9s\n", move.c_str());
  return line;
}

// The engine's thinking (lines indented by 14 blanks, or following a prompt on its line, but
// for the "time used" lines) and the alarm character of its move line.
inline std::string DropThinking(const std::string& text) {
  std::string kept;
  std::istringstream lines(text);
  std::string line;
  const std::string indent(14, ' ');
  while (std::getline(lines, line)) {
    const bool ended = !lines.eof();
    if (line.find("time used:") == std::string::npos) {
      const auto prompt_end = line.rfind("): ");
      if (prompt_end != std::string::npos && line.compare(prompt_end + 3, 14, indent) == 0) {
        kept += line.substr(0, prompt_end + 3);
        continue;
      }
      if (line.compare(0, 14, indent) == 0) continue;
    }
    for (char c : line)
      if (c != '\a') kept += c;
    if (ended) kept += '\n';
  }
  return kept;
}

// The engine answers each typed move one ply deep, at once.
constexpr const char* QUICK_REPLIES = "sd 1\n";
constexpr const char* QUICK_REPLIES_ECHO = "White(1): search depth set to 1.\n";

// What the game loop says after each move typed at the console, its time masked.
inline const std::string TIME_USED = "              time used: <t>\n";

// A run of the input in a fresh directory that must end with code 0, from the first prompt on.
inline std::string Transcript(const std::string& input) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, input);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  return FromFirstPrompt(run.output);
}

// The engine's move line and its time line.
inline std::string Reply(const std::string& move_line) { return "\n" + move_line + "\n" + TIME_USED; }

// A game against the engine's one-ply replies (QUICK_REPLIES first), its thinking left out.
inline std::string GameFromFirstPrompt(const EngineRun& run) {
  std::string text = DropThinking(FromFirstPrompt(run.output));
  const std::string echo = QUICK_REPLIES_ECHO;
  if (text.compare(0, echo.size(), echo) == 0) text.erase(0, echo.size());
  return text;
}

// The same game typed in a fresh directory, which must end with code 0.
inline std::string GameTranscript(const std::string& input) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, QUICK_REPLIES + input);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  return GameFromFirstPrompt(run);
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

// The answer to "protover 2".
// The search display switched off, so only a command's own lines remain (the last switch
// silences itself).
constexpr const char* QUIET_SEARCH =
    "display nochanges\ndisplay novariation\ndisplay nostats\ndisplay noextstats\ndisplay nomoves\n"
    "display nogeneral\n";

constexpr const char* FEATURES =
    "feature ping=1 setboard=1 san=1 time=1 draw=1\n"
    "feature sigint=0 sigterm=0 reuse=1 analyze=1\n"
    "feature myname=\"Tolvex-21.6 RV\" name=1\n"
    "feature playother=1 colors=0\n"
    "feature variants=\"normal,nocastle\"\n"
    "feature done=1\n";

constexpr const char* BANNER = "\nTolvex v21.6 RV (1 cpus)\n\n";

}  // namespace tolvex
