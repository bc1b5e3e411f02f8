// Learning: turns the first searches after the book, or the game's result, into one value
// and spreads it over the book positions of the game.
#include "book/book_learning.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "book/book_files.h"
#include "book/book_probe.h"
#include "book/book_records.h"
#include "book/book_settings.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "common/print.h"

namespace tolvex {

// Keeps the program's book moves of one game and the first searches after them, then folds the
// outcome into the learned scores of book.bin. RecordBookMoveForLearning fills three parallel
// arrays from what the last book choice left in its globals, while LearnBook stores search values
// until enough have come or the game ends. LearnBook then settles on one value, in pawns, which
// SpreadOverBookLine writes cluster by cluster. ClearLearningRecord has to run between games,
// since the spreading goes on until it meets a zero offset.
std::uint64_t learn_keys[LEARN_POSITIONS];
std::int32_t learn_cluster_offsets[LEARN_POSITIONS];
std::int32_t learn_alternatives[LEARN_POSITIONS];
std::int32_t learn_position_count = 0;
std::int32_t learn_search_values[LEARN_SEARCHES + 1];
std::int32_t learn_search_depths[LEARN_SEARCHES + 1];

namespace {

constexpr int MAX_LEARN_DEPTH = 19;
constexpr int RATING_STEP = 200;
constexpr int RATING_STEPS = 5;
constexpr int MAX_LEARN_SCORE = 600;
constexpr float NO_LEARNED_VALUE = 0.0001f;

constexpr std::array<double, 2 * RATING_STEPS + 1> LEARN_FACTOR_LOSING = {0.00625, 0.0125, 0.025, 0.05, 0.075, 0.1,
                                                                          0.15,    0.2,    0.25,  0.3,  0.35};
constexpr std::array<double, 2 * RATING_STEPS + 1> LEARN_FACTOR_WINNING = {0.25,  0.2,   0.15,  0.1,   0.05, 0.025,
                                                                           0.012, 0.006, 0.003, 0.001, 0};

// The value the line of searches ended on: the maximum when the score rose after its low
// point, else the minimum; with the deepest search that found it.
void SummariseSearches(int m, int depth, int& value, int& deepest) {
  // Searches are numbered from 1. With values 10, -40, 30 the high is search 3 and the low search
  // 2, so 30 is taken; with 30, -40, 10 the high came first and -40 is taken.
  int high = 1, low = 1;
  for (int k = 2; k <= m; ++k) {
    if (learn_search_values[k] > learn_search_values[high]) high = k;
    if (learn_search_values[k] < learn_search_values[low]) low = k;
  }
  value = high >= low ? learn_search_values[high] : learn_search_values[low];
  deepest = depth;
  for (int k = 1; k <= m; ++k)
    if (learn_search_values[k] == value) deepest = std::max(deepest, learn_search_depths[k]);
}

// Writes the shares of pawns into the recorded book positions; stops at the first position
// the book no longer holds. A book.bin that another program put in place since is written
// instead of the old file, so each position's cluster is found again by its key.
void SpreadOverBookLine(float pawns) {
  ReopenReplacedBooks();
  if (book_bin_stream == nullptr) return;
  int multiple = 0;
  // Counts the positions where the book offered a choice; unused slots hold zero and add nothing.
  for (int i = 0; i < LEARN_POSITIONS; ++i) multiple += learn_alternatives[i] > 1 ? 1 : 0;
  if (multiple == 0) return;
  int seen = 0;
  // A zero offset ends the record. A negative one stands for a position without a cluster in
  // book.bin: it still counts in seen, but there is nothing to write.
  for (int i = 0; i < LEARN_POSITIONS && learn_cluster_offsets[i] != 0; ++i) {
    seen += learn_alternatives[i] > 1 ? 1 : 0;
    if (learn_cluster_offsets[i] < 0) continue;
    BookCluster cluster;
    const ClusterProbe probe = ProbeBookCluster(book_bin_stream, learn_keys[i], cluster);
    if (probe == ClusterProbe::kCorrupt) DisableCorruptBook(book_bin_stream);
    if (probe != ClusterProbe::kFound || cluster.count <= 0) return;
    const int found = FindBookRecord(book_cluster_buffer, cluster.count, learn_keys[i]);
    if (found < 0) return;
    // With alternatives 3, 1, 2, 4 and 0.9 pawns, multiple is 3 and the positions get 0.3, 0.3,
    // 0.6 and 0.9, so later choices carry more.
    const float share = pawns * static_cast<float>(seen) / static_cast<float>(multiple);
    float& learned = book_cluster_buffer[found].learned_score;
    // A record without a learned value takes the share as it is; otherwise the two are averaged,
    // so 0.4 stored and a share of 0.2 give 0.3.
    learned = std::fabs(learned) < NO_LEARNED_VALUE ? share : (share + learned) * 0.5f;
    // The seek skips the count in front of the records. C also requires a reposition between
    // reading and writing on an update stream.
    if (std::fseek(book_bin_stream, cluster.offset + BOOK_COUNT_BYTES, SEEK_SET) != 0 ||
        !WriteBookRecords(cluster.count, book_cluster_buffer)) {
      std::clearerr(book_bin_stream);
      return;
    }
    std::fflush(book_bin_stream);
  }
}

}  // namespace

void ClearLearningRecord() {
  std::fill(std::begin(learn_keys), std::end(learn_keys), 0);
  std::fill(std::begin(learn_cluster_offsets), std::end(learn_cluster_offsets), 0);
  std::fill(std::begin(learn_alternatives), std::end(learn_alternatives), 0);
  std::fill(std::begin(learn_search_values), std::end(learn_search_values), 0);
  std::fill(std::begin(learn_search_depths), std::end(learn_search_depths), 0);
  learn_position_count = 0;
}

void RecordBookMoveForLearning() {
  // Stops at 63 entries, so the last slot keeps the zero offset that ends the record.
  if (learn_position_count >= LEARN_POSITIONS - 1) return;
  learn_keys[learn_position_count] = book_chosen_key;
  learn_cluster_offsets[learn_position_count] = book_cluster_offset;
  learn_alternatives[learn_position_count] = book_moves_found;
  learn_position_count += 1;
}

int ComputeLearnValue(int score, int depth, int rating_difference, int losing) {
  depth = std::clamp(depth, 0, MAX_LEARN_DEPTH);
  // Integer division truncates toward zero, so rating differences from -199 to 199 all give step
  // 0.
  const int step = std::clamp(rating_difference / RATING_STEP, -RATING_STEPS, RATING_STEPS);
  const auto& factors = losing ? LEARN_FACTOR_LOSING : LEARN_FACTOR_WINNING;
  const double factor = factors[static_cast<std::size_t>(step + RATING_STEPS)];
  score = std::clamp(score, -MAX_LEARN_SCORE, MAX_LEARN_SCORE);
  // Depth 10, a score of -100 and a rating lead of 450 give step 2, losing factor 0.2 and the
  // value -200.
  return static_cast<int>(depth * factor * score);
}

void LearnBook(int value, int depth, int as_is, int kind) {
  if (book_bin_stream == nullptr) return;
  const int bit = kind == LEARN_FROM_RESULT ? LEARN_RESULT : LEARN_BOOK;
  if (!(learning_flags & bit)) return;
  const int n = control_block->moves_since_book;
  // The first ten searches are only stored. The eleventh call falls through and learns, as does a
  // call of another kind at any count from 1.
  if (kind == LEARN_AFTER_SEARCH && n <= LEARN_SEARCHES) {
    if (n >= 1) {
      learn_search_values[n] = value;
      learn_search_depths[n] = depth;
    }
    return;
  }
  if (n < 1) return;
  EmitMessage(SHOW_GENERAL, "LearnBook() executed\n");
  // Clearing the bit makes this kind of learning happen once until the flag is set again
  // elsewhere.
  learning_flags &= ~bit;
  const int m = std::min(n, LEARN_SEARCHES);
  if (m < 2) return;
  int summary = 0, deepest = 0;
  SummariseSearches(m, depth, summary, deepest);
  int t = value;
  if (!as_is) {
    t = ComputeLearnValue(summary, deepest, engine_rating - opponent_rating, summary < 0);
    // Stored scores are from white's side, so the value is negated when the program plays black.
    if (!control_block->engine_plays_white) t = -t;
  }
  SpreadOverBookLine(static_cast<float>(t) / 100);
}

void ClearLearnedValues() {
  ReopenReplacedBooks();
  if (book_bin_stream == nullptr) return;
  for (int slot = 0; slot < BOOK_INDEX_SLOTS && book_bin_stream != nullptr; ++slot) {
    std::int32_t offset = 0;
    if (!ReadBookIndexEntry(book_bin_stream, slot, offset)) {
      DisableCorruptBook(book_bin_stream);
      return;
    }
    if (offset < 1) continue;
    BookCluster cluster;
    const ClusterProbe probe = ReadBookClusterAt(book_bin_stream, offset, cluster);
    if (probe == ClusterProbe::kCorrupt) {
      DisableCorruptBook(book_bin_stream);
      return;
    }
    if (cluster.count <= 0) continue;
    for (int i = 0; i < cluster.count; ++i) book_cluster_buffer[i].learned_score = 0;
    if (std::fseek(book_bin_stream, offset + BOOK_COUNT_BYTES, SEEK_SET) != 0 ||
        !WriteBookRecords(cluster.count, book_cluster_buffer)) {
      std::clearerr(book_bin_stream);
      EmitMessage(SHOW_ALWAYS, "ERROR!  unable to write book.bin, learned values not cleared.\n");
      return;
    }
  }
  std::fflush(book_bin_stream);
}

}  // namespace tolvex
