// The book move choice: probing both books for the root moves, screening and weighing the
// candidates, and playing one at random or searching among them.
#include "book/book_probe.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/hash_keys.h"
#include "board/make_move.h"
#include "board/move_generation.h"
#include "board/move_text.h"
#include "book/book_files.h"
#include "book/book_records.h"
#include "book/book_settings.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "common/print.h"
#include "common/search_hooks.h"
#include "eval/evaluate.h"
#include "search/iterative_deepening.h"
#include "search/root_search.h"
#include "search/search_clock.h"
#include "search/search_output.h"

namespace tolvex {

// Picks a move for the root position from the opening books, or reports that the search must find
// one. ChooseBookMove has RankBookCandidates match the root moves against both files, screen,
// weigh and sort them, then narrows the list and lets Decide draw one at random, take the first or
// search among them. Both files are read into the one book_cluster_buffer, so whatever is needed
// later is copied out before the next probe. The answer goes into pv_lines[1], and these three
// globals tell the learning code which position was chosen.
std::int32_t book_cluster_offset = 0;
int book_moves_found = 0;
std::uint64_t book_chosen_key = 0;

namespace {

constexpr int ROOT_PLY = 1;
constexpr int REPLY_PLY = 2;
constexpr int UNSET_LOW = 999999;
constexpr int UNSET_HIGH = -999999;
constexpr int LEARN_MISTAKE_CENTIPAWNS = -80;
constexpr int LEARN_GOOD_CENTIPAWNS = 100;
constexpr float SORT_SCALE = 1000.0f;
constexpr float GOOD_CLASS_BONUS = 8000.0f;
constexpr float CLEAN_BONUS = 4000.0f;
constexpr float EVAL_RANGE_FLOOR = 50.0f;
constexpr int BOOK_SEARCH_GIVE_UP = -50;
constexpr int MAX_BOOKS_PERCENT = 99;
constexpr int RANDOM_DRAW_SPREAD = 13;

struct BookCandidate {
  MoveWord candidate_move;
  std::uint64_t book_key;
  int play_count;
  int status_flags;
  int learn_centipawns;
  int eval_delta;
  int books_count;
  float sort_value;
};

// The moves tried in one look at the books.
struct MoveSet {
  MoveWord moves[MAX_MOVES_PER_POSITION];
  int count = 0;
};

// The book move choice's tables, and a second set for listing the book moves of a position,
// which may be asked for while a book search runs on the first.
BookCandidate choice_candidates[BOOK_CANDIDATES];
BookRecord choice_books_matches[BOOK_CANDIDATES];
BookCandidate listed_candidates[BOOK_CANDIDATES];
BookRecord listed_books_matches[BOOK_CANDIDATES];

// True when at least one of the bits is set, not when all of them are.
bool HasAny(int flags, int bits) { return (flags & bits) != 0; }

// The key of move by wtm from the block's root position, with the move made at ply 1; false
// when the move draws by repetition or the fifty-move rule (then the book is left alone).
bool KeyOfRootMove(SmpBlock* block, MoveWord move, int wtm, std::uint64_t& key) {
  // The book key is composed from the hash keys before and after the move, so the first must be
  // saved before ApplyMove changes it.
  const std::uint64_t before = block->board_state.hash_key;
  ApplyMove(block, move, ROOT_PLY, wtm);
  const bool drawn = TestCandidateDraw(block) != 0;
  key = ComposeBookKey(before, block->board_state.hash_key, wtm);
  RetractMove(block, move, ROOT_PLY, wtm);
  return !drawn;
}

// The books-file records of the root moves; false when a root move draws.
bool MatchBooksFile(SmpBlock* block, int wtm, const MoveSet& tried, BookRecord* books_matches, int& match_count) {
  match_count = 0;
  // A missing books file, or one without this position, is no failure: the match count stays 0 and
  // book.bin alone decides.
  if (active_books_stream == nullptr) return true;
  BookCluster cluster;
  const ClusterProbe probe = ProbeBookCluster(active_books_stream, block->board_state.hash_key, cluster);
  if (probe == ClusterProbe::kCorrupt) DisableCorruptBook(active_books_stream);
  if (probe != ClusterProbe::kFound) return true;
  for (int i = 0; i < tried.count; ++i) {
    std::uint64_t key = 0;
    if (!KeyOfRootMove(block, tried.moves[i], wtm, key)) return false;
    const int found = FindBookRecord(book_cluster_buffer, cluster.count, key);
    // The record is copied because ReadMainCluster reads its own cluster into the same buffer
    // next.
    if (found >= 0 && match_count < BOOK_CANDIDATES) books_matches[match_count++] = book_cluster_buffer[found];
  }
  return true;
}

// Reads the root position's "book.bin" cluster (its offset -1 when it has none) and adds the
// books matches it lacks; false when there is nothing to choose from.
bool ReadMainCluster(SmpBlock* block, const BookRecord* books_matches, int match_count, int& record_count,
                     std::int32_t& cluster_offset) {
  BookCluster cluster;
  const ClusterProbe probe = ProbeBookCluster(book_bin_stream, block->board_state.hash_key, cluster);
  if (probe == ClusterProbe::kCorrupt) DisableCorruptBook(book_bin_stream);
  if (probe == ClusterProbe::kCorrupt) return false;
  cluster_offset = probe == ClusterProbe::kFound ? cluster.offset : -1;
  record_count = cluster.count;
  if (record_count == 0 && match_count == 0) return false;
  for (int i = 0; i < match_count && record_count < BOOK_CLUSTER_CAPACITY; ++i) {
    // A move that both files hold stays as the book.bin record; CollectCandidates later joins the
    // books flags and count to it.
    if (FindBookRecord(book_cluster_buffer, record_count, books_matches[i].book_key) >= 0) continue;
    BookRecord added = books_matches[i];
    // The count from the books file is a weight, not a number of games. Clearing it gives the
    // added move a play count of 0, so the total behind the percentages is not inflated.
    added.book_status &= ~BOOK_PLAY_COUNT_MASK;
    book_cluster_buffer[record_count++] = added;
  }
  return true;
}

// Fills the candidate table; false when a root move draws. total is the sum of play counts.
bool CollectCandidates(SmpBlock* block, int wtm, const MoveSet& tried, bool puzzling, const BookRecord* books_matches,
                       int match_count, int record_count, BookCandidate* candidates, int& count, int& total) {
  count = 0;
  total = 0;
  for (int i = 0; i < tried.count && count < BOOK_CANDIDATES; ++i) {
    const MoveWord move = tried.moves[i];
    const std::uint64_t before = block->board_state.hash_key;
    ApplyMove(block, move, ROOT_PLY, wtm);
    // The drawing move has to be taken back before leaving, since the caller goes on with the root
    // position.
    if (TestCandidateDraw(block)) {
      RetractMove(block, move, ROOT_PLY, wtm);
      return false;
    }
    const std::uint64_t key = ComposeBookKey(before, block->board_state.hash_key, wtm);
    const int found = FindBookRecord(book_cluster_buffer, record_count, key);
    if (found >= 0) {
      const BookRecord& record = book_cluster_buffer[found];
      BookCandidate& c = candidates[count++];
      c.candidate_move = move;
      c.book_key = key;
      // While puzzling, each move counts one more play, so a move added from the books file has 1
      // and not 0.
      c.play_count = PlayCount(record) + (puzzling ? 1 : 0);
      c.status_flags = StatusFlags(record);
      const int learned = static_cast<int>(record.learned_score * 100);
      // Learned scores are kept from white's side and turned to the mover's here: a stored 0.5 is
      // 50 for a white move and -50 for a black one.
      c.learn_centipawns = wtm ? learned : -learned;
      const int material = block->board_state.material_evaluation;
      // Taking out the material balance after the move leaves the rest of the evaluation, seen
      // from the side that moved.
      c.eval_delta = RatePosition(block, REPLY_PLY, wtm, -99999, 99999) - (wtm ? material : -material);
      c.books_count = 0;
      c.sort_value = 0;
      const int match = FindBookRecord(books_matches, match_count, key);
      if (match >= 0) {
        // The marks of both files are joined, so a mark in either one counts in the screening.
        c.status_flags |= StatusFlags(books_matches[match]);
        c.books_count = PlayCount(books_matches[match]);
      }
      total += c.play_count;
    }
    RetractMove(block, move, ROOT_PLY, wtm);
  }
  return true;
}

int WinBit(int wtm) { return wtm ? BOOK_WON_BY_WHITE : BOOK_WON_BY_BLACK; }

// Adds mistake and good marks to the candidates from their statistics. It changes the flags only
// in the table, not in the book, and hands the highest play count on to WeighCandidates.
void ScreenCandidates(BookCandidate* candidates, int count, int wtm, int& most_played) {
  most_played = UNSET_HIGH;
  for (int i = 0; i < count; ++i)
    if (!HasAny(candidates[i].status_flags, BOOK_MARK_MISTAKE) && candidates[i].play_count > most_played)
      most_played = candidates[i].play_count;
  // With 250 plays as the highest count the limit is 25: a plain move with 24 is marked, one with
  // 25 is not. If each move already carries the mistake mark, the limit is negative and marks
  // nothing.
  const int tenth = most_played / 10;
  for (int i = 0; i < count; ++i) {
    BookCandidate& c = candidates[i];
    // A weight in the books file or a good mark from the book shields a move from the three
    // statistical tests below.
    const bool plain = c.books_count == 0 && !HasAny(c.status_flags, BOOK_MARKS_GOOD);
    if (plain && c.learn_centipawns <= LEARN_MISTAKE_CENTIPAWNS) c.status_flags |= BOOK_MARK_MISTAKE;
    // A plain move with no recorded win for the side to move is marked a mistake, however often it
    // was played.
    if (plain && !HasAny(c.status_flags, WinBit(wtm))) c.status_flags |= BOOK_MARK_MISTAKE;
    if (plain && c.play_count < tenth && book_selection_mode != 0) c.status_flags |= BOOK_MARK_MISTAKE;
    // This must follow the mistake tests, because it reads the marks they may have just set on the
    // same move.
    if (c.learn_centipawns >= LEARN_GOOD_CENTIPAWNS && !HasAny(c.status_flags, BOOK_MARKS_BAD))
      c.status_flags |= BOOK_MARK_GOOD;
    if (c.books_count != 0) c.status_flags |= BOOK_MARK_GOOD;
  }
}

void WeighCandidates(BookCandidate* candidates, int count, int most_played) {
  int learn_low = UNSET_LOW, learn_high = UNSET_HIGH, eval_low = UNSET_LOW, eval_high = UNSET_HIGH;
  // Starts from the count found before screening, so a popular move that the screening has just
  // marked still sets the scale for the others.
  int played_high = most_played;
  for (int i = 0; i < count; ++i) {
    const BookCandidate& c = candidates[i];
    // Marked moves stay out of the ranges, so their own learn and evaluation terms can fall below
    // 0 or above the full weight.
    if (HasAny(c.status_flags, BOOK_MARK_MISTAKE)) continue;
    learn_low = std::min(learn_low, c.learn_centipawns);
    learn_high = std::max(learn_high, c.learn_centipawns);
    eval_low = std::min(eval_low, c.eval_delta);
    eval_high = std::max(eval_high, c.eval_delta);
    played_high = std::max(played_high, c.play_count);
  }
  // The floor keeps small differences small: with evaluations of 10 and 30 the better move gets
  // 20/50, or 0.4 of the weight, instead of all of it.
  const float eval_range =
      eval_high - eval_low <= EVAL_RANGE_FLOOR ? EVAL_RANGE_FLOOR : static_cast<float>(eval_high - eval_low);
  for (int i = 0; i < count; ++i) {
    BookCandidate& c = candidates[i];
    // The 1 added to the divisor avoids dividing by zero when no move has a play count. With a
    // weight of 1, a move played 99 times out of a high of 99 gets about 991.
    c.sort_value =
        static_cast<float>(c.play_count) / static_cast<float>(played_high + 1) * frequency_weight * SORT_SCALE + 1;
    // Equal values give no term at all; without this test the division would be 0 by 0.
    if (learn_low < learn_high)
      c.sort_value += static_cast<float>(c.learn_centipawns - learn_low) / static_cast<float>(learn_high - learn_low) *
                      learn_weight * SORT_SCALE;
    if (eval_low < eval_high)
      c.sort_value += static_cast<float>(c.eval_delta - eval_low) / eval_range * evaluation_weight * SORT_SCALE;
  }
  bool any_good = false;
  for (int i = 0; i < count; ++i) any_good = any_good || HasAny(candidates[i].status_flags, BOOK_MARKS_GOOD);
  // The bonuses serve to lift good moves above the rest, so without a good move the values stay as
  // weighed.
  if (!any_good) return;
  for (int i = 0; i < count; ++i) {
    BookCandidate& c = candidates[i];
    if (HasAny(c.status_flags, BOOK_MARKS_GOOD)) c.sort_value += GOOD_CLASS_BONUS;
    if (!HasAny(c.status_flags, BOOK_MARKS_BAD)) c.sort_value += CLEAN_BONUS;
  }
}

// A weight in the books file outranks any sort value; sort values decide between moves of equal
// weight.
bool RanksAbove(const BookCandidate& a, const BookCandidate& b) {
  if (a.books_count != b.books_count) return a.books_count > b.books_count;
  return a.sort_value > b.sort_value;
}

void SortCandidates(BookCandidate* candidates, int count) {
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 0; i + 1 < count; ++i) {
      // Swapping only on a strictly higher rank keeps equal moves in their order and lets the loop
      // end.
      if (!RanksAbove(candidates[i + 1], candidates[i])) continue;
      std::swap(candidates[i], candidates[i + 1]);
      swapped = true;
    }
  }
}

// The first matching mark wins, so a move marked both as a mistake and as good shows "? ".
const char* MarkText(int flags) {
  if (flags & BOOK_MARK_BLUNDER) return "??";
  if (flags & BOOK_MARK_MISTAKE) return "? ";
  if (flags & BOOK_MARK_EQUAL) return "= ";
  if (flags & BOOK_MARK_GOOD) return "! ";
  if (flags & BOOK_MARK_BRILLIANT) return "!!";
  return "  ";
}

// Truncates, so 1 play of 3 shows 33. A total of 0, as when all moves come from the books file, is
// divided as 1.
int Percent(int played, int total) { return played * 100 / std::max(total, 1); }

// Decides just the Y or N printed in the statistics tables. The moves really played are settled by
// KeepPlayable and SelectClass.
bool PlayableInTable(const BookCandidate& c, int wtm) {
  const std::uint32_t flags = static_cast<std::uint32_t>(c.status_flags);
  if ((flags & book_accept_mask) && !(flags & book_reject_mask)) return true;
  return !(flags & book_reject_mask) && (c.books_count != 0 || HasAny(c.status_flags, BOOK_MARKS_GOOD | WinBit(wtm)));
}

void PrintCandidateRow(SmpBlock* block, const BookCandidate& c, int wtm, int total, bool with_learn) {
  EmitMessage(SHOW_GENERAL, "%6s", RenderMoveText(block, c.candidate_move, ROOT_PLY, wtm));
  EmitMessage(SHOW_GENERAL, "%s", MarkText(c.status_flags));
  EmitMessage(SHOW_GENERAL, "   %6d", c.play_count);
  EmitMessage(SHOW_GENERAL, "  %3d", Percent(c.play_count, total));
  EmitMessage(SHOW_GENERAL, "%s", RenderScoreText(wtm, c.eval_delta));
  if (with_learn) EmitMessage(SHOW_GENERAL, "%9.2f", static_cast<double>(c.learn_centipawns) / 100);
  EmitMessage(SHOW_GENERAL, " %9.1f", static_cast<double>(c.sort_value));
  EmitMessage(SHOW_GENERAL, " %3d", c.books_count);
  EmitMessage(SHOW_GENERAL, PlayableInTable(c, wtm) ? "  Y\n" : "  N\n");
}

void PrintCandidateTable(SmpBlock* block, const BookCandidate* candidates, int count, int wtm, int total) {
  EmitMessage(SHOW_GENERAL, "  after screening, the following moves can be played\n");
  EmitMessage(SHOW_GENERAL, "  move     played    %%  score    learn    sortv   P%%  P\n");
  for (int i = 0; i < count; ++i) PrintCandidateRow(block, candidates[i], wtm, total, true);
}

// Keeps the moves of the books file when there are any, else the unmarked ones.
int KeepPlayable(BookCandidate* candidates, int count) {
  bool any_books = false;
  for (int i = 0; i < count; ++i) any_books = any_books || candidates[i].books_count != 0;
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    // A books move is kept even if it carries a bad mark, and one such move drops the candidates
    // without a books weight.
    const bool keep = any_books ? candidates[i].books_count != 0 : !HasAny(candidates[i].status_flags, BOOK_MARKS_BAD);
    if (!keep) continue;
    // The kept count never passes i, so the table can be packed in place without overwriting an
    // entry still to be read, and the sorted order stays.
    candidates[kept] = candidates[i];
    candidates[kept].sort_value = std::trunc(candidates[kept].sort_value);
    ++kept;
  }
  return kept;
}

void WriteBookMovesText(SmpBlock* block, const BookCandidate* candidates, int count, int wtm, int total) {
  char* text = control_block->pv_text;
  const std::size_t size = sizeof(control_block->pv_text);
  // The buffer is emptied first, so a position without playable moves does not leave the text of
  // an earlier one.
  text[0] = 0;
  if (count == 0) return;
  std::size_t used = static_cast<std::size_t>(std::snprintf(text, size, "book moves ("));
  // snprintf returns the length the full text would need, so used can reach or pass size. The test
  // here and the one before the closing bracket keep size - used from wrapping around.
  for (int i = 0; i < count && used < size; ++i)
    used += static_cast<std::size_t>(std::snprintf(text + used, size - used, "%s%s %d%%", i ? ", " : "",
                                                   RenderMoveText(block, candidates[i].candidate_move, ROOT_PLY, wtm),
                                                   Percent(candidates[i].play_count, total)));
  if (used < size) std::snprintf(text + used, size - used, ")\n");
}

// Narrows the kept moves to the first class the accept mask selects; true when that class
// is forced (its first move is played without a choice).
bool SelectClass(BookCandidate* candidates, int& count) {
  struct ClassRule {
    std::uint32_t mask_bit;
    int flag;
    bool forced;
  };
  static constexpr ClassRule rules[] = {{BOOK_MARK_BRILLIANT, BOOK_MARK_BRILLIANT, true},
                                        {BOOK_MARK_GOOD, BOOK_MARK_GOOD, true},
                                        {BOOK_MARK_EQUAL, BOOK_MARK_EQUAL, false}};
  auto narrow = [&count, candidates](auto selects) {
    int selected = 0;
    for (int i = 0; i < count; ++i) selected += selects(candidates[i]) ? 1 : 0;
    // When no move fits, the table is left as it was, so the next rule still sees all the moves.
    if (selected == 0) return false;
    int kept = 0;
    for (int i = 0; i < count; ++i)
      if (selects(candidates[i])) candidates[kept++] = candidates[i];
    count = kept;
    return true;
  };
  for (const ClassRule& rule : rules) {
    if (!(book_accept_mask & rule.mask_bit)) continue;
    if (narrow([&rule](const BookCandidate& c) { return HasAny(c.status_flags, rule.flag); })) return rule.forced;
  }
  // When none of the three classes was selected, moves with any accepted flag are kept; if there
  // are none either, the whole list stays.
  narrow([](const BookCandidate& c) { return (static_cast<std::uint32_t>(c.status_flags) & book_accept_mask) != 0; });
  return false;
}

void PrintMoveList(SmpBlock* block, const char* head, const BookCandidate* candidates, int count, int wtm) {
  EmitMessage(SHOW_GENERAL, "%s", head);
  for (int i = 0; i < count; ++i)
    EmitMessage(SHOW_GENERAL, "%s%s", i ? ", " : "",
                RenderMoveText(block, candidates[i].candidate_move, ROOT_PLY, wtm));
  EmitMessage(SHOW_GENERAL, "}\n");
}

// The books file's moves take the share of the choice that their weights ask for.
void ApplyBooksWeights(SmpBlock* block, BookCandidate* candidates, int considered, int wtm, int total) {
  float plain_sum = 0;
  int books_percent = 0;
  for (int i = 0; i < considered; ++i) {
    if (candidates[i].books_count == 0)
      plain_sum += candidates[i].sort_value;
    else
      books_percent += candidates[i].books_count;
  }
  if (std::fabs(plain_sum) < 0.0001f) plain_sum = 1000;
  // The cap keeps the divisor below from reaching 0. Weights of 25 and 75 sum to 100, are capped
  // to 99, and give about 25000 and 75000, still one to three.
  books_percent = std::min(books_percent, MAX_BOOKS_PERCENT);
  for (int i = 0; i < considered; ++i) {
    BookCandidate& c = candidates[i];
    if (c.books_count != 0)
      c.sort_value =
          plain_sum / (1 - static_cast<float>(books_percent) / 100) * static_cast<float>(c.books_count) / 100;
  }
  if (!show_book_statistics) return;
  EmitMessage(SHOW_GENERAL, "  move     played    %%  score     sortv  P%%  P\n");
  for (int i = 0; i < considered; ++i) PrintCandidateRow(block, candidates[i], wtm, total, false);
}

// Sets up the line handed on as the book's answer. Moves start at index 1, and a reply of 0 means
// that there is none, which makes the length 1.
void PlayLine(SmpBlock* block, MoveWord move, MoveWord reply) {
  PvLine& line = block->pv_lines[1];
  line.path_moves[1] = move;
  line.path_moves[2] = reply;
  line.pathl = reply ? 2 : 1;
  line.path_depth = 0;
}

void ChooseFirst(SmpBlock* block, const BookCandidate* candidates, int considered_index) {
  // The key has to change together with the move, since learning stores its value under this key.
  book_chosen_key = candidates[considered_index].book_key;
  PlayLine(block, candidates[considered_index].candidate_move, 0);
}

int RandomIndex(const BookCandidate* candidates, int considered) {
  std::int32_t x = static_cast<std::int32_t>(DrawRandomWord());
  // The number of extra draws, 0 to 12, follows the clock in whole seconds, so the draw also
  // depends on when it is made.
  const int extra = static_cast<int>((ReadSearchCentiseconds() / 100) % RANDOM_DRAW_SPREAD);
  for (int i = 0; i < extra; ++i) x = static_cast<std::int32_t>(DrawRandomWord());
  // The first candidate speaks for all, because KeepPlayable leaves either books moves alone or
  // none of them.
  const bool books_weighted = candidates[0].books_count != 0;
  auto weight = [books_weighted](const BookCandidate& c) {
    // Squaring favours the better plain moves: sort values of 300 and 100 give 90000 and 10000, a
    // nine to one choice. Books weights already hold the wanted proportions and are used as they
    // are.
    return books_weighted ? c.sort_value : c.sort_value * c.sort_value;
  };
  long long sum = 0;
  for (int i = 0; i < considered; ++i) sum = static_cast<long long>(static_cast<double>(sum) + weight(candidates[i]));
  if (sum <= 1) sum = 1;
  // The value is widened before llabs because the lowest 32-bit number has no positive counterpart
  // in 32 bits.
  long long r = std::llabs(static_cast<long long>(x)) % sum;
  for (int i = 0; i < considered; ++i) {
    // Walks through the weights until the draw is used up. With 90000 and 10000, a draw of 89999
    // ends in the first move and one of 90000 in the second.
    r = static_cast<long long>(static_cast<double>(r) - weight(candidates[i]));
    if (r < 0) return i;
  }
  // Rounding, or a sum raised to 1, can leave r at 0 or above after the last move; the last one is
  // then taken.
  return considered - 1;
}

int ChooseAtRandom(SmpBlock* block, const BookCandidate* candidates, int considered, int wtm, int total) {
  const int chosen = RandomIndex(candidates, considered);
  const BookCandidate& c = candidates[chosen];
  MoveWord reply = 0;
  if (tournament_on != 1) {
    // The reply is looked up by the hash key of the position after the book move, so the move must
    // stand on the board meanwhile. The probe reuses book_cluster_buffer, which the candidates no
    // longer need.
    ApplyMove(block, c.candidate_move, ROOT_PLY, wtm);
    reply = FindMostPlayedBookMove(block, !wtm);
    RetractMove(block, c.candidate_move, ROOT_PLY, wtm);
  }
  PlayLine(block, c.candidate_move, reply);
  book_chosen_key = c.book_key;
  const int shown = c.status_flags & static_cast<int>(book_accept_mask) & ~BOOK_RESULT_FLAGS;
  const char* mark = "";
  // Later entries overwrite earlier ones, so with several accepted marks the last in this list is
  // printed.
  for (const auto& [bit, text] :
       {std::pair{BOOK_MARK_BRILLIANT, "!!"}, std::pair{BOOK_MARK_GOOD, "!"}, std::pair{BOOK_MARK_EQUAL, "="},
        std::pair{BOOK_MARK_MISTAKE, "?"}, std::pair{BOOK_MARK_BLUNDER, "??"}})
    if (shown & bit) mark = text;
  EmitMessage(SHOW_GENERAL, "               book   0.0s    %3d%%   ", Percent(c.play_count, total));
  EmitMessage(SHOW_GENERAL, " %s%s", RenderMoveText(block, c.candidate_move, ROOT_PLY, wtm), mark);
  if (reply != 0) {
    ApplyMove(block, c.candidate_move, ROOT_PLY, wtm);
    EmitMessage(SHOW_GENERAL, " %s", RenderMoveText(block, reply, REPLY_PLY, !wtm));
    RetractMove(block, c.candidate_move, ROOT_PLY, wtm);
  }
  EmitMessage(SHOW_GENERAL, "\n");
  return 1;
}

// The searched line becomes the book's answer: the outer driver hands pv_lines[1] on.
int SearchAmongRootList(SmpBlock* block, int wtm) {
  ControlBlock* cb = control_block;
  // Clears the depth of the previous line, so that it does not count as a result for the search
  // below.
  previous_pv.path_depth = 0;
  // The flag is set for just the length of this search and cleared before the value is used.
  cb->book_search.store(1, std::memory_order_relaxed);
  const int value = DriveIterativeDeepening(wtm, SEARCH_FOR_MOVE, 1);
  cb->book_search.store(0, std::memory_order_relaxed);
  block->pv_lines[1] = block->pv_lines[0];
  return value;
}

void SetRootList(const BookCandidate* candidates, int considered) {
  ControlBlock* cb = control_block;
  // Replaces the root list, so the search that follows can choose only among the considered book
  // moves.
  for (int i = 0; i < considered; ++i) cb->root_move_list[i] = {0, candidates[i].candidate_move, 0};
  cb->root_move_count = considered;
}

// Puzzling in tournament mode looks for the best move outside the book.
int SearchOutsideBook(SmpBlock* block, const BookCandidate* candidates, int considered, int wtm) {
  ControlBlock* cb = control_block;
  // The list is built afresh from the position, and the loop then packs out the moves found in the
  // book.
  AssembleRootMoves(wtm);
  int kept = 0;
  for (int i = 0; i < cb->root_move_count; ++i) {
    bool in_book = false;
    for (int j = 0; j < considered; ++j)
      in_book = in_book || cb->root_move_list[i].entry_move == candidates[j].candidate_move;
    if (!in_book) cb->root_move_list[kept++] = cb->root_move_list[i];
  }
  cb->root_move_count = kept;
  EmitMessage(SHOW_GENERAL, "               moves considered {only non-book moves}\n");
  // With fewer than two other moves there is nothing to search among, so the first book move is
  // given.
  if (kept < 2) {
    ChooseFirst(block, candidates, 0);
    return 1;
  }
  // The move played is none of the book's: there is nothing to learn about it.
  book_chosen_key = 0;
  SearchAmongRootList(block, wtm);
  return 1;
}

// Settles how the move is found, the first matching case deciding: puzzling, a random draw, a
// forced class, then a search. It needs at least one candidate, because it reads the last one.
// Returns 1 when the book answers and 0 when the normal search must.
int Decide(SmpBlock* block, const BookCandidate* candidates, int considered, int wtm, int total, bool forced) {
  ControlBlock* cb = control_block;
  const bool puzzling = cb->puzzle_search.load(std::memory_order_relaxed) != 0;
  if (puzzling && tournament_on == 1) return SearchOutsideBook(block, candidates, considered, wtm);
  if (puzzling) return ChooseAtRandom(block, candidates, considered, wtm, total);
  // In tournament mode, a last considered move with fewer plays than the trigger takes away the
  // random draw. The move then comes from a forced class or a search.
  const bool trigger = tournament_on == 1 && candidates[considered - 1].play_count < book_trigger;
  if (book_selection_mode != 0 && !trigger) return ChooseAtRandom(block, candidates, considered, wtm, total);
  if (forced) {
    ChooseFirst(block, candidates, 0);
    return 1;
  }
  SetRootList(candidates, considered);
  const int value = SearchAmongRootList(block, wtm);
  // A stop raised during the book search would otherwise also end the search that follows.
  cb->stop_search.store(0, std::memory_order_relaxed);
  // Below -50 for the side to move the book is given up, and the depth of its line is cleared so
  // that it is not carried into the normal search.
  if (value < BOOK_SEARCH_GIVE_UP) {
    previous_pv.path_depth = 0;
    return 0;
  }
  const MoveWord played = block->pv_lines[1].path_moves[1];
  // The first key is the fallback if the searched line does not start with one of the candidates.
  book_chosen_key = candidates[0].book_key;
  for (int i = 0; i < considered; ++i)
    if (candidates[i].candidate_move == played) book_chosen_key = candidates[i].book_key;
  return 1;
}

// What one look at the books found: the candidates, the sum of their play counts, and the
// "book.bin" cluster of the position (-1 when it has none).
struct Ranking {
  int count = 0;
  int total = 0;
  std::int32_t cluster_offset = -1;
};

// The tried moves that the books hold, screened, weighed and sorted into candidates; false
// when there are none, or when a tried move draws (then the book is left alone).
bool RankBookCandidates(SmpBlock* block, int wtm, const MoveSet& tried, bool puzzling, BookCandidate* candidates,
                        BookRecord* books_matches, Ranking& ranking) {
  int match_count = 0;
  // The books file must be matched before book.bin is read, since both pass through the same
  // buffer and the merge needs the copied matches.
  if (!MatchBooksFile(block, wtm, tried, books_matches, match_count)) return false;
  // Tested again because closing a corrupt books file clears each handle on that stream, and the
  // main book can share it.
  if (book_bin_stream == nullptr) return false;
  int record_count = 0;
  if (!ReadMainCluster(block, books_matches, match_count, record_count, ranking.cluster_offset)) return false;
  if (!CollectCandidates(block, wtm, tried, puzzling, books_matches, match_count, record_count, candidates,
                         ranking.count, ranking.total) ||
      ranking.count == 0)
    return false;
  int most_played = 0;
  ScreenCandidates(candidates, ranking.count, wtm, most_played);
  WeighCandidates(candidates, ranking.count, most_played);
  SortCandidates(candidates, ranking.count);
  return true;
}

}  // namespace

// Returns 1 with the move in pv_lines[1], or 0 when the book has no say. Each filter can leave an
// empty list, so the count is tested before Decide reads the first and last candidates.
int ChooseBookMove(SmpBlock* block, int wtm, int root_list_ready) {
  ControlBlock* cb = control_block;
  if (cb->moves_since_book > BOOK_MOVES_SINCE_LIMIT) return 0;
  // Without "book.bin" nothing can be chosen: the root list is left to the search.
  if (book_bin_stream == nullptr) return 0;
  ReviewBooksBeforeFirstProbe();
  // The review can replace the main book or close it when the new file is too old, so the handle
  // is tested a second time.
  if (book_bin_stream == nullptr) return 0;
  if (!root_list_ready) AssembleRootMoves(wtm);
  MoveSet root_moves;
  root_moves.count = std::min(cb->root_move_count, MAX_MOVES_PER_POSITION);
  for (int i = 0; i < root_moves.count; ++i) root_moves.moves[i] = cb->root_move_list[i].entry_move;
  BookCandidate* const candidates = choice_candidates;
  const bool puzzling = cb->puzzle_search.load(std::memory_order_relaxed) != 0;
  Ranking ranking;
  if (!RankBookCandidates(block, wtm, root_moves, puzzling, candidates, choice_books_matches, ranking)) return 0;
  // Set once ranking has succeeded; RecordBookMoveForLearning copies these values. The count is
  // the one before filtering, so moves that are screened out still count as alternatives.
  book_cluster_offset = ranking.cluster_offset;
  book_moves_found = ranking.count;
  const int total = ranking.total;
  if (show_book_statistics) PrintCandidateTable(block, candidates, ranking.count, wtm, total);
  int count = KeepPlayable(candidates, ranking.count);
  if (!puzzling) WriteBookMovesText(block, candidates, count, wtm, total);
  // Puzzling skips the narrowing, so all kept moves stay in the list. Otherwise SelectClass
  // shortens count here, before it is tested and printed.
  const bool forced = !puzzling && count > 0 && SelectClass(candidates, count);
  if (count == 0) return 0;
  PrintMoveList(block, "               book moves {", candidates, count, wtm);
  int good = 0;
  for (int i = 0; i < count; ++i) good += HasAny(candidates[i].status_flags, BOOK_MARK_GOOD) ? 1 : 0;
  // Good moves are considered even beyond the book width: with 6 kept, a width of 3 and 4 good
  // ones, 4 are considered. A width of 0 without a good move leaves none.
  const int considered = std::max(good, std::min(count, book_width));
  if (considered == 0) return 0;
  if (show_book_statistics) PrintMoveList(block, "               moves considered {", candidates, considered, wtm);
  ApplyBooksWeights(block, candidates, considered, wtm, total);
  return Decide(block, candidates, considered, wtm, total, forced);
}

// Fills shares with the moves the book would allow and returns their number. The caller must
// provide room for BOOK_CANDIDATES entries. It uses its own tables and leaves the choice globals
// alone, so a running book search and the learning record are not disturbed.
int ListBookMoves(SmpBlock* block, int wtm, BookMoveShare* shares) {
  if (book_bin_stream == nullptr) return 0;
  MoveSet legal;
  MoveWord* const end = ListAllMoves(block, ROOT_PLY, wtm, legal.moves);
  for (MoveWord* move = legal.moves; move < end; ++move) {
    ApplyMove(block, *move, ROOT_PLY, wtm);
    // Moves that leave the mover's king in check are dropped. The write position never passes the
    // read position, so packing in place is possible.
    if (!SideInCheck(block, wtm)) legal.moves[legal.count++] = *move;
    RetractMove(block, *move, ROOT_PLY, wtm);
  }
  BookCandidate* const candidates = listed_candidates;
  Ranking ranking;
  if (!RankBookCandidates(block, wtm, legal, false, candidates, listed_books_matches, ranking)) return 0;
  int count = KeepPlayable(candidates, ranking.count);
  if (count > 0) SelectClass(candidates, count);
  for (int i = 0; i < count; ++i)
    shares[i] = {candidates[i].candidate_move, Percent(candidates[i].play_count, ranking.total)};
  return count;
}

MoveWord FindMostPlayedBookMove(SmpBlock* block, int side) {
  if (book_bin_stream == nullptr) return 0;
  BookCluster cluster;
  const ClusterProbe probe = ProbeBookCluster(book_bin_stream, block->board_state.hash_key, cluster);
  if (probe == ClusterProbe::kCorrupt) DisableCorruptBook(book_bin_stream);
  if (probe != ClusterProbe::kFound || cluster.count == 0) return 0;
  // Uses the part of the move store that belongs to the reply ply, because the root move is still
  // made on the board.
  MoveWord* const first = block->move_store + MAX_MOVES_PER_POSITION * REPLY_PLY;
  MoveWord* const last = ListAllMoves(block, REPLY_PLY, side, first);
  MoveWord best = 0;
  // Starting at -1 lets a move with a play count of 0 be chosen. Ties keep the move generated
  // first, and 0 is returned when no move is in the cluster.
  int best_count = -1;
  for (MoveWord* move = first; move < last; ++move) {
    const std::uint64_t before = block->board_state.hash_key;
    ApplyMove(block, *move, REPLY_PLY, side);
    const std::uint64_t key = ComposeBookKey(before, block->board_state.hash_key, side);
    RetractMove(block, *move, REPLY_PLY, side);
    const int found = FindBookRecord(book_cluster_buffer, cluster.count, key);
    if (found >= 0 && PlayCount(book_cluster_buffer[found]) > best_count) {
      best_count = PlayCount(book_cluster_buffer[found]);
      best = *move;
    }
  }
  return best;
}

}  // namespace tolvex
