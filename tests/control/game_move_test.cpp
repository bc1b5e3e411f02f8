// Moves played into the game and the commands run before start-up, inside the process.
#include <gtest/gtest.h>

#include <cstring>

#include "board/lookup_tables.h"
#include "board/move_generation.h"
#include "board/position_setup.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "control/game_loop.h"
#include "control/startup.h"
#include "platform/page_memory.h"

namespace tolvex {
namespace {

// Plays moves through CommitGameMove on the process-wide root block and checks RunsBeforeStartup
// against a table of command lines. FreshStartPosition creates the blocks and board tables on its
// first call, keeps them for later tests and sets the start position anew each time, so a game
// test must call it before its first move. FindMove then turns a pair of squares into the
// generated move word that CommitGameMove takes.
SmpBlock* FreshStartPosition() {
  static bool tables_built = false;
  if (control_block == nullptr) control_block = new (AllocatePages(sizeof(ControlBlock))) ControlBlock();
  if (control_block->block_table[0] == nullptr)
    control_block->block_table[0] = new (AllocatePages(sizeof(SmpBlock))) SmpBlock();
  if (!tables_built) BuildBoardTables();
  tables_built = true;
  start_fen[0] = 0;
  SetUpStartPosition(&RootBlock()->ply_status[0]);
  return RootBlock();
}

// Generates the moves at ply 0 and returns the first one with these squares. A miss records a test
// failure without stopping the test and returns 0.
MoveWord FindMove(SmpBlock* block, int wtm, int from, int to) {
  MoveWord list[MAX_MOVES_PER_POSITION];
  MoveWord* end = ListAllMoves(block, 0, wtm, list);
  for (MoveWord* move = list; move < end; ++move)
    if (MoveFrom(*move) == from && MoveTo(*move) == to) return *move;
  ADD_FAILURE() << "no move " << from << "-" << to;
  return 0;
}

// Knights going out and back for hundreds of reversible plies never write past the list,
// leave room for the search path behind the game keys, and keep the newest keys.
TEST(CommitGameMove, RepetitionListStaysInBoundsAndRestartsAfterAPawnMove) {
  SmpBlock* root = FreshStartPosition();
  ASSERT_EQ(root->repetition_count, 0);
  // Each row is side to move, from and to. Four plies bring both knights home, which is why the
  // key four plies back must match.
  const int shuttle[4][3] = {{1, G1, F3}, {0, G8, F6}, {1, F3, G1}, {0, F6, G8}};
  for (int ply = 0; ply < 1000; ++ply) {
    const auto& step = shuttle[ply % 4];
    CommitGameMove(root, step[0], FindMove(root, step[0], step[1], step[2]));
    ASSERT_LE(root->repetition_count + MAX_SEARCH_PLY + 2, 256) << ply;
    // The count grows by one per ply at first, so ply 0 needs at least 1 and ply 126 at least 127.
    // From then on old keys may be dropped, but never below 127.
    ASSERT_GE(root->repetition_count, ply < 127 ? ply + 1 : 127) << ply;
    ASSERT_EQ(root->repetition_keys[root->repetition_count], root->board_state.hash_key);
    // The position four plies back is the same one.
    if (root->repetition_count >= 4) {
      ASSERT_EQ(root->repetition_keys[root->repetition_count - 4], root->board_state.hash_key) << ply;
    }
  }
  // 1000 is a multiple of 4, so the knights are home and White is to move.
  CommitGameMove(root, 1, FindMove(root, 1, E2, E4));
  EXPECT_EQ(root->repetition_count, 0);
  EXPECT_EQ(root->repetition_keys[0], root->board_state.hash_key);
  EXPECT_EQ(root->ply_status[0].fifty_move_count, 0);
}

TEST(CommitGameMove, CastlingDuringTheGameKeepsNoNegativeStatus) {
  SmpBlock* root = FreshStartPosition();
  const int moves[][3] = {{1, E2, E4}, {0, E7, E5}, {1, G1, F3}, {0, B8, C6}, {1, F1, C4}, {0, G8, F6}, {1, E1, G1}};
  for (const auto& m : moves) CommitGameMove(root, m[0], FindMove(root, m[0], m[1], m[2]));
  EXPECT_EQ(root->board_state.board[G1], PIECE_KING);
  EXPECT_EQ(root->board_state.board[F1], PIECE_ROOK);
  EXPECT_GE(root->ply_status[0].white_castling, 0);
  EXPECT_EQ(root->ply_status[0].white_castling, 0);
  // Black has moved only a pawn and two knights, so its castling status is untouched.
  EXPECT_EQ(root->ply_status[0].black_castling, 3);
}

// A shortened name such as "logp=x" counts as early, and so does "log" with a plain number. A
// signed number, on/off, or the word later in the line does not.
TEST(RunsBeforeStartup, OnlyDirectoryCommandsAndLog) {
  const struct {
    const char* line;
    bool early;
  } cases[] = {
      {"logpath=/tmp/logs", true}, {"bookpath /books", true}, {"perspath=.", true},
      {"tbpath=(a;b)", true},      {"log off", false},        {"log=5", true},
      {"log on", false},           {"log 12", true},          {"log +3 tail.txt", false},
      {"logp=x", true},            {"savegame x.log", false}, {"input mypath.txt", false},
      {"zzzpath", false},          {"", false},               {"lo x.log", false},
      {"catalog", false},          {"personality load log.prs", false},
  };
  for (const auto& c : cases) EXPECT_EQ(RunsBeforeStartup(c.line), c.early) << c.line;
}

}  // namespace
}  // namespace tolvex
