// Running an outside program with one argument and no shell between.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "../control/transcript_support.h"
#include "platform/program_run.h"

namespace tolvex {
namespace {

// A stand-in program that appends its argument count and each argument to said.txt beside it.
void WriteRecordingProgram(const std::string& name) {
  // The printed count exposes a split argument, and the brackets make an empty one visible. "two
  // words" passed whole gives 1 and [two words], while a split one would give 2, [two] and
  // [words].
  WriteWholeFile(name,
                 "#!/bin/sh\n"
                 "out=\"$(dirname \"$0\")/said.txt\"\n"
                 "printf '%s\\n' \"$#\" >> \"$out\"\n"
                 "for word in \"$@\"; do printf '[%s]\\n' \"$word\" >> \"$out\"; done\n");
  chmod(name.c_str(), 0755);
}

TEST(RunProgramWithArgument, TheArgumentArrivesAsOneWordWhateverItHolds) {
  TestDirectory directory;
  const std::string program = directory.File("Orato.exe");
  WriteRecordingProgram(program);
  // Most entries hold characters a shell would act on: spaces, quotes, a semicolon, substitutions,
  // a pipe. The last is empty and must still arrive as one argument, recorded as 1 and [].
  const char* arguments[] = {"e4", "two words", "it's \"quoted\"", "x; touch hacked", "$(touch hacked)",
                             "`touch hacked` | > <", ""};
  std::string expected;
  for (const char* argument : arguments) {
    EXPECT_TRUE(RunProgramWithArgument(program.c_str(), argument)) << argument;
    expected += "1\n[" + std::string(argument) + "]\n";
  }
  EXPECT_EQ(ReadWholeFile(directory.File("said.txt")), expected);
  EXPECT_FALSE(std::filesystem::exists(directory.File("hacked")));
}

// Lines waiting on the engine's standard input stay the engine's.
TEST(RunProgramWithArgument, TheProgramReadsNothingOfTheCallersInput) {
  TestDirectory directory;
  const std::string program = directory.File("reader.exe");
  WriteWholeFile(program, "#!/bin/sh\nif read -r line; then printf '%s' \"$line\" > \"$(dirname \"$0\")/read.txt\"; fi\n");
  chmod(program.c_str(), 0755);
  WriteWholeFile(directory.File("waiting"), "a command for the engine\n");
  // The duplicate keeps the real standard input reachable while descriptor 0 points at the waiting
  // file.
  const int saved = dup(STDIN_FILENO);
  const int waiting = open(directory.File("waiting").c_str(), O_RDONLY);
  ASSERT_GE(waiting, 0);
  dup2(waiting, STDIN_FILENO);
  // The result is kept and checked only after standard input is back in place, so the expectations
  // run with the caller's own input restored.
  const bool ran = RunProgramWithArgument(program.c_str(), "e4");
  dup2(saved, STDIN_FILENO);
  close(waiting);
  close(saved);
  EXPECT_TRUE(ran);
  EXPECT_FALSE(std::filesystem::exists(directory.File("read.txt"))) << ReadWholeFile(directory.File("read.txt"));
}

TEST(RunProgramWithArgument, AMissingOrUnrunnableProgramIsQuietlyNotRun) {
  TestDirectory directory;
  const std::string not_executable = directory.File("plain.exe");
  WriteWholeFile(not_executable, "#!/bin/sh\ntouch ran\n");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(RunProgramWithArgument(directory.File("Orato.exe").c_str(), "e4"));
  EXPECT_FALSE(RunProgramWithArgument(not_executable.c_str(), "e4"));
  // A directory usually carries execute permission too, so a check of that bit alone would not
  // refuse it.
  EXPECT_FALSE(RunProgramWithArgument(directory.path().c_str(), "e4"));
  // The capture works on the file descriptors, so it would also catch text written by a child
  // process.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(std::filesystem::exists(directory.File("ran")));
}

}  // namespace
}  // namespace tolvex
