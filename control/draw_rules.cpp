#include "control/draw_rules.h"

#include <cstdlib>

#include "board/lookup_tables.h"
#include "board/make_move.h"
#include "common/control_block.h"
#include "common/format.h"
#include "book/book_learning.h"
#include "common/game_state.h"
#include "common/print.h"
#include "control/command_support.h"
#include "control/speech.h"

namespace tolvex {

namespace {

// The test is "greater than", so a claim needs a counter of 100 half-moves, fifty by each side.
constexpr int FIFTY_MOVE_LIMIT = 99;
// The piece units of one knight or bishop.
constexpr int MINOR_PIECE_UNITS = 3;

// The claim is a format string that must hold exactly two %s, for the start and end of the
// highlight. The result is plain text and is printed through "%s".
struct ClaimText {
  const char* claim;
  const char* result;
};

constexpr ClaimText repetition_claim = {"I claim a draw by 3-fold repetition.",
                                        "1/2-1/2 {Drawn by 3-fold repetition}\n"};
constexpr ClaimText fifty_claim = {"I claim a draw by the 50 move rule.", "1/2-1/2 {Drawn by 50-move rule}\n"};
constexpr ClaimText material_claim = {"I claim a draw due to insufficient material.",
                                      "1/2-1/2 {Insufficient material}\n"};
constexpr ClaimText own_repetition_claim = {"I claim a draw by 3-fold repetition after my move.",
                                            "1/2-1/2 {Drawn by 3-fold repetition}\n"};
constexpr ClaimText own_fifty_claim = {"I claim a draw by the 50 move rule after my move.",
                                       "1/2-1/2 {Drawn by 50-move rule}\n"};
constexpr ClaimText own_material_claim = {"I claim a draw due to insufficient material after my move.",
                                          "1/2-1/2 {Insufficient material}\n"};

// The highlight codes go out in their own writes around the text, and only with a line
// that is shown.
void AnnounceClaimLine(const ClaimText& text) {
  const bool shown = control_block != nullptr && (control_block->display_mask & SHOW_GENERAL) != 0;
  if (shown) WriteDirect("%s", BeginHighlight());
  EmitMessage(SHOW_GENERAL, "%s", text.claim);
  if (shown) WriteDirect("%s", EndHighlight());
  EmitMessage(SHOW_GENERAL, "\n");
}

void AnnounceClaim(const ClaimText& text) {
  AnnounceClaimLine(text);
  if (xboard_mode) EmitMessage(SHOW_ALWAYS, "%s", text.result);
}

void SoundAlarm() {
  // A graphical board reads whole lines: a bell would begin the next one.
  if (alarm_char && !xboard_mode) WriteDirect("%c", alarm_char);
}

// A position in which no sequence of legal moves mates: the bare kings, a lone minor piece
// against a bare king, or one bishop each on squares of one colour. A graphical board or
// server refuses the material claim anywhere else, even where the engine calls it drawn.
bool NoMateIsPossible(const BoardState& board) {
  // A single pawn is enough to say no, since it can promote to a mating piece.
  if (board.white_pawns != 0 || board.black_pawns != 0) return false;
  const int units = board.white_pieces + board.black_pieces;
  if (units <= MINOR_PIECE_UNITS) return true;
  const Bitboard bishops = board.w_bishop | board.b_bishop;
  const bool bishops_only = board.white_pieces == MINOR_PIECE_UNITS && board.black_pieces == MINOR_PIECE_UNITS &&
                            board.TotalWhiteBishops == 1 && board.TotalBlackBishops == 1;
  // Both bishops stand on one colour when one of the two masks meets neither. With bishops on c1
  // and f8, both dark, the light mask gives 0 and the answer is true.
  return bishops_only && ((bishops & dark_squares) == 0 || (bishops & light_squares) == 0);
}

// The material claim: where the engine grades the material a draw, but in xboard mode only
// where no mate is left.
bool MaterialClaimStands(const SmpBlock* block) {
  // Grade 1 is merely balanced material, which leads to an offer in ConsiderResignOrDraw but never
  // to a claim.
  if (GradeDrawishMaterial(block, played_move_score) != 2) return false;
  return !xboard_mode || NoMateIsPossible(block->board_state);
}

int GameDrawValue() { return control_block->draw_value[game_wtm ? 1 : 0]; }

// The repetition or fifty-move claim at ply, nullptr when there is none; the claim's score
// is the draw score.
const ClaimText* RepetitionOrFiftyClaim(const SmpBlock* block, int ply, const ClaimText& repetition,
                                        const ClaimText& fifty, int& score) {
  // The score is written only when there is a claim; otherwise the caller's value is left alone.
  const int verdict = DetectClaimableDraw(block, ply);
  if (verdict == 0) return nullptr;
  score = GameDrawValue();
  return verdict == 1 ? &repetition : &fifty;
}

}  // namespace

// Returns 0 for no claim, 1 for repetition and 2 for the fifty-move rule, which is tested first
// and so wins when both hold. The key of the current position must already be the newest entry of
// the list.
int DetectClaimableDraw(const SmpBlock* block, int ply) {
  if (block->ply_status[ply].fifty_move_count > FIFTY_MOVE_LIMIT) return 2;
  // repetition_count is the index of the newest key, not a length, so a negative value means an
  // empty list.
  if (block->repetition_count < 0) return 0;
  const std::uint64_t key = block->board_state.hash_key;
  int occurrences = 0;
  // Steps by two because only every other entry has the same side to move. The current position
  // counts as well: equal keys at 8, 4 and 0 make three occurrences.
  for (int i = block->repetition_count; i >= 0; i -= 2) occurrences += block->repetition_keys[i] == key;
  return occurrences == 3 ? 1 : 0;
}

// Returns 2 for material treated as drawn, 1 for an even balance worth an offer and 0 for neither.
// The score must equal the draw value exactly, so a search that sees a win or loss overrules the
// piece count.
int GradeDrawishMaterial(const SmpBlock* block, int score) {
  const BoardState& board = block->board_state;
  if (board.white_pawns != 0 || board.black_pawns != 0) return 0;
  if (score != GameDrawValue()) return 0;
  const int w = board.white_pieces;
  const int b = board.black_pieces;
  if (w < 5 && b < 5) return 2;
  // From here on each side has 6 units or fewer than 5, and at least one side has 6.
  if (w == 5 || w > 6 || b == 5 || b > 6) return 0;
  // Six units without a bishop or pawn are two knights, which cannot force mate against a bare
  // king. The sign of material_evaluation makes sure that this side is the one ahead.
  if (w == 6 && board.TotalWhiteBishops == 0 && board.material_evaluation > 0) return 2;
  if (b == 6 && board.TotalBlackBishops == 0 && board.material_evaluation < 0) return 2;
  // Equal counts can only be 6 against 6 here, as two sides below 5 have already returned 2.
  return w == b ? 1 : 0;
}

// Stricter than a claim: one earlier occurrence is enough. It expects the candidate move to be on
// the board but its key not yet in the list. The newest entry then has the other side to move, so
// the search starts one entry before it.
int TestCandidateDraw(const SmpBlock* block) {
  if (block->ply_status[2].fifty_move_count >= 100) return 1;
  const std::uint64_t key = block->board_state.hash_key;
  for (int i = block->repetition_count - 1; i >= 0; i -= 2)
    if (block->repetition_keys[i] == key) return 1;
  return 0;
}

// Both kinds of claim are tested, so two announcements can appear for one position. A material
// claim alone leaves score unchanged.
bool ClaimDrawAfterOpponentMove(SmpBlock* block, int& score) {
  const ClaimText* claim = RepetitionOrFiftyClaim(block, 0, repetition_claim, fifty_claim, score);
  if (claim != nullptr) AnnounceClaim(*claim);
  const bool material = MaterialClaimStands(block);
  if (material) AnnounceClaim(material_claim);
  return claim != nullptr || material;
}

// Plays the move, tests the position and restores the block before returning. The claim lines are
// printed here, while the result lines are collected for the caller to send.
ClaimResults ClaimDrawAfterOwnMove(SmpBlock* block, MoveWord move, int& score) {
  constexpr int LOOK_AHEAD_PLY = 65;
  ClaimResults results;
  auto claim = [&results](const ClaimText& text) {
    AnnounceClaimLine(text);
    results.lines[static_cast<std::size_t>(results.count++)] = text.result;
  };
  // The game list is kept well below its capacity, so one more key always fits.
  block->ply_status[LOOK_AHEAD_PLY] = block->ply_status[0];
  // The move is made from the spare ply, so its fifty-move counter is read one ply further on.
  // game_wtm is not flipped, so the draw value is still the one for the side making the move.
  ApplyMove(block, move, LOOK_AHEAD_PLY, game_wtm);
  // DetectClaimableDraw counts the current position from the list, so without this entry it would
  // miss one occurrence.
  block->repetition_count += 1;
  block->repetition_keys[block->repetition_count] = block->board_state.hash_key;
  const ClaimText* rule =
      RepetitionOrFiftyClaim(block, LOOK_AHEAD_PLY + 1, own_repetition_claim, own_fifty_claim, score);
  if (rule != nullptr) claim(*rule);
  if (MaterialClaimStands(block)) claim(own_material_claim);
  RetractMove(block, move, LOOK_AHEAD_PLY, game_wtm);
  // Lowering the index is enough to drop the added key, since nothing beyond repetition_count is
  // read here.
  block->repetition_count -= 1;
  return results;
}

void AnswerDrawOffer(int score) {
  const ControlBlock& control = *control_block;
  opponent_offered_draw = 0;
  // Before move 40, or with acceptance off, only a score of -300 or worse is accepted. An even
  // score of 0 is declined at move 20, but accepted at move 40 if drawscore is 0 and acceptance is
  // on.
  const int threshold = control.game_move_number >= 40 && draw_accept_enabled ? drawscore : -300;
  // An opponent low on time without an increment is refused whatever the score.
  const bool short_of_time = control.time_increment == 0 && control.opponent_clock < 1000;
  if (score > threshold || short_of_time) {
    if (xboard_mode) {
      EmitMessage(SHOW_ALWAYS, "tellics decline\n");
      EmitMessage(SHOW_GENERAL, "Decline\n");
    } else {
      EmitMessage(SHOW_ALWAYS, "Draw declined.\n");
    }
    return;
  }
  if (xboard_mode) {
    EmitMessage(SHOW_ALWAYS, "tellics draw\n");
    // The protocol's own acceptance; the result line below alone reads as a claim.
    EmitMessage(SHOW_ALWAYS, "offer draw\n");
  } else {
    EmitMessage(SHOW_GENERAL, "Draw accepted.\n");
    SoundAlarm();
    SpeakWord("Drawaccept");
  }
  EmitMessage(SHOW_ALWAYS, "1/2-1/2 {Draw agreed}\n");
  CopyBounded(tag_result, TAG_SIZE, "1/2-1/2");
}

// Returns true only when the engine has resigned. The checks run in order and a later one replaces
// an earlier decision: material may suggest an offer, a lost streak turns that into resigning, and
// a full draw streak turns it back into an offer.
bool ConsiderResignOrDraw(SmpBlock* block, int score) {
  const ControlBlock& control = *control_block;
  enum class Decision { kNone, kOfferDraw, kResign };
  Decision decision = Decision::kNone;
  bool resigned = false;
  if (GradeDrawishMaterial(block, score) == 1) decision = Decision::kOfferDraw;
  // When this is false neither streak is advanced or reset; both wait for the next call that
  // counts.
  const bool counting = control.time_increment > 200 || control.opponent_clock >= 3000;
  if (counting) {
    bool offer_from_streak = false;
    if (resign_threshold != 0) {
      // In 64 bits: "resign" accepts any threshold, and -100 times it must not overflow.
      const bool lost = score < -CERTAIN_LOSS_SCORE || (score < -100LL * resign_threshold && score > -MATE_THRESHOLD);
      // With a threshold of 9, scores below -900 count as lost down to -MATE_THRESHOLD; beyond
      // that only those below -CERTAIN_LOSS_SCORE do. One score outside these ranges starts the
      // streak afresh.
      if (lost) {
        resign_streak += 1;
        if (resign_streak >= resign_streak_needed) decision = Decision::kResign;
      } else {
        resign_streak = 0;
      }
    }
    // With a draw value of 0 this accepts the scores -1, 0 and 1.
    const bool level = std::abs(std::abs(score) - std::abs(GameDrawValue())) < 2;
    if (level && control.moves_since_book > 3) {
      draw_streak += 1;
      if (draw_streak >= draw_offer_count) {
        // Starting again at 0 means that another full run of level scores is needed before the
        // next offer from this streak.
        draw_streak = 0;
        decision = Decision::kOfferDraw;
        offer_from_streak = true;
      }
    } else {
      draw_streak = 0;
    }
    if (!offer_from_streak && decision == Decision::kResign) {
      // The value is seen from white's side, so a resigning white engine records a loss and a
      // resigning black one a win for white.
      LearnBook(control.engine_plays_white ? -LEARN_RESULT_WIN : LEARN_RESULT_WIN, 0, 1, LEARN_FROM_RESULT);
      if (xboard_mode) EmitMessage(SHOW_ALWAYS, "tellics resign\n");
      SoundAlarm();
      SpeakWord("Resign");
      const bool white = control.engine_plays_white != 0;
      EmitMessage(SHOW_ALWAYS, white ? "0-1 {White resigns}\n" : "1-0 {Black resigns}\n");
      CopyBounded(tag_result, TAG_SIZE, white ? "0-1" : "1-0");
      resigned = true;
    }
  }
  if (draw_offers_enabled && decision == Decision::kOfferDraw) {
    // HandleDraw reads this flag to turn the opponent's "draw" into an agreement. The else branch
    // below clears it, so an offer stands only until a later call makes none.
    engine_offered_draw = 1;
    if (ics_mode && !xboard_mode) {
      EmitMessage(SHOW_ALWAYS, "\n*draw\n");
    } else if (xboard_mode) {
      EmitMessage(SHOW_ALWAYS, "offer draw\n");
    } else {
      EmitMessage(SHOW_GENERAL, "\nI offer a draw.\n\n");
      SoundAlarm();
      SpeakWord("Drawoffer");
    }
  } else {
    engine_offered_draw = 0;
  }
  return resigned;
}

}  // namespace tolvex
