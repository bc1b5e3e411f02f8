// The numbered log and game history files and the game records in them.
#include "control/game_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/control_block.h"
#include "common/game_state.h"
#include "test_directory.h"
#include "platform/page_memory.h"

namespace tolvex {
namespace {

// Both fixtures call this first, so whichever test runs first builds the block and later tests
// reuse it. The block is constructed in place on memory from AllocatePages, and nothing here frees
// it. Fields that a test depends on must therefore be set again in SetUp.
void EnsureControlBlock() {
  if (control_block == nullptr) control_block = new (AllocatePages(sizeof(ControlBlock))) ControlBlock();
}

// The text matters: a test that reads "kept" back knows the file was neither truncated nor
// rewritten.
void Touch(const std::string& name) { std::ofstream(name) << "kept\n"; }

std::string Contents(std::FILE* file) {
  // Flushing comes first so that records still in the stream's buffer are counted. The read then
  // starts at byte 0 and leaves the position at the end of the file.
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char buffer[256];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0) text.append(buffer, count);
  return text;
}

// Numbering depends on the globals logpath and log_number, so each test gets an empty directory
// and a count from 0, and both globals are put back afterwards.
class LogNumbering : public testing::Test {
 protected:
  void SetUp() override {
    EnsureControlBlock();
    saved_number_ = log_number;
    // logpath is a buffer that the next line overwrites, so its text has to be copied, not its
    // address.
    std::snprintf(saved_path_, sizeof(saved_path_), "%s", logpath);
    std::snprintf(logpath, sizeof(logpath), "%s", directory_.path().c_str());
    log_number = 0;
  }
  void TearDown() override {
    log_number = saved_number_;
    std::snprintf(logpath, sizeof(logpath), "%s", saved_path_);
  }
  TestDirectory directory_;
  int saved_number_ = 0;
  char saved_path_[PATH_SIZE] = "";
};

// Neither file of a pair may exist; later games skip taken numbers too; no cap at 300.
TEST_F(LogNumbering, TakesTheLowestNumberWhoseFilesAreBothFree) {
  // Each list ends with a null pointer, which the loop below relies on, so a row holds at most
  // three names. In the fourth row log.001 blocks 1 and game.002 blocks 2, giving 3; then log.004
  // blocks 4, giving 5.
  const struct {
    const char* existing[4];
    int first;
    int second;
  } cases[] = {
      {{nullptr}, 1, 2},
      {{"log.001", "log.002", nullptr}, 3, 4},
      {{"game.001", nullptr}, 2, 3},
      {{"log.001", "game.002", "log.004", nullptr}, 3, 5},
      {{"log.003", nullptr}, 1, 2},
  };
  for (const auto& c : cases) {
    // A directory for each case, because files left by an earlier row would block numbers in the
    // next.
    TestDirectory fresh;
    std::snprintf(logpath, sizeof(logpath), "%s", fresh.path().c_str());
    log_number = 0;
    for (const char* const* name = c.existing; *name != nullptr; ++name) Touch(fresh.File(*name));
    EXPECT_EQ(ChooseLogFileNumber(), c.first);
    EXPECT_EQ(ChooseLogFileNumber(), c.second);
  }
}

TEST_F(LogNumbering, GoesPastThreeHundred) {
  for (int n = 1; n <= 301; ++n) {
    char name[32];
    std::snprintf(name, sizeof(name), "log.%03d", n);
    Touch(directory_.File(name));
  }
  EXPECT_EQ(ChooseLogFileNumber(), 302);
}

TEST_F(LogNumbering, AStartNumberGivenBeforehandIsKeptWhenFree) {
  log_number = 7;
  Touch(directory_.File("game.007"));
  EXPECT_EQ(ChooseLogFileNumber(), 8);
  // The count is left one past the number returned, which is where the next call begins.
  EXPECT_EQ(log_number, 9);
}

// Another engine may create a number's files between the test and the creation: the claim
// goes on to the next number, leaves the other's files as they were and no half pair behind.
TEST_F(LogNumbering, AClaimTakenMeanwhileGoesToTheNextNumber) {
  // A claim opens both global streams, so the old ones are kept here and the new ones closed
  // before restoring.
  std::FILE* saved_log = log_stream;
  std::FILE* saved_game = game_history_stream;
  Touch(directory_.File("game.003"));
  Touch(directory_.File("log.004"));
  // 3 fails on game.003 and 4 on log.004, so 5 is the first number to get both files. The checks
  // below make sure neither failed try leaves its other half, game.004 or log.003.
  EXPECT_EQ(ClaimGameFilePair(3), 5);
  EXPECT_EQ(std::string(game_file_name), directory_.File("game.005"));
  EXPECT_EQ(std::string(log_file_name), directory_.File("log.005"));
  ASSERT_NE(game_history_stream, nullptr);
  EXPECT_NE(log_stream, nullptr);
  std::ifstream kept(directory_.File("game.003"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept\n");
  EXPECT_FALSE(std::filesystem::exists(directory_.File("game.004")));
  EXPECT_FALSE(std::filesystem::exists(directory_.File("log.003")));
  std::fclose(game_history_stream);
  std::fclose(log_stream);
  game_history_stream = saved_game;
  log_stream = saved_log;
  // In a directory that does not exist no number can succeed, so the claim must give up with -1
  // instead of counting on, and leave the history stream null.
  std::snprintf(logpath, sizeof(logpath), "%s", (directory_.path() / "missing").c_str());
  EXPECT_EQ(ClaimGameFilePair(1), -1);
  EXPECT_EQ(game_history_stream, nullptr);
  game_history_stream = saved_game;
}

class GameRecords : public testing::Test {
 protected:
  void SetUp() override {
    EnsureControlBlock();
    saved_stream_ = game_history_stream;
    game_history_stream = std::tmpfile();
    // Called after each change of stream, here and in TearDown, so that no record state carries
    // over to another file.
    StartGameRecordAfresh();
    control_block->game_move_number = 1;
    game_wtm = 1;
  }
  void TearDown() override {
    std::fclose(game_history_stream);
    game_history_stream = saved_stream_;
    StartGameRecordAfresh();
    control_block->game_move_number = 1;
    game_wtm = 1;
  }
  std::FILE* saved_stream_ = nullptr;
};

TEST_F(GameRecords, FixedTenByteRecordsAtTheirIndex) {
  EXPECT_EQ(GameRecordIndex(1, 1), 0);
  EXPECT_EQ(GameRecordIndex(1, 0), 1);
  // Two records a move, White's first: move 20 for Black is 2 * 19 + 1 = 39.
  EXPECT_EQ(GameRecordIndex(20, 0), 39);
  ASSERT_TRUE(WriteGameRecord(0, "e4"));
  ASSERT_TRUE(WriteGameRecord(1, "e5"));
  ASSERT_TRUE(WriteGameRecord(2, "Nf3"));
  // A record is the move right-aligned in nine characters plus a newline, so record n starts at
  // byte 10 * n.
  EXPECT_EQ(Contents(game_history_stream), "       e4\n       e5\n      Nf3\n");
  ASSERT_TRUE(WriteGameRecord(1, "c5"));  // a replaced move keeps its place
  ASSERT_TRUE(WriteGameRecord(3, "exd8=Q+#extra"));  // never spills into the next record
  EXPECT_EQ(Contents(game_history_stream), "       e4\n       c5\n      Nf3\nexd8=Q+#e\n");
  char word[16];
  ASSERT_TRUE(ReadGameRecord(2, word, sizeof(word)));
  EXPECT_STREQ(word, "Nf3");
  EXPECT_FALSE(ReadGameRecord(4, word, sizeof(word)));  // never written
  EXPECT_STREQ(word, "");
  EXPECT_FALSE(ReadGameRecord(-1, word, sizeof(word)));
  EXPECT_FALSE(WriteGameRecord(-1, "e4"));
  EXPECT_FALSE(WriteGameRecord(GAME_RECORD_LIMIT, "e4"));
  // Writing 39 right after 3 leaves records 4 to 38 unwritten; reading one of them must fail, not
  // return filler as a move.
  ASSERT_TRUE(WriteGameRecord(39, "Kg7"));
  ASSERT_TRUE(ReadGameRecord(39, word, sizeof(word)));
  EXPECT_STREQ(word, "Kg7");
  EXPECT_FALSE(ReadGameRecord(20, word, sizeof(word)));  // the hole before it
}

TEST_F(GameRecords, PassRecordGivesTheMoveAwayAndTakesItBack) {
  TogglePassRecord();
  EXPECT_EQ(game_wtm, 0);
  EXPECT_EQ(control_block->game_move_number, 1);
  EXPECT_EQ(Contents(game_history_stream), "     pass\n");
  TogglePassRecord();
  EXPECT_EQ(game_wtm, 1);
  EXPECT_EQ(control_block->game_move_number, 1);
  EXPECT_EQ(Contents(game_history_stream), "     pass\n");  // taken back, nothing written

  // Black to move at move 5 (records 0..8 played): a pass is record 9 and starts move 6.
  for (int k = 0; k < 9; ++k) WriteGameRecord(k, "Nf3");
  control_block->game_move_number = 5;
  game_wtm = 0;
  TogglePassRecord();
  EXPECT_EQ(game_wtm, 1);
  EXPECT_EQ(control_block->game_move_number, 6);
  // The position goes back from index 10, White at move 6, to index 9, Black at move 5, so the
  // move number has to drop along with the side.
  TogglePassRecord();
  EXPECT_EQ(game_wtm, 0);
  EXPECT_EQ(control_block->game_move_number, 5);
}

}  // namespace
}  // namespace tolvex
