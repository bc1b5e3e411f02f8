// After every test, forget the tables a tablebase test registered, so that tests run in one
// process do not probe them.
#include <gtest/gtest.h>

#include "tablebase_test_support.h"

namespace tolvex::testing {
namespace {

class ForgetTablebases : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    if (!test_tables_set_up) return;
    SetUpTablebasesFrom("/nonexistent-tolvex-tables");
    tb_probe_limit = 0;
    test_tables_set_up = false;
  }
};

const bool forget_tablebases_after_each_test = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetTablebases);
  return true;
}();

}  // namespace
}  // namespace tolvex::testing
