// A process for the search tests: the shared record, the root block and the tables, made once;
// the search settings put back to their start-up values before each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/control_block.h"
#include "common/game_state.h"
#include "common/smp_block.h"

namespace tolvex::testing {

// Creates the shared record, the root block and the hash tables the first time.
void EnsureSearchProcess();
// The start-up values of every setting the search reads.
void ResetSearchSettings();
// Builds the board tables too (needs the board room).
void EnsureBoardTables();
// Sets up a position from a FEN (placement, side, castling, en passant) on the root block.
void LoadTestPosition(const std::string& fen);

class SearchRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureSearchProcess();
    ResetSearchSettings();
  }
};

// Masks what depends on the clock: the time column of search lines ("TTTTTT"), and the
// values of "time=", "elap=", "nps=" and "time limit".
std::string MaskSearchTimes(const std::string& text);

}  // namespace tolvex::testing
