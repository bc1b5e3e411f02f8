// Every keyword of the command language once, with harmless words, through the built engine:
// each one answers as its command does, none is a placeholder, and the engine ends soundly.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "transcript_support.h"

namespace tolvex {
namespace {

// Speeds, elapsed times and today's date change from run to run; the rest is exact.
std::string MaskVolatileFields(std::string text) {
  static const struct {
    std::regex pattern;
    const char* replacement;
  } fields[] = {
      {std::regex("(Raw nodes per second:|Total elapsed time:) [0-9.]+"), "$1 <n>"},
      {std::regex("(generated[/a-z]*) [0-9]+ moves per second"), "$1 <n> moves per second"},
      {std::regex("(nodes per second|total time)(\\.+ +)[0-9.]+"), "$1$2<n>"},
      {std::regex("\\[Date \"[0-9.?]+\"\\]"), "[Date \"<d>\"]"},
  };
  for (const auto& field : fields) text = std::regex_replace(text, field.pattern, field.replacement);
  return text;
}

void CopyFixture(const TestDirectory& directory, const std::string& name) {
  WriteWholeFile(directory.File(name), ReadWholeFile(std::string(TOLVEX_FIXTURES) + "/" + name));
}

TEST(EveryKeywordTranscript, EachKeywordRunsItsCommandAndNoneIsMissing) {
  TestDirectory directory;
  for (const char* name : {"annotate-game.pgn", "test-suite.epd", "mobility.epd", "title-suite.txt", "book-one-game.pgn"})
    CopyFixture(directory, name);
  WriteWholeFile(directory.File("commands.txt"), "echo from a command file\n");
  const TranscriptFixture transcript = ReadTranscriptFixture("every-keyword");
  const EngineRun run = RunEngine(directory, transcript.commands);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.output.find("not available"), std::string::npos);
  const std::string masked = MaskVolatileFields(DropThinking(FromFirstPrompt(run.output)));
  EXPECT_EQ(masked, transcript.expected);
}

TEST(EveryKeywordTranscript, EndEndsTheProgramLikeQuit) {
  for (const char* last : {"end\n", "quit\n"}) {
    TestDirectory directory;
    const EngineRun run = RunEngine(directory, std::string(last) + "sd 1\n");
    EXPECT_EQ(run.exit_code, 0) << last;
    EXPECT_EQ(FromFirstPrompt(run.output), "White(1): ") << last;
  }
}

}  // namespace
}  // namespace tolvex
