// The pawn hash table hands back exactly what a fresh computation gives, and never a record
// that a concurrent store tore apart or that a wipe left behind.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "eval/pawn_structure.h"
#include "tests/eval/eval_fixture.h"

namespace tolvex::testing {
namespace {

SmpBlock* WithPawnsSet(const std::string& fen) {
  SmpBlock* block = EvalPosition(fen);
  block->both_pawns = block->board_state.w_pawn | block->board_state.b_pawn;
  return block;
}

TEST(PawnHashTable, TableHitEqualsFreshComputation) {
  std::ifstream in(std::string(TOLVEX_FIXTURES) + "/eval-positions.txt");
  int checked = 0;
  for (std::string fen; std::getline(in, fen);) {
    SmpBlock* block = WithPawnsSet(fen);
    const int fresh = RatePawnFormation(block);
    const PawnHashRecord built = block->pawn_record;
    block->pawn_record = {};
    PawnHashRecord found{};
    ASSERT_EQ(ProbePawnHash(block->board_state.pawn_hash_key, &found), 1) << fen;
    EXPECT_EQ(RatePawnFormation(block), fresh) << fen;
    EXPECT_EQ(std::memcmp(&block->pawn_record, &built, sizeof(built)), 0) << fen;
    EXPECT_EQ(std::memcmp(&found, &built, sizeof(built)), 0) << fen;
    ++checked;
  }
  EXPECT_GE(checked, 300);
}

TEST(PawnHashTable, TornSlotReadsAsAMiss) {
  SmpBlock* first = WithPawnsSet("4k3/pp6/8/8/8/8/PPP5/4K3 w - - 0 1");
  RatePawnFormation(first);
  const std::uint64_t key = first->board_state.pawn_hash_key;
  auto* slot = reinterpret_cast<std::uint64_t*>(&pawn_hash_memory[static_cast<std::uint32_t>(key) & pawn_index_mask]);
  std::uint64_t words[6];
  std::memcpy(words, slot, sizeof(words));
  PawnHashRecord found{};
  ASSERT_EQ(ProbePawnHash(key, &found), 1);
  // Any one word from another store (here: a changed score or file mask) breaks the check.
  for (int w = 1; w < 6; ++w) {
    slot[w] ^= 0x0000000100000010ULL;
    EXPECT_EQ(ProbePawnHash(key, &found), 0) << "word " << w;
    slot[w] = words[w];
  }
  EXPECT_EQ(ProbePawnHash(key, &found), 1);
}

TEST(PawnHashTable, ClearedRecordsNeverMatchAPawnlessPosition) {
  SmpBlock* block = WithPawnsSet("4k3/8/8/8/8/8/8/1B2K1n1 w - - 0 1");
  ASSERT_EQ(block->board_state.pawn_hash_key, 0u);
  ResetPawnHashRecords();
  PawnHashRecord found{};
  EXPECT_EQ(ProbePawnHash(0, &found), 0);
  block->pawn_record = {};
  EXPECT_FALSE(PawnRecordCurrent(block));
  // The evaluation builds the real record: every file open, balance 64.
  RatePosition(block, 1, 1, -99999, 99999);
  EXPECT_TRUE(PawnRecordCurrent(block));
  EXPECT_EQ(block->pawn_record.open_files, 0xFF);
  EXPECT_EQ(block->pawn_record.protected_pawn_balance, 64);
}

}  // namespace
}  // namespace tolvex::testing
