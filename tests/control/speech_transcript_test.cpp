// The speech program through the built engine: a stand-in records what it is given, and a
// missing one changes nothing the engine prints.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "transcript_support.h"

namespace tolvex {
namespace {

// Appends its argument count and its arguments, one a line in brackets, to said.txt.
void WriteRecordingSpeechProgram(const TestDirectory& directory) {
  const std::string name = directory.File("Orato.exe");
  WriteWholeFile(name,
                 "#!/bin/sh\n"
                 "printf '%s\\n' \"$#\" >> said.txt\n"
                 "for word in \"$@\"; do printf '[%s]\\n' \"$word\" >> said.txt; done\n");
  chmod(name.c_str(), 0755);
}

constexpr const char* GAME = "sd 1\ne4\nquit\n";

TEST(SpeechTranscript, TheProgramHearsTheEnginesMoveAsOneArgument) {
  TestDirectory directory;
  WriteRecordingSpeechProgram(directory);
  const EngineRun run = RunEngine(directory, std::string("speech on\n") + GAME);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  const std::string marker = "Black(1): ";
  const auto at = run.output.rfind(marker);
  ASSERT_NE(at, std::string::npos) << run.output;
  const std::string move = run.output.substr(at + marker.size(), run.output.find('\n', at) - at - marker.size());
  EXPECT_EQ(ReadWholeFile(directory.File("said.txt")), "1\n[" + move + "]\n") << run.output;
}

TEST(SpeechTranscript, AMissingProgramLeavesTheTranscriptAsWithSpeechOff) {
  TestDirectory spoken;
  const EngineRun on = RunEngine(spoken, std::string("speech on\n") + GAME);
  TestDirectory silent;
  const EngineRun off = RunEngine(silent, std::string("speech off\n") + GAME);
  EXPECT_EQ(on.exit_code, 0) << on.output;
  // The thinking lines carry speeds and times of their own, so only the dialogue is compared.
  std::string expected = DropThinking(FromFirstPrompt(off.output));
  const std::string disabled = "Audio output disabled\n";
  ASSERT_NE(expected.find(disabled), std::string::npos) << expected;
  expected.replace(expected.find(disabled), disabled.size(), "Audio output enabled\n");
  EXPECT_EQ(DropThinking(FromFirstPrompt(on.output)), expected);
}

}  // namespace
}  // namespace tolvex
