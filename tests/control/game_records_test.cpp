// "savegame" on the interpreter, in states a transcript cannot reach at will.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/control_block.h"
#include "common/game_state.h"
#include "tests/control/engine_fixture.h"
#include "tests/control/test_directory.h"
#include "tests/control/transcript_support.h"

namespace tolvex {
namespace {

std::string MoveTextOf(const std::string& pgn) { return pgn.substr(pgn.find("\n\n") + 2); }

class SaveGame : public testing::Test {
 protected:
  void SetUp() override {
    command_tests::StartEngineInProcess(directory_.path().string());
    testing::internal::CaptureStdout();
    command_tests::RunLine("new");
    std::snprintf(tag_result, TAG_SIZE, "*");
  }
  void TearDown() override { testing::internal::GetCapturedStdout(); }
  std::string Saved() {
    command_tests::RunLine("savegame " + directory_.File("saved.pgn"));
    return MoveTextOf(ReadWholeFile(directory_.File("saved.pgn")));
  }
  TestDirectory directory_;
};

// A command run under a ponder search sees the game's own move number; the record written
// meanwhile holds only the moves the game made, not what a longer game read before left.
TEST_F(SaveGame, WhilePonderingWritesOnlyTheMovesPlayed) {
  WriteWholeFile(directory_.File("moves.pgn"), "1. e4 e5 2. Nf3\n");
  command_tests::RunLine("read " + directory_.File("moves.pgn"));
  WriteWholeFile(directory_.File("moves.pgn"), "1. e4\n");
  command_tests::RunLine("read " + directory_.File("moves.pgn"));
  ASSERT_EQ(game_wtm, 0);
  control_block->ponder_search.store(1);
  const std::string saved = Saved();
  control_block->ponder_search.store(0);
  EXPECT_EQ(saved, "1. e4 *\n");
}

// A move number set beyond the records leaves a hole that holds no move to write.
TEST_F(SaveGame, StopsAtAHoleInTheGameRecords) {
  WriteWholeFile(directory_.File("moves.pgn"), "1. d4 d5\n");
  command_tests::RunLine("read " + directory_.File("moves.pgn"));
  command_tests::RunLine("mn 5");
  EXPECT_EQ(Saved(), "1. d4 d5 *\n");
}

// "read" takes one game: the next game's tags end it, and its tags stay the game's own.
TEST_F(SaveGame, ReadOfSeveralGamesKeepsTheFirstWithItsTags) {
  WriteWholeFile(directory_.File("games.pgn"),
                 "[Event \"First\"]\n[White \"Ann\"]\n[Result \"1-0\"]\n\n1. e4 e5 1-0\n\n"
                 "[Event \"Second\"]\n[White \"Bo\"]\n[FEN \"4k3/8/8/8/8/8/8/4K2R w K - 0 1\"]\n\n1. O-O *\n");
  command_tests::RunLine("read " + directory_.File("games.pgn"));
  EXPECT_STREQ(tag_event, "First");
  EXPECT_STREQ(tag_white, "Ann");
  EXPECT_STREQ(start_fen, "");
  EXPECT_EQ(Saved(), "1. e4 e5 1-0\n");
}

}  // namespace
}  // namespace tolvex
