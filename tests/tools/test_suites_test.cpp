// What a test run leaves behind for the game's own searches.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/game_state.h"
#include "tests/control/engine_fixture.h"
#include "tests/control/test_directory.h"
#include "tests/control/transcript_support.h"
#include "tools/test_suites.h"

namespace tolvex {
namespace {

// Neither the solutions of the last position nor an exit count may judge a later search,
// whether the suite ran or its file could not be read.
TEST(TestSuites, LeaveNoSolutionsAndTheDefaultExitCount) {
  TestDirectory directory;
  command_tests::StartEngineInProcess(directory.path().string());
  const std::string suite = directory.File("avoid.epd");
  WriteWholeFile(suite, "4k3/8/8/3q4/8/8/3R4/4K3 w - - am Kf1; id \"keep the rook\";\n");
  for (const std::string& name : {suite, directory.File("missing.epd")}) {
    test_exit_count = 1;
    solutions_avoid = 1;
    solution_count = 1;
    ::testing::internal::CaptureStdout();
    RunPositionTestFile(name.c_str());
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(test_exit_count, 99) << output;
    EXPECT_EQ(solution_count, 0) << output;
    EXPECT_EQ(solutions_avoid, 0) << output;
  }
}

}  // namespace
}  // namespace tolvex
