// The transposition table: bounds, keys, mate scores and replacement.
#include "search/transposition_table.h"

#include <gtest/gtest.h>

#include <string>

#include "search/hash_sizing.h"
#include "eval/pawn_hash_table.h"
#include "eval/pawn_structure.h"
#include "tests/search/search_harness.h"

namespace tolvex {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// Stores entries through RecordTranspositionEntry and reads them back through
// ProbeTranspositionTable, then resizes the tables and checks the printed messages. The fixture
// keeps one position key on the root block; a store and a later probe meet because both use that
// key, so a test changes position by setting another key. The current hash age decides whether an
// older entry counts as stale, and tests set it between stores. Table memory, masks and counts are
// process-wide, so the resizing tests put the usual sizes back when they end.
class TranspositionTableTest : public testing::SearchRecordTest {
 protected:
  // The base set-up must come first, since it creates the root block used here. Empty piece sets
  // matter to the null-move test, which counts on few pieces, and the age of 1 gives the
  // replacement tests a known starting age.
  void SetUp() override {
    SearchRecordTest::SetUp();
    block = RootBlock();
    block->board_state.white_pieces = 0;
    block->board_state.black_pieces = 0;
    control_block->hash_age = 1;
    UsePosition(0x123456789abcdef0ULL);
  }

  void UsePosition(std::uint64_t key) { block->board_state.hash_key = key; }

  // For a bound the move to keep is taken from current_move at this ply, so it has to be set
  // before the record call. The last two arguments are the side to move and the threat flag.
  void StoreLower(int ply, int score, int depth, MoveWord move) {
    block->current_move[ply] = move;
    RecordTranspositionEntry(block, ply, BOUND_LOWER, score, depth, 1, 0);
  }

  // An exact score takes its move from the principal variation instead: path_moves[ply] of the
  // line at the same ply, whose length is set to end there.
  void StoreExact(int ply, int score, int depth, MoveWord move) {
    block->pv_lines[ply].path_moves[ply] = move;
    block->pv_lines[ply].pathl = static_cast<std::uint8_t>(ply);
    RecordTranspositionEntry(block, ply, BOUND_EXACT, score, depth, 1, 0);
  }

  struct Probe {
    int verdict;
    int alpha;
    MoveWord move;
    int threat;
  };
  // The probe writes to alpha by reference, and here that is this function's own copy: the
  // caller's window stays as it was and the new value comes back in the result. The verdict is
  // computed first because the same call fills hash_table_move[ply], which is read afterwards.
  Probe ProbeAt(int ply, int depth, int alpha, int beta, int wtm = 1) {
    int threat = 0;
    const int verdict = ProbeTranspositionTable(block, wtm, ply, depth, alpha, beta, threat);
    return {verdict, alpha, block->hash_table_move[ply], threat};
  }

  SmpBlock* block = nullptr;
};

constexpr MoveWord kMoveA = ComposeMove(E2, E4, PIECE_PAWN);
constexpr MoveWord kMoveB = ComposeMove(G1, F3, PIECE_KNIGHT);

// The lower bound 100 cuts against beta 90 but says nothing against 110. At depth 12 the stored
// depth 8 is too shallow for a verdict, yet the move is still handed out for ordering. The upper
// bound -50 cuts because it lies below alpha -40.
TEST_F(TranspositionTableTest, BoundsCutOnlyWithEnoughDepthAndTheRightSideOfTheWindow) {
  StoreLower(3, 100, 8, kMoveA);
  EXPECT_EQ(ProbeAt(3, 8, 0, 90).verdict, PROBE_FAIL_HIGH);
  EXPECT_EQ(ProbeAt(3, 8, 0, 110).verdict, PROBE_MISS);
  EXPECT_EQ(ProbeAt(3, 12, 0, 90).verdict, PROBE_MISS);
  EXPECT_EQ(ProbeAt(3, 12, 0, 90).move, kMoveA);

  RecordTranspositionEntry(block, 3, BOUND_UPPER, -50, 8, 1, 1);
  const Probe upper = ProbeAt(3, 8, -40, 100);
  EXPECT_EQ(upper.verdict, PROBE_FAIL_LOW);
  EXPECT_EQ(upper.move, 0u);  // an upper bound keeps no move
  EXPECT_EQ(upper.threat, 1);

  StoreExact(3, 42, 8, kMoveB);
  const Probe exact = ProbeAt(3, 8, -100, 100);
  EXPECT_EQ(exact.verdict, PROBE_EXACT);
  EXPECT_EQ(exact.alpha, 42);
  EXPECT_EQ(exact.move, kMoveB);
}

// The position key is the same for both probes; the side to move alone must separate them. Without
// that, a score for White could be returned with Black to move, so even the move has to be
// missing.
TEST_F(TranspositionTableTest, SidesToMoveUseDifferentKeys) {
  StoreLower(2, 300, 8, kMoveA);
  EXPECT_EQ(ProbeAt(2, 8, 0, 100, 1).verdict, PROBE_FAIL_HIGH);
  const Probe other = ProbeAt(2, 8, 0, 100, 0);
  EXPECT_EQ(other.verdict, PROBE_MISS);
  EXPECT_EQ(other.move, 0u);
}

// A mate score counts plies from the root, so it is rebased on the way in and out. Stored at ply
// 5, MATE_VALUE - 8 means 8 - 5 = 3 plies below the node; read at ply 9 it becomes 9 + 3 = 12. A
// score for being mated is shifted the same way with the sign turned, and reading at the ply of
// storing gives the score back unchanged.
TEST_F(TranspositionTableTest, MateScoresAreStoredRelativeToTheNode) {
  // Stored at ply 5: the side to move mates three plies below the node (mated side at ply 8).
  StoreExact(5, MATE_VALUE - 8, 8, kMoveA);
  // Probed at ply 9 it still means a mate three plies below: mated side at ply 12.
  EXPECT_EQ(ProbeAt(9, 8, -MATE_VALUE, MATE_VALUE).alpha, MATE_VALUE - 12);

  StoreExact(5, 8 - MATE_VALUE, 8, kMoveA);
  EXPECT_EQ(ProbeAt(9, 8, -MATE_VALUE, MATE_VALUE).alpha, 12 - MATE_VALUE);
  EXPECT_EQ(ProbeAt(5, 8, -MATE_VALUE, MATE_VALUE).alpha, 8 - MATE_VALUE);
}

TEST_F(TranspositionTableTest, StaleDeepSlotGivesWayAndSurvivesInTheSpareSlot) {
  const std::uint64_t old_key = 0x1111222233330004ULL;
  const std::uint64_t new_key = old_key ^ (1ULL << 40);  // same bucket, same spare slot
  UsePosition(old_key);
  StoreLower(2, 500, 40, kMoveA);
  // Moving the age from 1 to 2 makes the first entry stale, so its depth of 40 no longer protects
  // its slot from a depth 0 store.
  control_block->hash_age = 2;
  UsePosition(new_key);
  StoreLower(2, 500, 0, kMoveB);  // depth 0 still replaces a stale entry
  EXPECT_EQ(ProbeAt(2, 0, 0, 100).move, kMoveB);
  UsePosition(old_key);
  const Probe moved = ProbeAt(2, 40, 0, 100);
  EXPECT_EQ(moved.verdict, PROBE_FAIL_HIGH);
  EXPECT_EQ(moved.move, kMoveA);
}

TEST_F(TranspositionTableTest, FreshDeepSlotKeepsItsEntryAndAgeZeroIsNeverStale) {
  const std::uint64_t deep_key = 0x5555666677770008ULL;
  const std::uint64_t shallow_key = deep_key ^ (1ULL << 50);
  // The deep entry is written under age 0 and the age then jumps to 3. Unlike age 1 seen from age
  // 2 above, this must not count as stale: the depth 4 store has to settle elsewhere, and both
  // entries still cut.
  control_block->hash_age = 0;
  UsePosition(deep_key);
  StoreLower(2, 500, 40, kMoveA);
  control_block->hash_age = 3;
  UsePosition(shallow_key);
  StoreLower(2, 500, 4, kMoveB);
  UsePosition(deep_key);
  EXPECT_EQ(ProbeAt(2, 40, 0, 100).verdict, PROBE_FAIL_HIGH);
  UsePosition(shallow_key);
  EXPECT_EQ(ProbeAt(2, 4, 0, 100).verdict, PROBE_FAIL_HIGH);
}

// Seeding lets the search try the old best move first without trusting a score: even a depth 0
// probe gets no verdict. Over an existing entry it swaps the move and leaves the bound 300 at
// depth 12, which still fails high against beta 100.
TEST_F(TranspositionTableTest, SeededMoveHasNoBoundAndNoDepth) {
  block->pv_lines[4].path_moves[4] = kMoveA;
  SeedHashWithPvMove(block, 4, 1);
  const Probe seeded = ProbeAt(4, 0, -100, 100);
  EXPECT_EQ(seeded.verdict, PROBE_MISS);
  EXPECT_EQ(seeded.move, kMoveA);

  // Seeding a position that is in the table replaces only the move.
  StoreLower(4, 300, 12, kMoveA);
  block->pv_lines[4].path_moves[4] = kMoveB;
  SeedHashWithPvMove(block, 4, 1);
  const Probe reseeded = ProbeAt(4, 12, 0, 100);
  EXPECT_EQ(reseeded.verdict, PROBE_FAIL_HIGH);
  EXPECT_EQ(reseeded.move, kMoveB);
}

TEST_F(TranspositionTableTest, StrippedScoresGiveNoVerdictButKeepMoves) {
  StoreLower(2, 300, 12, kMoveA);
  UsePosition(0x0fedcba987654321ULL);
  StoreExact(2, 10, 12, kMoveB);
  StripHashScores(0);
  // Depth 0 rules out a miss for lack of depth, and the betas lie on both sides of the stored 10,
  // so a score left behind would show up as a verdict.
  for (int beta : {-1000, 0, 1000}) {
    const Probe probe = ProbeAt(2, 0, -2000, beta);
    EXPECT_EQ(probe.verdict, PROBE_MISS);
    EXPECT_EQ(probe.move, kMoveB);
  }
  UsePosition(0x123456789abcdef0ULL);
  EXPECT_EQ(ProbeAt(2, 0, -2000, -1000).verdict, PROBE_MISS);
  EXPECT_EQ(ProbeAt(2, 0, -2000, -1000).move, kMoveA);
}

// A resize strips the scores and forgets the root's pawn record: no position may match it
// afterwards, not even a pawnless one, whose pawn key is 0.
TEST_F(TranspositionTableTest, StrippingLeavesARootPawnRecordThatNoPositionMatches) {
  block->pawn_record.pawn_key = 0x5555aaaa5555aaaaULL;
  // The record gets the current generation, so the test itself gives no other reason for a refusal
  // than what StripHashScores does to the record.
  block->pawn_record.term_generation = pawn_term_generation;
  block->pawn_record.white.passed_files = 0x18;
  StripHashScores(0);
  for (std::uint64_t key : {std::uint64_t{0}, std::uint64_t{0x5555aaaa5555aaaaULL}}) {
    block->board_state.pawn_hash_key = key;
    EXPECT_FALSE(PawnRecordCurrent(block)) << key;
  }
}

// The probe depth 4 * 60 + 2 = 242 is far beyond the other depths used here; an entry with this
// draft still answers, under a verdict of its own that tells it from a searched exact score.
TEST_F(TranspositionTableTest, TablebaseDraftSatisfiesEveryDepth) {
  StoreExact(3, 0, TABLEBASE_DRAFT, kMoveA);
  const Probe probe = ProbeAt(3, 4 * 60 + 2, -50, 50);
  EXPECT_EQ(probe.verdict, PROBE_EXACT_TABLEBASE);
  EXPECT_EQ(probe.alpha, 0);
}

TEST_F(TranspositionTableTest, UpperBoundCoveringTheNullSearchSkipsTheNullMove) {
  // The bound 10 lies inside the window (-100, 50), so it cannot cut by itself. It does show that
  // a null search of depth 12 would not reach beta 50. At depth 28 the same reduction leaves 16,
  // more than the stored 12.
  RecordTranspositionEntry(block, 3, BOUND_UPPER, 10, 12, 1, 0);
  // Depth 24 with few pieces: the null move would search 24 - 12 = 12.
  EXPECT_EQ(ProbeAt(3, 24, -100, 50).verdict, PROBE_SKIP_NULL);
  EXPECT_EQ(ProbeAt(3, 24, -100, 5).verdict, PROBE_MISS);  // not below beta
  EXPECT_EQ(ProbeAt(3, 28, -100, 50).verdict, PROBE_MISS);  // not deep enough
}

// Wiping differs from stripping in that the moves go as well, and the age starts again from 0.
TEST_F(TranspositionTableTest, WipeForgetsEverythingAndResetsTheAge) {
  StoreExact(2, 10, 12, kMoveB);
  WipeHashTables();
  EXPECT_EQ(control_block->hash_age, 0);
  const Probe probe = ProbeAt(2, 0, -100, 100);
  EXPECT_EQ(probe.verdict, PROBE_MISS);
  EXPECT_EQ(probe.move, 0u);
}

struct SizeCase {
  const char* word;
  std::int64_t bytes;
};

// Suffixes multiply one after another: "2km" is 2 * 1024 * 1048576 = 2147483648. What is no usable
// number gives -1, which the sizing then refuses as too small. A number too long for 64 bits must
// come out huge, not wrapped, so that the maximum check catches it.
TEST(ParseSizeWord, ReadsSuffixesAndRefusesWhatIsNoNumber) {
  const SizeCase cases[] = {
      {"48k", 49152}, {"48K", 49152}, {"64m", 67108864}, {"100", 100}, {"2km", 2147483648LL},
      {"abc", -1},    {"-5", -1},     {"", -1},
  };
  for (const SizeCase& c : cases) EXPECT_EQ(ParseSizeWord(c.word), c.bytes) << c.word;
  EXPECT_GT(ParseSizeWord("99999999999999999999999"), std::int64_t{1} << 40);
}

// A true result does not mean the word holds a number: "abc" and "" pass here while ParseSizeWord
// gives -1 for them.
TEST(SizeSuffixKnown, OnlyKAndMOrNoSuffix) {
  const struct {
    const char* word;
    bool known;
  } cases[] = {
      {"48k", true}, {"48K", true}, {"64m", true}, {"64mb", true}, {"100", true}, {"", true}, {"abc", true},
      {"1G", false}, {"1g", false}, {"2t", false}, {"12x", false}, {"1.5", false},
  };
  for (const auto& c : cases) EXPECT_EQ(SizeSuffixKnown(c.word), c.known) << c.word;
}

class HashSizingTest : public testing::SearchRecordTest {
 protected:
  // Later tests in the same process would otherwise run with whatever size the last case left. At
  // 48 bytes each this restores 65536 buckets and 32768 pawn records; the capture keeps the size
  // messages out of the test log.
  void TearDown() override {
    CaptureStdout();
    ResizeHashTable(65536 * 48);
    ResizePawnHashTable(32768 * 48);
    GetCapturedStdout();
  }
};

TEST_F(HashSizingTest, TranspositionTableSizes) {
  struct Case {
    std::int64_t bytes;
    std::uint32_t buckets;
    const char* output;
  };
  // The rows depend on their order: a refused size must leave the 2097152 buckets of the second
  // row. That row shows the rounding: 100M / 48 is 2184533, taken down to 2^21 buckets, which is
  // 96M. A power of two is needed for count - 1 to work as an index mask.
  const Case cases[] = {
      {49152, 1024, "hash table memory =   48K bytes.\n"},
      {100 * 1048576LL, 2097152, "hash table memory =   96M bytes.\n"},
      {47 * 1024, 2097152, "ERROR.  Minimum hash table size is 48K bytes.\n"},
      {-1, 2097152, "ERROR.  Minimum hash table size is 48K bytes.\n"},
      {std::int64_t{1} << 50, 2097152, "ERROR.  Maximum hash table size is 96G bytes.\n"},
      // The largest table and one byte more.
      {(std::int64_t{1} << 31) * 48 + 1, 2097152, "ERROR.  Maximum hash table size is 96G bytes.\n"},
  };
  for (const Case& c : cases) {
    CaptureStdout();
    ResizeHashTable(c.bytes);
    EXPECT_EQ(GetCapturedStdout(), c.output) << c.bytes;
    EXPECT_EQ(hash_bucket_count, c.buckets);
    EXPECT_EQ(hash_index_mask, c.buckets - 1);
  }
  EXPECT_EQ(hash_index_bits, 21);
  CaptureStdout();
  ReportHashTableSize();
  EXPECT_EQ(GetCapturedStdout(), "hash table memory =   96M bytes.\n");
}

// The largest table the sizing allows (2^31 buckets, 96 GiB) is more than this machine has:
// the request is refused and the old table stays.
TEST_F(HashSizingTest, RefusedMemoryKeepsTheOldTable) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator ends the process instead of refusing";
#endif
  CaptureStdout();
  ResizeHashTable(49152);
  GetCapturedStdout();
  HashBucket* const before = hash_memory;
  CaptureStdout();
  // Exactly 2^31 buckets of 48 bytes passes the maximum check, so the request gets as far as the
  // allocation. The unchanged pointer shows that the old memory is given up no earlier than the
  // new memory is in hand.
  ResizeHashTable((std::int64_t{1} << 31) * 48);
  EXPECT_EQ(GetCapturedStdout(),
            "malloc() failed, not enough memory.\nhash table memory =   48K bytes.\n");
  EXPECT_EQ(hash_memory, before);
  EXPECT_EQ(hash_bucket_count, 1024u);
}

TEST_F(HashSizingTest, PawnTableSizes) {
  CaptureStdout();
  // 16384 / 48 is 341, taken down to 256 records, or 12K. The accepted minimum request is thus
  // larger than the table it yields.
  ResizePawnHashTable(16384);
  EXPECT_EQ(GetCapturedStdout(), "pawn hash table memory =   12K bytes.\n");
  EXPECT_EQ(pawn_record_count, 256u);
  CaptureStdout();
  ResizePawnHashTable(15 * 1024);
  EXPECT_EQ(GetCapturedStdout(), "ERROR.  Minimum pawn hash table size is 16K bytes.\n");
  EXPECT_EQ(pawn_record_count, 256u);
  CaptureStdout();
  ResizePawnHashTable(std::int64_t{1} << 40);
  EXPECT_EQ(GetCapturedStdout(), "ERROR.  Maximum pawn hash table size is 96G bytes.\n");
  EXPECT_EQ(pawn_record_count, 256u);
}

TEST_F(HashSizingTest, ResizedTableStartsEmpty) {
  RootBlock()->board_state.hash_key = 77;
  RootBlock()->current_move[2] = kMoveA;
  RecordTranspositionEntry(RootBlock(), 2, BOUND_LOWER, 10, 8, 1, 0);
  CaptureStdout();
  ResizeHashTable(1 << 20);
  GetCapturedStdout();
  int alpha = -100;
  int threat = 0;
  EXPECT_EQ(ProbeTranspositionTable(RootBlock(), 1, 2, 0, alpha, 100, threat), PROBE_MISS);
  // The move carries this test: a lower bound of 10 would not cut against beta 100 even if the
  // entry had survived, but its move would be returned.
  EXPECT_EQ(RootBlock()->hash_table_move[2], 0u);
}

}  // namespace
}  // namespace tolvex
