// Whole games through the xboard interface, against Debian's fairymax and against itself,
// under a referee that fails the test on any illegal move, refused move, false claim, hang
// or crash. The results themselves are not judged.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "tests/control/xboard_match.h"

namespace tolvex::match_tests {
namespace {

constexpr const char* FAIRYMAX = "/usr/games/fairymax";

MatchEngine Tolvex(bool ponder) { return {"Tolvex", TOLVEX_BINARY, ponder, {}}; }
MatchEngine Fairymax() { return {"Fairy-Max", FAIRYMAX, false, {}}; }

void ExpectCleanGame(const MatchSettings& settings) {
  const MatchRecord record = PlayXboardGame(settings);
  std::cout << settings.white.name << " - " << settings.black.name << ": " << record.Summary() << "\n"
            << "moves: " << record.moves << "\n";
  EXPECT_EQ(record.fault, "") << record.Report();
  if (record.fault.empty()) {
    EXPECT_NE(record.result, "*") << record.Report();
  }
}

bool FairymaxMissing() { return !std::filesystem::exists(FAIRYMAX); }

constexpr const char* FAIRYMAX_MISSING =
    "/usr/games/fairymax is missing: install Debian's fairymax package (.ci/run does) to play these games";

TEST(XboardMatch, TolvexWhiteAgainstFairymax) {
  if (FairymaxMissing()) GTEST_SKIP() << FAIRYMAX_MISSING;
  MatchSettings settings;
  settings.white = Tolvex(false);
  settings.black = Fairymax();
  ExpectCleanGame(settings);
}

// Tolvex ponders on fairymax's time here.
TEST(XboardMatch, TolvexBlackAgainstFairymaxPondering) {
  if (FairymaxMissing()) GTEST_SKIP() << FAIRYMAX_MISSING;
  MatchSettings settings;
  settings.white = Fairymax();
  settings.black = Tolvex(true);
  ExpectCleanGame(settings);
}

// Both sides ponder; the opening is given in force mode, so both start with "go".
TEST(XboardMatch, TolvexAgainstItselfPondering) {
  MatchSettings settings;
  settings.white = Tolvex(true);
  settings.black = Tolvex(true);
  settings.opening = {"e2e4", "c7c5", "g1f3"};
  ExpectCleanGame(settings);
}

// A scripted engine for the driver's own checks: the shell commands run on "go", on a move
// from the opponent, on "new" and on "quit"; it answers the handshake and pings.
MatchEngine Scripted(const std::string& name, const std::string& on_go, const std::string& on_move = ":",
                     const std::string& on_new = ":", const std::string& on_quit = "exit 0") {
  const std::string script =
      "set -f\n"
      "while read -r line; do\n"
      "  set -- $line\n"
      "  case \"$1\" in\n"
      "    protover) echo 'feature ping=1 myname=\"scripted\" done=1' ;;\n"
      "    ping) echo \"pong $2\" ;;\n"
      "    new) " + on_new + " ;;\n"
      "    go) " + on_go + " ;;\n"
      "    quit) " + on_quit + " ;;\n"
      "    [a-h][1-8][a-h][1-8]*) " + on_move + " ;;\n"
      "  esac\n"
      "done\n";
  return {name, "/bin/sh", false, {"-c", script}};
}

// The driver must turn each way of breaking the rules or the protocol into a fault, and a
// game that ends by the rules into its result.
TEST(XboardMatch, TheRefereeCatchesEachFault) {
  struct FaultCase {
    const char* name;
    MatchEngine white;
    MatchEngine black;
    std::vector<std::string> opening;
    std::string fault;  // a part of the expected fault, empty for none
    std::string result;
  };
  const std::string mate_opening[] = {"f2f3", "e7e5", "g2g4"};
  const std::vector<FaultCase> cases = {
      {"illegal move", Scripted("W", "echo 'move e2e5'"), Scripted("B", ":"), {},
       "W (White): played the illegal move \"e2e5\"", "*"},
      {"refused move", Scripted("W", "echo 'move e2e4'"), Scripted("B", ":", "echo \"Illegal move: $1\""), {},
       "B (Black): refused a move: \"Illegal move: e2e4\"", "*"},
      {"error answer", Scripted("W", "echo 'move e2e4'"), Scripted("B", ":", "echo 'Error (bad): e2e4'"), {},
       "B (Black): answered with an error", "*"},
      {"false mate claim", Scripted("W", "echo '1-0 {White mates}'"), Scripted("B", ":"), {},
       "W (White): claims \"1-0 {White mates}\", which does not hold after 0 plies", "*"},
      {"false draw claim", Scripted("W", "echo 'move g1f3'"), Scripted("B", ":", "echo '1/2-1/2 {Drawn}'"), {},
       "B (Black): claims \"1/2-1/2 {Drawn}\", which does not hold after 1 plies", "*"},
      {"crash", Scripted("W", "kill -SEGV $$"), Scripted("B", ":"), {},
       "W (White): ended during the game, exit code 139 (signal 11)", "*"},
      {"hang", Scripted("W", ":"), Scripted("B", ":"), {}, "W (White): no move within 1 s", "*"},
      {"move out of turn", Scripted("W", "echo 'move e2e4'"), Scripted("B", ":", ":", "echo 'move e7e5'"), {},
       "B (Black): sent \"move e7e5\" out of turn", "*"},
      {"missing mate mark", Scripted("W", ":"), Scripted("B", "echo 'move Qh4'"),
       {std::begin(mate_opening), std::end(mate_opening)}, "the move mates but its text has no \"#\"", "*"},
      {"bad exit", Scripted("W", "echo resign", ":", ":", "exit 3"), Scripted("B", ":"), {},
       "W (White): ended with exit code 3 after \"quit\"", "0-1"},
      {"resignation", Scripted("W", "echo resign"), Scripted("B", ":"), {}, "", "0-1"},
      {"own loss claim", Scripted("W", "echo 'move e2e4'"), Scripted("B", ":", "echo '1-0 {Black resigns}'"), {}, "",
       "1-0"},
      {"mate", Scripted("W", ":"), Scripted("B", "echo 'move Qh4#'"), {std::begin(mate_opening), std::end(mate_opening)},
       "", "0-1"},
      {"mate claim after mate", Scripted("W", ":"), Scripted("B", "echo 'move d8h4'; echo '0-1 {Black mates}'"),
       {std::begin(mate_opening), std::end(mate_opening)}, "", "0-1"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    MatchSettings settings;
    settings.white = c.white;
    settings.black = c.black;
    settings.opening = c.opening;
    settings.move_limit_ms = 1000;
    const MatchRecord record = PlayXboardGame(settings);
    if (c.fault.empty()) {
      EXPECT_EQ(record.fault, "") << record.Report();
    } else {
      EXPECT_NE(record.fault.find(c.fault), std::string::npos) << record.Report();
    }
    EXPECT_EQ(record.result, c.result) << record.Report();
  }
}

}  // namespace
}  // namespace tolvex::match_tests
