// The pawn hash table hands back exactly what a fresh computation gives, and never a record
// that a concurrent store tore apart or that a wipe left behind.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <atomic>

#include "eval/eval_terms.h"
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

// One thread keeps replacing a slot with two records whose keys share it; a reader of either
// key gets that key's whole record or a miss, never a mixture.
TEST(PawnHashTable, ConcurrentStoresNeverHandOutAMixedRecord) {
  EnsurePawnHashTable();
  ResetPawnHashRecords();
  PawnHashRecord a{}, b{};
  a.pawn_key = 0x1111111100000005ULL;
  b.pawn_key = 0x2222222200000005ULL;
  a.term_generation = b.term_generation = pawn_term_generation;
  a.pawn_score = 17, b.pawn_score = -23;
  a.weak_pawn_squares = 0x00FF00FF00FF00FFULL, b.weak_pawn_squares = 0xFF00FF00FF00FF00ULL;
  a.white.passed_files = 0x81, b.black.passed_files = 0x18;
  a.open_files = 0x0F, b.open_files = 0xF0;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 200000; ++i) StorePawnHash(i & 1 ? b : a);
    done = true;
  });
  int mixed = 0;
  do {
    for (const PawnHashRecord* want : {&a, &b}) {
      PawnHashRecord found{};
      if (ProbePawnHash(want->pawn_key, &found)) mixed += std::memcmp(&found, want, sizeof(found)) != 0;
    }
  } while (!done);
  writer.join();
  EXPECT_EQ(mixed, 0);
  PawnHashRecord last{};
  ASSERT_EQ(ProbePawnHash(b.pawn_key, &last), 1);
  EXPECT_EQ(std::memcmp(&last, &b, sizeof(b)), 0);
  EXPECT_EQ(ProbePawnHash(a.pawn_key, &last), 0);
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

// White's a-pawn and black's h-pawn are both outside passers, so their race decides who
// gets the outside-passer bonus, and the race depends on where the kings stand. Two
// positions with the same pawns and the kings on opposite wings must each score as they do
// when evaluated alone, whether the record comes from the block or from the table.
TEST(PawnHashTable, OutsidePasserRaceFollowsTheKingsOfThePosition) {
  const std::string white_wins_race = "8/7k/8/7p/P2p4/3P4/7K/8 w - - 0 1";
  const std::string black_wins_race = "8/k7/8/7p/P2p4/3P4/8/K7 w - - 0 1";
  struct Case {
    const char* name;
    bool keep_block_record;
  };
  for (const Case& c : {Case{"record kept in the block", true}, Case{"record found in the table", false}}) {
    for (const auto& [first, second] :
         {std::pair{white_wins_race, black_wins_race}, std::pair{black_wins_race, white_wins_race}}) {
      const int alone = WhiteScore(EvalPosition(second), 1);
      WhiteScore(EvalPosition(first), 1);
      SmpBlock* block = SetUpFen(second);
      if (!c.keep_block_record) block->pawn_record = {};
      EXPECT_EQ(WhiteScore(block, 1), alone) << c.name << ": " << second << " after " << first;
    }
  }
  // The two races really differ: the outside passer counts for the side whose king is near.
  const int near_white = WhiteScore(EvalPosition(white_wins_race), 1);
  EXPECT_GT(near_white - WhiteScore(EvalPosition(black_wins_race), 1), outside_passed_pawn);
}

}  // namespace
}  // namespace tolvex::testing
