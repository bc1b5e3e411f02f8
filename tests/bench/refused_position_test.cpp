// The benchmarks that take a position, through their binaries: a FEN that the set-up
// refuses is named on standard error and ends the run with status 2, measuring nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/control/transcript_support.h"

namespace tolvex {
namespace {

struct BenchRun {
  std::string output;
  std::string errors;
  int exit_code = -1;
};

BenchRun RunBench(const TestDirectory& directory, const std::string& binary, const std::string& arguments) {
  const std::string command = "cd " + ShellQuote(directory.path().string()) + " && " + ShellQuote(binary) + " " +
                              arguments + " > .output 2> .errors; echo $? > .exit";
  if (std::system(command.c_str()) != 0) return {};
  return {ReadWholeFile(directory.File(".output")), ReadWholeFile(directory.File(".errors")),
          std::atoi(ReadWholeFile(directory.File(".exit")).c_str())};
}

TEST(BenchmarkPositions, ARefusedPositionEndsTheRunWithStatusTwo) {
  const std::string pawn_on_the_last_rank = "P6k/8/8/8/8/8/8/K7 w - - 0 1";
  const struct {
    const char* binary;
    std::string arguments;
    std::string positions;  // the positions file of the run, if it has one
    std::string error;
  } cases[] = {
      {TOLVEX_PERFT_BENCH, "foo 2", "", "perft: the set-up refuses the position \"foo\"\n"},
      {TOLVEX_PERFT_BENCH, ShellQuote(pawn_on_the_last_rank) + " 2", "",
       "perft: the set-up refuses the position \"" + pawn_on_the_last_rank + "\"\n"},
      {TOLVEX_EVAL_BENCH, "positions 1", "8/8/8/8/8/8/8/K6k w - - 0 1\n" + pawn_on_the_last_rank + "\n",
       "eval: the set-up refuses the position \"" + pawn_on_the_last_rank + "\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    TestDirectory directory;
    if (!c.positions.empty()) WriteWholeFile(directory.File("positions"), c.positions);
    const BenchRun run = RunBench(directory, c.binary, c.arguments);
    EXPECT_EQ(run.exit_code, 2) << run.output << run.errors;
    EXPECT_EQ(run.errors, c.error);
    EXPECT_EQ(run.output.find("nodes"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("evaluations"), std::string::npos) << run.output;
  }
}

}  // namespace
}  // namespace tolvex
