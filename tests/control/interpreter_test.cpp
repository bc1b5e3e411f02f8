// The interpreter's frame: results, splitting, refusal under a search, re-entry.
#include "control/interpreter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/control_block.h"
#include "common/game_state.h"
#include "common/input.h"
#include "tests/control/engine_fixture.h"
#include "tests/control/test_directory.h"
#include "tools/perft.h"

namespace tolvex::command_tests {
namespace {

// Command lines go through RunLine, and the tests check the code it returns together with the
// engine state it leaves, such as the split words, the side to move and the pending new game. The
// engine lives in the test process and is started on a temporary directory before each test. No
// search has to run for the refusal tests: setting own_move_search or ponder_search is enough to
// make the interpreter see one. Since start_fen is a stored text, tests send "savepos *" to bring
// it up to date before they compare positions.
class Interpreter : public testing::Test {
 protected:
  void SetUp() override { root_ = StartEngineInProcess(directory_.path().string()); }
  // The flags are global, and a failed ASSERT leaves a test early; clearing them here keeps a
  // pretended search or xboard mode from reaching the next test.
  void TearDown() override {
    control_block->own_move_search = 0;
    control_block->ponder_search = 0;
    xboard_mode = 0;
  }
  TestDirectory directory_;
  SmpBlock* root_ = nullptr;
};

// A line of nothing but separators counts as empty and is done, not refused. "und" is no command
// because "undo" must be typed in full, while "m" is enough for "move" and asks for a search.
TEST_F(Interpreter, EmptyLinesCommentsAndNonCommands) {
  const struct {
    const char* line;
    int result;
  } cases[] = {
      {"", CMD_DONE},           {"  \t ;;; ", CMD_DONE},  {"# anything at all", CMD_DONE},
      {"#", CMD_DONE},          {"ed", CMD_NOT_COMMAND},  {"e2e4", CMD_NOT_COMMAND},
      {"Nf3", CMD_NOT_COMMAND}, {"und", CMD_NOT_COMMAND}, {"zz create", CMD_DONE},
      {"hash=4m", CMD_DONE},    {"m", CMD_START_SEARCH},  {"go", CMD_START_SEARCH},
      {"new", CMD_STOP_SEARCH}, {"playother", CMD_DONE},
  };
  for (const auto& row : cases) EXPECT_EQ(RunLine(row.line), row.result) << row.line;
}

// "a/b/c/d/e/f/g" has six slashes and falls into seven words. One slash more and the argument
// stays whole, which is what keeps a FEN placement, with its seven slashes, in one word.
TEST_F(Interpreter, SplitsAtSlashesOnlyWithFewerThanSevenOfThem) {
  RunLine("a/b/c/d/e/f/g");
  EXPECT_EQ(command_word_count, 7);
  EXPECT_STREQ(command_words[6], "g");
  RunLine("zz a/b/c/d/e/f/g/h");
  EXPECT_EQ(command_word_count, 2);
  EXPECT_STREQ(command_words[1], "a/b/c/d/e/f/g/h");
  RunLine("sd/12");
  EXPECT_EQ(command_word_count, 2);
  EXPECT_STREQ(command_words[1], "12");
  // The equals sign, semicolon and tab all separate here, giving hash, 64m, x and y.
  RunLine("hash=64m;x\ty");
  EXPECT_EQ(command_word_count, 4);
}

TEST_F(Interpreter, ShellEscapeNeverRunsForLinesACommandBuilt) {
  const std::string marker = directory_.File("shell-ran");
  EXPECT_EQ(RunLine("!touch " + marker), CMD_DONE);
  // The return code is the same whether or not a shell ran, so the missing marker file is the real
  // evidence.
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(Interpreter, CommandsThatNeedAnIdleEngineAreRefusedWhileSearching) {
  RunLine("e4");  // not a command: the position stays the start position
  char before[START_FEN_SIZE];
  RunLine("savepos *");
  // The copy is needed because the later "savepos *" writes over start_fen.
  std::strcpy(before, start_fen);
  control_block->own_move_search = 1;
  // The list covers abbreviations, a bare FEN line and both forms of book creation, since each
  // reaches its command by another way through the keyword table. "book off" further down is still
  // accepted: the refusal depends on the arguments as well as the word.
  const char* refused[] = {"flip",
                           "flop",
                           "white",
                           "whit",
                           "black",
                           "go",
                           "move",
                           "reset 1",
                           "undo",
                           "remove",
                           "setboard 8/8/8/8/8/8/8/K6k w",
                           "8/8/8/8/8/8/8/K6k w",
                           "edit",
                           "search e4",
                           "perft 1",
                           "analyze",
                           "bench",
                           "cache 1m",
                           "hash 1m",
                           "hashp 1m",
                           "input x",
                           "book create x",
                           "x create",
                           "egtb",
                           "time 100",
                           "score",
                           "variant"};
  for (const char* line : refused) EXPECT_EQ(RunLine(line), CMD_REFUSED) << line;
  // These two are not refused but answer that the search has to stop.
  EXPECT_EQ(RunLine("force"), CMD_STOP_SEARCH);
  EXPECT_EQ(RunLine("smpmt 2"), CMD_STOP_SEARCH);
  EXPECT_EQ(RunLine("mt"), CMD_DONE);
  EXPECT_EQ(RunLine("hard"), CMD_DONE);
  EXPECT_EQ(RunLine("savepos"), CMD_DONE);
  EXPECT_EQ(RunLine("book off"), CMD_DONE);
  EXPECT_EQ(RunLine("egtb 4"), CMD_REFUSED);  // even the piece limit waits for the search
  // Cleared first, so that the 1 checked below can only come from "new", which leaves a note of
  // the new game while a search is on.
  new_game_pending = 0;
  EXPECT_EQ(RunLine("new"), CMD_STOP_SEARCH);
  EXPECT_EQ(new_game_pending, 1);
  xboard_mode = 1;
  // The same line was refused above outside xboard mode.
  EXPECT_EQ(RunLine("time 100"), CMD_DONE);
  xboard_mode = 0;
  control_block->own_move_search = 0;
  control_block->ponder_search = 1;
  EXPECT_EQ(RunLine("flip"), CMD_REFUSED);
  control_block->ponder_search = 0;
  new_game_pending = 0;
  // Return codes alone would not show a refused line that still changed the board, so the present
  // position is written out and compared with the one saved at the start.
  RunLine("savepos *");
  EXPECT_STREQ(start_fen, before);
}

// In the start position White is to move, so "go" gives the engine White and the two name tags
// change places. A second swap on "move" would put the engine's name back on Black.
TEST_F(Interpreter, GoPutsTheEngineNameOnTheSideItNowPlays) {
  std::strcpy(tag_white, "unknown");
  std::strcpy(tag_black, "Tolvex 21.6 RV");
  force_mode = 1;
  EXPECT_EQ(RunLine("go"), CMD_START_SEARCH);
  EXPECT_STREQ(tag_white, "Tolvex 21.6 RV");
  EXPECT_STREQ(tag_black, "unknown");
  EXPECT_EQ(force_mode, 0);
  EXPECT_EQ(RunLine("move"), CMD_START_SEARCH);  // already its name: nothing swapped
  EXPECT_STREQ(tag_white, "Tolvex 21.6 RV");
}

TEST_F(Interpreter, ForceInXboardModeStopsEvenWhenIdle) {
  xboard_mode = 1;
  force_mode = 0;
  // No search flag is set here, yet the answer is still to stop, unlike a plain CMD_DONE.
  EXPECT_EQ(RunLine("force"), CMD_STOP_SEARCH);
  EXPECT_EQ(force_mode, 1);
  xboard_mode = 0;
}

TEST_F(Interpreter, ExitInAnalyzeModeIsLeftToAnalyzeMode) {
  analyzing = 1;
  EXPECT_EQ(RunLine("exit"), CMD_NOT_COMMAND);
  // TearDown does not clear this flag; the EXPECT above cannot leave the test early, so the line
  // is always reached.
  analyzing = 0;
  EXPECT_EQ(RunLine("exit"), CMD_DONE);
}

TEST_F(Interpreter, ReenteredLinesAreBoundedAndLoseTheirNewline) {
  std::string long_line = "mn 5 " + std::string(3 * COMMAND_LINE_SIZE, 'x');
  EXPECT_EQ(RunLine(long_line), CMD_DONE);
  // The line is cut to the buffer size less one, which leaves room for the closing zero. "mn 5"
  // stands at the front and survives the cut, so the move number is still set.
  EXPECT_EQ(std::strlen(command_line), static_cast<std::size_t>(COMMAND_LINE_SIZE - 1));
  EXPECT_EQ(control_block->game_move_number, 5);
  RunLine("savepos " + directory_.File("p.fen") + "\n");
  // Had the newline stayed, it would have become part of the file name and this exact name would
  // not exist.
  EXPECT_TRUE(std::filesystem::exists(directory_.File("p.fen")));
}

TEST_F(Interpreter, SetUpRecordsTheStartPositionAndResetReturnsToIt) {
  RunLine("setboard 4k3/8/8/8/8/8/4P3/4K3 b - -");
  EXPECT_STREQ(start_fen, "4k3/8/8/8/8/8/4P3/4K3 b -");
  EXPECT_EQ(game_wtm, 0);
  EXPECT_EQ(control_block->game_move_number, 1);
  // Move 1 of this game begins with Black to move, so going back to it must not hand the move to
  // White.
  RunLine("reset 1");
  EXPECT_EQ(game_wtm, 0);
  RunLine("savepos *");
  EXPECT_STREQ(start_fen, "4k3/8/8/8/8/8/4P3/4K3 b -");
}

TEST_F(Interpreter, SidesAreNotHandedOverIntoAnIllegalPosition) {
  RunLine("setboard 4k3/8/8/8/8/8/8/4R1K1 b - -");  // black in check, to move
  EXPECT_EQ(game_wtm, 0);
  RunLine("white");  // white could take the king
  EXPECT_EQ(game_wtm, 0);
  // Without the rook neither king is in check, so both commands may now take effect; this shows
  // that the refusal above came from the position.
  RunLine("setboard 4k3/8/8/8/8/8/8/6K1 w - -");
  RunLine("black");
  EXPECT_EQ(game_wtm, 0);
  RunLine("white");
  EXPECT_EQ(game_wtm, 1);
}

TEST_F(Interpreter, AnEditorCutOffByTheEndOfItsInputLeavesASoundPosition) {
  std::FILE* lines = std::tmpfile();
  std::fputs("#\nKe1\nRh1\n", lines);
  std::rewind(lines);
  // If the stream were not taken, "edit" would go on to read the test's own standard input, so the
  // test stops here.
  ASSERT_EQ(PushCommandStream(lines, 0), 1);
  EXPECT_EQ(RunLine("edit"), CMD_DONE);
  while (!ReadingStandardInput()) CloseCommandFile();
  // No black king: the start position, whose castling and keys agree with its squares.
  const BoardState& position = RootBlock()->board_state;
  EXPECT_EQ(position.black_king, E8);
  EXPECT_EQ(position.board[D1], PIECE_QUEEN);
  EXPECT_EQ(RootBlock()->ply_status[0].white_castling, 3);
  RunLine("savepos *");
  EXPECT_STREQ(start_fen, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
}

TEST_F(Interpreter, PerftCountsWithoutChangingThePosition) {
  RunLine("savepos *");
  const std::string before = start_fen;
  const struct {
    const char* line;
    std::uint64_t total;
  } cases[] = {{"perft 1", 20}, {"perft 2", 400}, {"perft 3", 8902}};
  for (const auto& row : cases) {
    EXPECT_EQ(RunLine(row.line), CMD_DONE);
    EXPECT_EQ(perft_total, row.total) << row.line;
    // Without this the comparison would look at the text saved before perft and could never fail.
    RunLine("savepos *");
    EXPECT_EQ(before, start_fen) << row.line;
  }
  // The side to move can take the king: no legal tree at all.
  RunLine("setboard 4k3/8/8/8/8/8/8/4R1K1 b - -");
  // Set by hand because the "white" command does not hand over the move in this position.
  game_wtm = 1;
  RunLine("perft 2");
  EXPECT_EQ(perft_total, 0u);
}

}  // namespace
}  // namespace tolvex::command_tests
