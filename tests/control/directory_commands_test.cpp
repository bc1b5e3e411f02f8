// The four directory commands on the interpreter: the list form, shortened words, the
// command-line-only refusal.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/game_state.h"
#include "tests/control/engine_fixture.h"
#include "tests/control/test_directory.h"

namespace tolvex {
namespace {

// Runs single command lines against an engine started inside the test process. The path buffers
// are globals shared by the whole process, so each test saves them first and puts them back
// afterwards, leaving it free to overwrite them.
class DirectoryCommands : public testing::Test {
 protected:
  void SetUp() override {
    command_tests::StartEngineInProcess(directory_.path().string());
    // Copied after the engine has started, so TearDown brings back the values start-up left, not
    // those from before it.
    for (int i = 0; i < 4; ++i) std::memcpy(saved_[i], fields_[i], PATH_SIZE);
  }
  void TearDown() override {
    for (int i = 0; i < 4; ++i) std::memcpy(fields_[i], saved_[i], PATH_SIZE);
  }
  std::string Run(const std::string& line) {
    testing::internal::CaptureStdout();
    command_tests::RunLine(line);
    return testing::internal::GetCapturedStdout();
  }
  TestDirectory directory_;
  // These point at the engine's own buffers, and saved_ uses the same index for each.
  char* fields_[4] = {bookpath, perspath, logpath, tbpath};
  char saved_[4][PATH_SIZE];
};

// A shortened word sets the directory of the command it is, as the whole word does.
TEST_F(DirectoryCommands, SetTheDirectoryTheKeywordNames) {
  const struct {
    const char* line;
    const char* field;  // "book", "pers", "log" or "tb"
    const char* value;
    // Compared exactly, so an empty string demands silence: perspath with two bracketed paths must
    // print nothing and still leave ".".
    const char* output;
  } cases[] = {
      {"tbpath (/t/one;/t/two)", "tb", "/t/one;/t/two", ""},
      {"tbpath=/t/a;b", "tb", "/t/a;b", ""},
      {"perspath /p/q", "pers", "/p/q", ""},
      {"perspath (/p/one;/p/two)", "pers", ".", ""},
      {"tbp /t/short", "tb", "/t/short", ""},
      {"boo /b/short", "book", ".", "ERROR -- this must be used on command line only\n"},
      {"tbpath (/t/open", "tb", "./TB", "ERROR multiple paths must be enclosed in ( and )\n"},
      // Refused after start-up: nothing changes.
      {"bookpath /b/late", "book", ".", "ERROR -- this must be used on command line only\n"},
      {"logpath (/l/x;/l/y)", "log", "<log>", "ERROR -- this must be used on command line only\n"},
      {"logpath /nonexistent/dir", "log", "<log>", "ERROR -- this must be used on command line only\n"},
      {"tbpath", "tb", "./TB", "usage:  bookpath|perspath|logpath|tbpath <path>\n"},
  };
  for (const auto& c : cases) {
    // Earlier cases overwrite these buffers, and the refused lines are checked against exactly
    // these starting values.
    std::strcpy(bookpath, ".");
    std::strcpy(perspath, ".");
    std::strcpy(tbpath, "./TB");
    std::strcpy(logpath, directory_.path().c_str());
    EXPECT_EQ(Run(c.line), c.output) << c.line;
    const std::string name = c.field;
    const char* field = name == "book" ? bookpath : name == "pers" ? perspath : name == "log" ? logpath : tbpath;
    // The temporary directory's path is known only at run time, so the table holds "<log>" in its
    // place.
    const std::string value = std::strcmp(c.value, "<log>") == 0 ? directory_.path().string() : c.value;
    EXPECT_EQ(std::string(field), value) << c.line;
  }
}

TEST_F(DirectoryCommands, OverlongDirectoriesAreCutToTheField) {
  const std::string directory(300, 'd');
  Run("tbpath " + directory);
  // The expected length is the smallest of 300, COMMAND_WORD_SIZE - 1 and PATH_SIZE - 1.
  EXPECT_EQ(std::string(tbpath), directory.substr(0, COMMAND_WORD_SIZE - 1).substr(0, PATH_SIZE - 1));
}

}  // namespace
}  // namespace tolvex
