// Line input: files, nesting, over-long and binary lines, the shell permission and input polling.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/control_block.h"
#include "common/game_state.h"
#include "common/input.h"
#include "platform/page_memory.h"
#include "tests/control/transcript_support.h"
#include "tests/platform/silent_standard_input.h"

namespace tolvex {
namespace {

void EnsureControlBlock() {
  if (control_block == nullptr) control_block = new (AllocatePages(sizeof(ControlBlock))) ControlBlock();
}

std::FILE* FileHolding(const std::string& text) {
  std::FILE* file = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), file);
  std::fflush(file);
  std::rewind(file);
  return file;
}

// Takes lines until the end of input: the lines, and the end marked as "<end>".
std::vector<std::string> TakeAll() {
  std::vector<std::string> lines;
  static char line[COMMAND_LINE_SIZE];
  for (int guard = 0; guard < 1000; ++guard) {
    const int taken = TakeInputLine(line, 1);
    if (taken < 0) {
      lines.push_back("<end>");
      break;
    }
    lines.emplace_back(line);
  }
  return lines;
}

TEST(TakeInputLine, LinesOfOneFile) {
  EnsureControlBlock();
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"e2e4\r\n", {"e2e4 ", "<end>"}},
      {"a\r\rb\n", {"a \rb", "<end>"}},
      {"one\ntwo\n", {"one", "two", "<end>"}},
      {"\n\nx\n", {"", "", "x", "<end>"}},
      {"last line without newline", {"last line without newline", "<end>"}},
      {"", {"<end>"}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(PushCommandStream(FileHolding(c.text), 0), 1);
    EXPECT_EQ(TakeAll(), c.lines) << c.text;
    EXPECT_TRUE(ReadingStandardInput());
    EXPECT_EQ(command_source, stdin);
  }
}

TEST(TakeInputLine, OverLongLinesAreCutNeverSpilled) {
  EnsureControlBlock();
  const std::string huge(3 * COMMAND_LINE_SIZE + 17, 'x');
  ASSERT_EQ(PushCommandStream(FileHolding(huge + "\nnext\n" + huge), 0), 1);
  const std::vector<std::string> lines = TakeAll();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], std::string(COMMAND_LINE_SIZE - 1, 'x'));
  EXPECT_EQ(lines[1], "next");
  EXPECT_EQ(lines[2], std::string(COMMAND_LINE_SIZE - 1, 'x'));
  EXPECT_EQ(lines[3], "<end>");
}

TEST(TakeInputLine, BinaryBytesStayInsideTheirLine) {
  EnsureControlBlock();
  std::string text;
  for (int i = 0; i < 5000; ++i) text.push_back(static_cast<char>(i * 37 % 256));
  text += "\nquit\n";
  ASSERT_EQ(PushCommandStream(FileHolding(text), 0), 1);
  const std::vector<std::string> lines = TakeAll();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 2], "quit");
  EXPECT_EQ(lines.back(), "<end>");
}

// The last line of an inner file is not joined to the outer file's next line, the outer
// file goes on after the inner one ends, and only the outer end is reported.
TEST(TakeInputLine, NestedFilesResumeTheFileThatOpenedThem) {
  EnsureControlBlock();
  static char line[COMMAND_LINE_SIZE];
  ASSERT_EQ(PushCommandStream(FileHolding("outer 1\nouter 2\nouter 3"), 0), 1);
  ASSERT_EQ(TakeInputLine(line, 1), 1);
  EXPECT_STREQ(line, "outer 1");
  ASSERT_EQ(PushCommandStream(FileHolding("inner 1\ninner tail"), 1, FileEnd::kResumesOpener), 1);
  EXPECT_EQ(TakeAll(), (std::vector<std::string>{"inner 1", "inner tail", "outer 2", "outer 3", "<end>"}));
}

// A command file that ends without "exit" hands reading back to standard input, unreported;
// only the end of standard input is the end of input, reported once to a waiting call.
TEST(TakeInputLine, TheEndOfACommandFileIsNotTheEndOfInput) {
  EnsureControlBlock();
  SilentStandardInput input;
  static char line[COMMAND_LINE_SIZE];
  input.Type("typed\n", 6);
  ASSERT_EQ(PushCommandStream(FileHolding("from file\nlast"), 1, FileEnd::kResumesOpener), 1);
  ASSERT_EQ(TakeInputLine(line, 1), 1);
  EXPECT_STREQ(line, "from file");
  ASSERT_EQ(TakeInputLine(line, 1), 1);
  EXPECT_STREQ(line, "last");
  ASSERT_EQ(TakeInputLine(line, 1), 1);
  EXPECT_STREQ(line, "typed");
  EXPECT_TRUE(ReadingStandardInput());
  input.End();
  EXPECT_EQ(TakeInputLine(line, 1), -1);
}

// The end of standard input met by a poll (Ctrl-D at a terminal is read only once) is kept
// for the waiting call that follows, and a poll still reports it as waiting input.
TEST(TakeInputLine, AnEndMetWhilePollingIsReportedToTheNextWaitingCall) {
  EnsureControlBlock();
  SilentStandardInput input;
  static char line[COMMAND_LINE_SIZE];
  input.Type("half", 4);
  input.End();
  EXPECT_EQ(TakeInputLine(line, 0), 0);  // one refill reads the half line
  EXPECT_EQ(TakeInputLine(line, 0), 1);  // the next meets the end, which makes it whole
  EXPECT_STREQ(line, "half");
  EXPECT_EQ(TakeInputLine(line, 0), 0);
  EXPECT_NE(PollPendingInput(), 0);
  EXPECT_FALSE(RefillInputBuffer());
  EXPECT_EQ(TakeInputLine(line, 1), -1);
}

TEST(TakeInputLine, ExitClosesOnlyTheInnermostFile) {
  EnsureControlBlock();
  static char line[COMMAND_LINE_SIZE];
  ASSERT_EQ(PushCommandStream(FileHolding("a\nb\n"), 0), 1);
  ASSERT_EQ(PushCommandStream(FileHolding("x\ny\nz\n"), 0), 1);
  ASSERT_EQ(TakeInputLine(line, 1), 1);
  EXPECT_STREQ(line, "x");
  CloseCommandFile();
  EXPECT_FALSE(ReadingStandardInput());
  EXPECT_EQ(TakeAll(), (std::vector<std::string>{"a", "b", "<end>"}));
  CloseCommandFile();  // nothing to close at the console
  EXPECT_TRUE(ReadingStandardInput());
}

TEST(PushCommandStream, NestsAtMostSixteenDeep) {
  EnsureControlBlock();
  control_block->display_mask = SHOW_DEFAULT;
  for (int depth = 1; depth <= COMMAND_FILE_DEPTH; ++depth) {
    const FileEnd end = depth == 1 ? FileEnd::kReported : FileEnd::kResumesOpener;
    ASSERT_EQ(PushCommandStream(FileHolding("line " + std::to_string(depth) + "\n"), 0, end), 1) << depth;
  }
  testing::internal::CaptureStdout();
  EXPECT_EQ(PushCommandStream(FileHolding("too deep\n"), 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR!  command files nested more than 16 deep\n");
  std::vector<std::string> expected;
  for (int depth = COMMAND_FILE_DEPTH; depth >= 1; --depth) expected.push_back("line " + std::to_string(depth));
  expected.push_back("<end>");
  EXPECT_EQ(TakeAll(), expected);
}

// A file is known by whatever path names it, for as long as it is being read.
TEST(CommandFileBeingRead, NamesTheFilesOfTheChainOnly) {
  EnsureControlBlock();
  TestDirectory directory;
  WriteWholeFile(directory.File("outer.txt"), "one\n");
  WriteWholeFile(directory.File("other.txt"), "");
  ASSERT_EQ(PushCommandStream(std::fopen(directory.File("outer.txt").c_str(), "r"), 0), 1);
  ASSERT_EQ(PushCommandStream(FileHolding("inner\n"), 1, FileEnd::kResumesOpener), 1);
  EXPECT_TRUE(CommandFileBeingRead(directory.File("outer.txt").c_str()));
  EXPECT_TRUE(CommandFileBeingRead((directory.path() / "." / "outer.txt").string().c_str()));
  EXPECT_FALSE(CommandFileBeingRead(directory.File("other.txt").c_str()));
  EXPECT_FALSE(CommandFileBeingRead("/nonexistent/dir/commands.txt"));
  EXPECT_EQ(TakeAll(), (std::vector<std::string>{"inner", "one", "<end>"}));
  EXPECT_FALSE(CommandFileBeingRead(directory.File("outer.txt").c_str()));
}

TEST(TakeShellPermission, OnlyTheLineJustTakenFromAnInputFile) {
  EnsureControlBlock();
  static char line[COMMAND_LINE_SIZE];
  ASSERT_EQ(PushCommandStream(FileHolding("!echo from rc\n"), 0), 1);
  ASSERT_EQ(TakeInputLine(line, 1), 1);
  EXPECT_EQ(TakeShellPermission(line), 0);
  EXPECT_EQ(TakeInputLine(line, 1), -1);

  ASSERT_EQ(PushCommandStream(FileHolding("!echo from input\n"), 1), 1);
  ASSERT_EQ(TakeInputLine(line, 1), 1);
  EXPECT_EQ(TakeShellPermission("!echo built by a command"), 0);
  ASSERT_EQ(PushCommandStream(FileHolding("!echo again\n"), 1), 1);
  ASSERT_EQ(TakeInputLine(line, 1), 1);
  EXPECT_EQ(TakeShellPermission(line), 1);
  EXPECT_EQ(TakeShellPermission(line), 0);  // once only
  while (!ReadingStandardInput()) CloseCommandFile();
}

}  // namespace
}  // namespace tolvex

namespace tolvex {
namespace {

// The engine's own search sees input only from a terminal or an interface, never the lines
// of a command file; analysis and pondering (no own search) see every source, its end too.
TEST(PollPendingInput, AnOwnSearchPollsOnlyWhereSomeoneCanTypeAnalysisAlways) {
  EnsureControlBlock();
  SilentStandardInput input;
  static char line[COMMAND_LINE_SIZE];
  control_block->own_move_search = 1;
  input.Type("first\nsecond\nhalf", 18);
  xboard_mode = 0;
  EXPECT_EQ(PollPendingInput(), 0);  // a console on a pipe
  xboard_mode = 1;
  EXPECT_NE(PollPendingInput(), 0);
  batch_flag = 1;
  EXPECT_EQ(PollPendingInput(), 0);
  batch_flag = 0;
  ASSERT_EQ(TakeInputLine(line, 0), 1);
  EXPECT_STREQ(line, "first");
  EXPECT_EQ(PollPendingInput(), 1);  // "second" is pending
  ASSERT_EQ(PushCommandStream(FileHolding("from file\n"), 1, FileEnd::kResumesOpener), 1);
  EXPECT_EQ(PollPendingInput(), 0);
  EXPECT_EQ(TakeInputLine(line, 0), 0);
  xboard_mode = 0;
  control_block->own_move_search = 0;
  EXPECT_EQ(PollPendingInput(), 1);  // the file's next line
  EXPECT_EQ(TakeInputLine(line, 0), 1);
  EXPECT_STREQ(line, "from file");
  EXPECT_EQ(TakeInputLine(line, 0), 1);  // the file ended: back to standard input
  EXPECT_STREQ(line, "second");
  EXPECT_EQ(TakeInputLine(line, 0), 0);  // half a line
  EXPECT_EQ(PollPendingInput(), 0);
  input.Type("\n", 1);
  EXPECT_EQ(TakeInputLine(line, 0), 1);
  EXPECT_STREQ(line, "half");
  EXPECT_EQ(PollPendingInput(), 0);  // nothing typed
  input.End();
  EXPECT_NE(PollPendingInput(), 0);  // the end is waiting input too
  EXPECT_EQ(TakeInputLine(line, 1), -1);
}

}  // namespace
}  // namespace tolvex
