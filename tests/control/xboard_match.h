// One game between two programs speaking the xboard protocol, run the way a graphical
// interface runs it: clocks, relayed moves, and a referee that ends the game by the rules and
// catches any program that breaks them.
#pragma once

#include <string>
#include <vector>

namespace tolvex::match_tests {

struct MatchEngine {
  std::string name;
  std::string program;
  bool ponder = false;  // "hard" instead of "easy"
  std::vector<std::string> arguments;
};

struct MatchSettings {
  MatchEngine white;
  MatchEngine black;
  // Coordinate moves both programs get in force mode before the engine on move is started.
  std::vector<std::string> opening;
  int base_ms = 5000;
  int increment_ms = 100;
  int max_plies = 200;  // then the game is adjudicated a draw
  int move_limit_ms = 60000;  // no move by then counts as a hang
};

struct MatchRecord {
  // Empty when both programs kept to the rules and the protocol; else the first fault.
  std::string fault;
  std::string result = "*";
  std::string reason;
  int plies = 0;
  double seconds = 0;
  std::string moves;
  // What was noticed but is no fault, such as a clock below zero.
  std::vector<std::string> notes;
  // Every line sent ("W>", "B>") and received ("W<", "B<"), with the milliseconds since the start.
  std::vector<std::string> log;

  std::string Summary() const;
  // The summary, the moves and the last lines of the log.
  std::string Report(std::size_t log_lines = 120) const;
};

MatchRecord PlayXboardGame(const MatchSettings& settings);

}  // namespace tolvex::match_tests
