/*
 * Keeps search results in buckets picked by the low bits of the position key, with one
 * depth-preferred slot and two spares in each. A probe clears the ply's hash move, tries the
 * depth-preferred slot, then the one spare the key selects, and gives the search a move, a threat
 * flag and a verdict. A store puts a deep enough result in the first slot, pushing another
 * position found there to its spare, and sends a shallower one straight to a spare. The age in
 * control_block lets new searches displace deep entries left by earlier ones. Slots are shared
 * between threads word by word, so the memory and index globals must be set before the first probe
 * or store.
 */
#include "search/transposition_table.h"

#include <atomic>

#include "common/control_block.h"
#include "eval/pawn_hash_table.h"
#include "search/search_settings.h"

namespace tolvex {

HashBucket* hash_memory = nullptr;
std::uint32_t hash_bucket_count = 0;
int hash_index_bits = 0;
// key & hash_index_mask must stay below hash_bucket_count, and hash_index_bits must be the width
// of this mask, or the bit that picks the spare slot would overlap the bucket index.
std::uint32_t hash_index_mask = 0;
std::uint64_t hash_memory_bytes = 0;

namespace {

constexpr std::uint32_t MOVE_BITS = 0x1FFFFF;
constexpr int THREAT_SHIFT = 26;
constexpr int BOUND_SHIFT = 27;
constexpr int AGE_SHIFT = 29;
constexpr std::uint32_t AGE_BITS = 7u << AGE_SHIFT;
constexpr int SCORE_BIAS = 65536;

// Other threads read and write the same words; relaxed single-word access is all we need.
std::uint32_t LoadWord(std::uint32_t& word) {
  return std::atomic_ref<std::uint32_t>(word).load(std::memory_order_relaxed);
}
void StoreWord(std::uint32_t& word, std::uint32_t value) {
  std::atomic_ref<std::uint32_t>(word).store(value, std::memory_order_relaxed);
}

struct SlotImage {
  std::uint32_t score_draft;
  std::uint32_t move_flags;
  std::uint64_t key;
};

SlotImage ReadSlot(HashSlot& slot) {
  const std::uint32_t low = LoadWord(slot.check_key_low);
  const std::uint32_t high = LoadWord(slot.check_key_high);
  return {LoadWord(slot.score_draft), LoadWord(slot.move_flags),
          (static_cast<std::uint64_t>(high) << 32) | low};
}

void WriteSlot(HashSlot& slot, const SlotImage& image) {
  StoreWord(slot.score_draft, image.score_draft);
  StoreWord(slot.move_flags, image.move_flags);
  StoreWord(slot.check_key_low, static_cast<std::uint32_t>(image.key));
  StoreWord(slot.check_key_high, static_cast<std::uint32_t>(image.key >> 32));
}

std::uint64_t SlotKey(HashSlot& slot) {
  return (static_cast<std::uint64_t>(LoadWord(slot.check_key_high)) << 32) |
         LoadWord(slot.check_key_low);
}

HashBucket& BucketOf(std::uint64_t key) {
  return hash_memory[static_cast<std::uint32_t>(key) & hash_index_mask];
}

// The always-replace slot: the key bit just above the index bits picks slot 1 or 2.
HashSlot& SpareSlotOf(HashBucket& bucket, std::uint64_t key) {
  const std::uint32_t low = static_cast<std::uint32_t>(key);
  // With 20 index bits, bits 0-19 pick the bucket and bit 20 the spare: 0 gives slot 1, 1 gives
  // slot 2.
  return bucket.slots[1 + ((low >> hash_index_bits) & 1)];
}

int StoredScore(std::uint32_t score_draft) {
  return static_cast<int>(score_draft & 0x1FFFF) - SCORE_BIAS;
}
int StoredDraft(std::uint32_t score_draft) { return static_cast<int>(score_draft >> 17); }
int BoundOf(std::uint32_t move_flags) { return (move_flags >> BOUND_SHIFT) & 3; }

// Mate scores are kept as distances from the node that stored them.
int ScoreFromNode(int score, int ply) {
  if (score > MATE_THRESHOLD) return score - (ply - 1);
  if (score < -MATE_THRESHOLD) return score + (ply - 1);
  return score;
}
int ScoreToNode(int score, int ply) {
  if (score > MATE_THRESHOLD) return score + (ply - 1);
  if (score < -MATE_THRESHOLD) return score - (ply - 1);
  return score;
}

// An entry that is still being hit takes the current age, so RecordTranspositionEntry does not
// treat it as stale and lets it go only to an equal or greater depth.
void RefreshAge(HashSlot& slot) {
  const std::uint32_t flags = LoadWord(slot.move_flags);
  const std::uint32_t age = static_cast<std::uint32_t>(control_block->hash_age & 7) << AGE_SHIFT;
  StoreWord(slot.move_flags, (flags & ~AGE_BITS) | age);
}

bool CoversNullSearch(const SlotImage& slot, int beta, int depth, int reduction) {
  // BOUND_UPPER is 2 and BOUND_EXACT is 3, so the mask accepts both. With depth 10 and reduction
  // 3, a draft of 7 is enough.
  return (BoundOf(slot.move_flags) & BOUND_UPPER) != 0 && StoredScore(slot.score_draft) < beta &&
         StoredDraft(slot.score_draft) >= depth - reduction;
}

// The cutoff decisions of one matching slot; PROBE_MISS when it gives none.
int JudgeSlot(const SlotImage& slot, int ply, int depth, int& alpha, int beta) {
  const int draft = StoredDraft(slot.score_draft);
  if (draft < depth) return PROBE_MISS;
  const int score = ScoreFromNode(StoredScore(slot.score_draft), ply);
  switch (BoundOf(slot.move_flags)) {
    case BOUND_LOWER:
      return score >= beta ? PROBE_FAIL_HIGH : PROBE_MISS;
    case BOUND_UPPER:
      return score <= alpha ? PROBE_FAIL_LOW : PROBE_MISS;
    case BOUND_EXACT:
      // An exact hit hands its score back through alpha, the caller's own variable; the bound
      // verdicts leave alpha alone.
      alpha = score;
      return draft == TABLEBASE_DRAFT ? PROBE_EXACT_TABLEBASE : PROBE_EXACT;
    default:
      // Entries with BOUND_NONE, as left by SeedHashWithPvMove and StripHashScores, cut nothing
      // but still supply their move.
      return PROBE_MISS;
  }
}

}  // namespace

int ProbeTranspositionTable(SmpBlock* block, int wtm, int ply, int depth, int& alpha, int beta, int& threat) {
  block->hash_table_move[ply] = 0;
  const int reduction = NullMoveReduction(block, wtm, depth);
  const std::uint64_t key = PositionKey(block, wtm);
  HashBucket& bucket = BucketOf(key);
  int verdict = PROBE_MISS;

  HashSlot& deep = bucket.slots[0];
  if (SlotKey(deep) == key) {
    RefreshAge(deep);
    const SlotImage image = ReadSlot(deep);
    block->hash_table_move[ply] = image.move_flags & MOVE_BITS;
    threat = (image.move_flags >> THREAT_SHIFT) & 1;
    // This is only a fallback: the probe goes on, since a cutoff from either slot outranks it.
    if (CoversNullSearch(image, beta, depth, reduction)) verdict = PROBE_SKIP_NULL;
    const int cut = JudgeSlot(image, ply, depth, alpha, beta);
    if (cut != PROBE_MISS) return cut;
  }

  HashSlot& spare = SpareSlotOf(bucket, key);
  if (SlotKey(spare) != key) return verdict;
  RefreshAge(spare);
  const SlotImage image = ReadSlot(spare);
  // The depth-preferred slot's move wins; the spare's is taken only when that slot did not match
  // or held no move.
  if (block->hash_table_move[ply] == 0) block->hash_table_move[ply] = image.move_flags & MOVE_BITS;
  threat = (image.move_flags >> THREAT_SHIFT) & 1;
  if (CoversNullSearch(image, beta, depth, reduction)) verdict = PROBE_SKIP_NULL;
  const int cut = JudgeSlot(image, ply, depth, alpha, beta);
  return cut != PROBE_MISS ? cut : verdict;
}

void RecordTranspositionEntry(SmpBlock* block, int ply, int bound, int score, int depth, int wtm, int threat) {
  score = ScoreToNode(score, ply);
  MoveWord move = 0;
  if (bound == BOUND_EXACT) {
    const PvLine& line = block->pv_lines[ply];
    // The line may end before this ply, and then the entry is stored without a move, as upper
    // bounds are.
    if (line.pathl >= ply) move = line.path_moves[ply];
  } else if (bound == BOUND_LOWER) {
    move = block->current_move[ply];
  }
  if (depth < 0) depth = 0;
  // The depth has 15 bits above the 17-bit score, so 32767 is the largest that fits.
  if (depth > 32767) depth = 32767;
  const std::uint32_t age = static_cast<std::uint32_t>(control_block->hash_age & 7);
  SlotImage entry;
  entry.move_flags = (age << AGE_SHIFT) | (static_cast<std::uint32_t>(bound & 3) << BOUND_SHIFT) |
                     (static_cast<std::uint32_t>(threat & 1) << THREAT_SHIFT) | (move & MOVE_BITS);
  entry.score_draft = (static_cast<std::uint32_t>(depth) << 17) +
                      static_cast<std::uint32_t>(score + SCORE_BIAS);
  entry.key = PositionKey(block, wtm);

  HashBucket& bucket = BucketOf(entry.key);
  HashSlot& deep = bucket.slots[0];
  const SlotImage old = ReadSlot(deep);
  const std::uint32_t old_age = old.move_flags >> AGE_SHIFT;
  // Age 0 never counts as stale. At age 3, an entry of age 2 and draft 20 yields to any depth,
  // while one of age 0 and draft 20 yields only to depth 20 or more.
  const bool stale = old_age != 0 && old_age != age;
  if (stale || depth >= StoredDraft(old.score_draft)) {
    // The old entry goes to the spare chosen by its own key, where a later probe for it will look.
    // An entry for the same position is simply overwritten.
    if (old.key != entry.key) WriteSlot(SpareSlotOf(bucket, old.key), old);
    WriteSlot(deep, entry);
  } else {
    WriteSlot(SpareSlotOf(bucket, entry.key), entry);
  }
}

void SeedHashWithPvMove(SmpBlock* block, int ply, int wtm) {
  const std::uint64_t key = PositionKey(block, wtm);
  HashBucket& bucket = BucketOf(key);
  const MoveWord move = block->pv_lines[ply].path_moves[ply] & MOVE_BITS;
  HashSlot& deep = bucket.slots[0];
  if (SlotKey(deep) == key && (LoadWord(deep.move_flags) & AGE_BITS) != 0) {
    // Only the move bits change, so the score, draft and bound already found remain usable.
    StoreWord(deep.move_flags, (LoadWord(deep.move_flags) & ~MOVE_BITS) | move);
    return;
  }
  HashSlot& spare = SpareSlotOf(bucket, key);
  if (SlotKey(spare) == key) {
    StoreWord(spare.move_flags, (LoadWord(spare.move_flags) & ~MOVE_BITS) | move);
    return;
  }
  const std::uint32_t age = static_cast<std::uint32_t>(control_block->hash_age & 7);
  // Score 0, draft 0 and no bound: the entry exists to get the move tried and can cause no cutoff.
  WriteSlot(spare, {static_cast<std::uint32_t>(SCORE_BIAS), (age << AGE_SHIFT) | move, key});
}

void WipeHashTables() {
  control_block->hash_age = 0;
  for (std::uint32_t b = 0; b < hash_bucket_count; ++b) {
    for (HashSlot& slot : hash_memory[b].slots) WriteSlot(slot, {0, AGE_BITS, 0});
  }
  ResetPawnHashRecords();
}

void StripHashScores(int clear_pawn_table) {
  constexpr std::uint32_t bound_bits = 3u << BOUND_SHIFT;
  for (std::uint32_t b = 0; b < hash_bucket_count; ++b) {
    for (HashSlot& slot : hash_memory[b].slots) {
      const std::uint32_t draft = LoadWord(slot.score_draft) & ~0x1FFFFu;
      // The draft stays, so replacement still favours the deeper entries, while the score becomes
      // 0 and the bound none; moves, threat flags and ages survive.
      StoreWord(slot.score_draft, draft | static_cast<std::uint32_t>(SCORE_BIAS));
      StoreWord(slot.move_flags, LoadWord(slot.move_flags) & ~bound_bits);
    }
  }
  if (clear_pawn_table) ResetPawnHashRecords();
  // A cleared record (generation 0) matches no position, not even a pawnless one, whose
  // pawn key is 0 too.
  if (control_block->block_table[0] != nullptr) RootBlock()->pawn_record = PawnHashRecord{};
}

}  // namespace tolvex
