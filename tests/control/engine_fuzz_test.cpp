// The same kind of random and mutated lines, typed into the built engine itself: its game
// loop reads them, audits the position after every move it plays, and must still answer
// at the end of it all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/words.h"
#include "control/interpreter.h"
#include "tests/control/fuzz_lines.h"
#include "tests/control/transcript_support.h"

namespace tolvex::command_tests {
namespace {

std::string KeywordOfLine(const std::string& line, std::string* argument) {
  WordBuffers words;
  const char* delimiters = TallySlashCharacters(line.c_str()) >= 7 ? " \t;=" : " \t;=/";
  BreakLineIntoWords(line.c_str(), delimiters, words.words);
  const char* keyword = MatchCommandKeyword(words.words[0], words.words[1]);
  *argument = words.words[1];
  return keyword ? keyword : "";
}

// The script leaves out what would end the run early or reach outside its directory: the
// quitting commands, shell escapes, deep counts, positions saved by path; and the modes that
// take the console's prompts and messages away for good, which the final check reads.
bool Unsafe(std::string line) {
  if (line.find('!') != std::string::npos) return true;
  const auto carriage_return = line.find('\r');  // the line reader makes the first one a blank
  if (carriage_return != std::string::npos) line[carriage_return] = ' ';
  std::string argument;
  const std::string keyword = KeywordOfLine(line, &argument);
  if (keyword == "end" || keyword == "quit") return true;
  // The engine answers every move one ply deep; what would lift that limit, run the long
  // benchmark, take large tables or read the following lines as its own answers ("tt") is
  // left out.
  for (const char* slow : {"sd", "depth", "bench", "hash", "hashp", "adaptive", "tt"})
    if (keyword == slow) return true;
  // Analysis runs until input stops it, and a console on a pipe is never polled.
  if (keyword == "analyze") return true;
  if (keyword == "xboard" || keyword == "winboard" || keyword == "ics") return true;
  if (keyword == "perft") return std::atoi(argument.c_str()) > 3;
  // Files these write must stay in the run's directory.
  return (keyword == "savepos" || keyword == "personality") &&
         (line.find('/') != std::string::npos || line.find("..") != std::string::npos);
}

TEST(EngineFuzz, TheEngineSurvivesTwentyThousandRandomLinesAndStillAnswers) {
  const char* seed_text = std::getenv("TOLVEX_FUZZ_SEED");
  LineMaker maker(seed_text ? static_cast<unsigned>(std::strtoul(seed_text, nullptr, 10)) : 4242u, nullptr);
  std::string script = QUICK_REPLIES;
  for (int i = 0; i < 20000; ++i) {
    const std::string line = maker.Next();
    if (Unsafe(line)) continue;
    script += line;
    script += '\n';
    std::string argument;
    if (KeywordOfLine(line, &argument) == "edit") script += maker.EditorLines() + ".\n";
  }
  script += ".\nnew\nperft 3\nsavepos\n";
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, script);
  EXPECT_EQ(run.exit_code, 0);
  const std::string tail =
      "White(1): total moves=8902  time=<t>\n"
      "White(1): setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq\n"
      "FEN save complete.\n"
      "White(1): ";
  const std::string output = MaskTimes(run.output);
  ASSERT_GE(output.size(), tail.size());
  EXPECT_EQ(output.substr(output.size() - tail.size()), tail);
}

}  // namespace
}  // namespace tolvex::command_tests
