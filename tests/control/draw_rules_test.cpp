// Draw claims, answers to draw offers, resignation and the engine's own offers, inside the
// process on positions set up with "setboard".
#include "control/draw_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/make_move.h"
#include "board/move_text.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "control/interpreter.h"
#include "tests/control/engine_fixture.h"
#include "tests/control/test_directory.h"

namespace tolvex::command_tests {
namespace {

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
constexpr std::uint64_t OTHER_KEY = 0x0123456789abcdefULL;

class DrawRules : public testing::Test {
 protected:
  void SetUp() override {
    root_ = StartEngineInProcess(directory_.path().string());
    saved_ = Settings::Take();
    ansi_on = 0;
    alarm_char = 7;
    speech_on = 0;
    xboard_mode = 0;
    ics_mode = 0;
    drawscore = 1;
    control_block->draw_value[0] = -1;
    control_block->draw_value[1] = 1;
    resign_threshold = 9;
    resign_streak_needed = 5;
    resign_streak = 0;
    draw_offer_count = 5;
    draw_streak = 0;
    draw_offers_enabled = 1;
    draw_accept_enabled = 1;
    engine_offered_draw = 0;
    opponent_offered_draw = 0;
    tag_result[0] = 0;
    control_block->time_increment = 0;
    control_block->opponent_clock = 180000;
    control_block->moves_since_book = 10;
    control_block->engine_plays_white = 1;
  }
  void TearDown() override { saved_.Restore(); }

  // "setboard" starts the count of moves out of book afresh; these games are well out of it.
  void SetBoard(const std::string& fen) {
    ASSERT_EQ(RunLine("setboard " + fen), CMD_DONE) << fen;
    control_block->moves_since_book = 10;
  }

  // The game list becomes keys, the current position's key standing for each 'K'.
  void SetList(const std::string& pattern) {
    const std::uint64_t current = root_->board_state.hash_key;
    for (std::size_t i = 0; i < pattern.size(); ++i)
      root_->repetition_keys[i] = pattern[i] == 'K' ? current : OTHER_KEY + i;
    root_->repetition_count = static_cast<int>(pattern.size()) - 1;
  }

  // What the engine writes while call runs.
  template <typename Call>
  std::string Output(Call call) {
    testing::internal::CaptureStdout();
    call();
    return testing::internal::GetCapturedStdout();
  }

  // The settings these tests change, put back for the tests that follow.
  struct Settings {
    int ansi, xboard, ics, score, threshold, needed, count, offers, accept, move_number, increment, clock;
    int since_book, plays_white, display;
    int values[2];
    unsigned char alarm, speech;
    static Settings Take() {
      const ControlBlock& c = *control_block;
      return {ansi_on,       xboard_mode,           ics_mode,          drawscore,           resign_threshold,
              resign_streak_needed, draw_offer_count, draw_offers_enabled, draw_accept_enabled, c.game_move_number,
              c.time_increment, c.opponent_clock,   c.moves_since_book, c.engine_plays_white, c.display_mask,
              {c.draw_value[0], c.draw_value[1]},   alarm_char,        speech_on};
    }
    void Restore() const {
      ControlBlock& c = *control_block;
      ansi_on = ansi;
      xboard_mode = xboard;
      ics_mode = ics;
      drawscore = score;
      resign_threshold = threshold;
      resign_streak_needed = needed;
      draw_offer_count = count;
      draw_offers_enabled = offers;
      draw_accept_enabled = accept;
      c.game_move_number = move_number;
      c.time_increment = increment;
      c.opponent_clock = clock;
      c.moves_since_book = since_book;
      c.engine_plays_white = plays_white;
      c.display_mask = display;
      c.draw_value[0] = values[0];
      c.draw_value[1] = values[1];
      alarm_char = alarm;
      speech_on = speech;
      resign_streak = draw_streak = 0;
      engine_offered_draw = opponent_offered_draw = 0;
      played_move_score = 0;
    }
  };

  TestDirectory directory_;
  SmpBlock* root_ = nullptr;
  Settings saved_{};
};

// The list holds the game positions since the last irreversible move, the current one
// last; only every second entry from the end has the same side to move.
TEST_F(DrawRules, RepetitionNeedsExactlyThreeOccurrencesAndFiftyMovesWin) {
  const struct {
    const char* list;
    int fifty;
    int verdict;
  } cases[] = {
      {"K", 0, 0},          {"KxK", 0, 0},         {"KxKxK", 0, 1},       {"xKxKxK", 0, 1},
      {"KxKxKxK", 0, 0},    {"KKK", 0, 0},         {"KKKKK", 0, 1},       {"KxxxKxK", 0, 1},
      {"KxKxKx", 0, 0},     {"KxKxK", 99, 1},      {"KxKxK", 100, 2},     {"K", 100, 2},
      {"KxKxKxK", 255, 2},  {"", 0, 0},            {"", 100, 2},          {"xxxxx", 120, 2},
  };
  SetBoard("4k3/8/8/8/8/8/8/4K3 w - -");
  for (const auto& c : cases) {
    SetList(c.list);
    root_->ply_status[3].fifty_move_count = static_cast<std::uint8_t>(c.fifty);
    EXPECT_EQ(DetectClaimableDraw(root_, 3), c.verdict) << c.list << " fifty " << c.fifty;
  }
}

TEST_F(DrawRules, MaterialThatCannotWinOrIsLevel) {
  const struct {
    const char* fen;
    int grade;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - -", 2},          // bare kings
      {"4k3/8/8/3n4/8/3B4/8/4K3 w - -", 2},      // bishop against knight
      {"4k3/8/8/8/8/3P4/5R2/4K3 w - -", 0},      // rook and pawn against the king
      {"4k3/p7/8/8/8/8/8/4K3 w - -", 0},         // a pawn alone
      {"4k3/8/8/8/8/8/5R2/4K3 w - -", 0},        // a rook
      {"4k3/8/8/8/8/8/3NN3/4K3 w - -", 2},       // two knights
      {"4k3/3nn3/8/8/8/8/8/4K3 b - -", 2},       // two knights for black
      {"4k3/8/8/8/8/8/3NN3/4K3 b - -", 2},       // the side to move does not matter
      {"4k3/8/8/8/8/8/3BN3/4K3 w - -", 0},       // bishop and knight against the king
      {"4k3/3bn3/8/8/8/8/3BN3/4K3 w - -", 1},    // two minor pieces each
      {"4k3/3nn3/8/8/8/8/3NN3/4K3 w - -", 1},    // two knights each
      {"4k3/3b4/8/8/8/8/3NN3/4K3 w - -", 2},     // two knights against a bishop
      {"4k3/3r4/8/8/8/8/3B4/4K3 w - -", 0},      // bishop against rook
      {"4k3/3r4/8/8/8/8/3R4/4K3 w - -", 0},      // rook against rook
      {"4k3/3bb3/8/8/8/8/3RB3/4K3 w - -", 0},    // rook and bishop against two bishops
  };
  for (const auto& c : cases) {
    SetBoard(c.fen);
    const int draw = control_block->draw_value[game_wtm];
    EXPECT_EQ(GradeDrawishMaterial(root_, draw), c.grade) << c.fen;
    EXPECT_EQ(GradeDrawishMaterial(root_, -draw), 0) << c.fen;
    EXPECT_EQ(GradeDrawishMaterial(root_, draw + 100), 0) << c.fen;
  }
}

// The position after a candidate move has the other side to move than the last game
// position, so it is compared with the entries before it, every second one.
TEST_F(DrawRules, CandidateMoveRepeatsAGamePositionOrEndsTheFiftyMoves) {
  const struct {
    const char* list;
    int fifty;
    int verdict;
  } cases[] = {
      {"x", 0, 0},   {"Kx", 0, 1}, {"xK", 0, 0}, {"Kxx", 0, 0},   {"xKx", 0, 1},
      {"Kxxx", 0, 1}, {"", 0, 0},  {"x", 99, 0}, {"x", 100, 1},   {"", 100, 1},
  };
  SetBoard("4k3/8/8/8/8/8/8/4K3 w - -");
  for (const auto& c : cases) {
    SetList(c.list);
    root_->ply_status[2].fifty_move_count = static_cast<std::uint8_t>(c.fifty);
    EXPECT_EQ(TestCandidateDraw(root_), c.verdict) << c.list << " fifty " << c.fifty;
  }
}

TEST_F(DrawRules, DrawOffersAreAnsweredByScoreMoveNumberAndClock) {
  const struct {
    int move_number;
    int accept_enabled;
    int score;
    int increment;
    int clock;
    bool accepted;
  } cases[] = {
      {39, 1, -250, 0, 180000, false}, {39, 1, -300, 0, 180000, true},  {39, 1, -301, 0, 180000, true},
      {40, 1, 0, 0, 180000, true},     {40, 1, 1, 0, 180000, true},     {40, 1, 2, 0, 180000, false},
      {40, 0, 0, 0, 180000, false},    {40, 0, -300, 0, 180000, true},  {40, 1, 0, 0, 999, false},
      {40, 1, 0, 0, 1000, true},       {40, 1, 0, 100, 999, true},      {40, 1, -500, 0, 500, false},
  };
  for (const auto& c : cases) {
    control_block->game_move_number = c.move_number;
    draw_accept_enabled = c.accept_enabled;
    control_block->time_increment = c.increment;
    control_block->opponent_clock = c.clock;
    tag_result[0] = 0;
    opponent_offered_draw = 1;
    const std::string text = Output([&] { AnswerDrawOffer(c.score); });
    const std::string at = "move " + std::to_string(c.move_number) + " score " + std::to_string(c.score) +
                           " clock " + std::to_string(c.clock);
    EXPECT_EQ(text, c.accepted ? "Draw accepted.\n\a1/2-1/2 {Draw agreed}\n" : "Draw declined.\n") << at;
    EXPECT_EQ(std::string(tag_result), c.accepted ? "1/2-1/2" : "") << at;
    EXPECT_EQ(opponent_offered_draw, 0) << at;
  }
}

TEST_F(DrawRules, DrawOfferAnswersToTheInterface) {
  xboard_mode = 1;
  control_block->display_mask &= 0xf40;
  control_block->game_move_number = 40;
  EXPECT_EQ(Output([] { AnswerDrawOffer(0); }), "tellics draw\noffer draw\n1/2-1/2 {Draw agreed}\n");
  EXPECT_EQ(Output([] { AnswerDrawOffer(50); }), "tellics decline\n");
  control_block->display_mask |= SHOW_GENERAL;
  EXPECT_EQ(Output([] { AnswerDrawOffer(50); }), "tellics decline\nDecline\n");
}

// One search after another: the score, whether the engine resigns, and the streak after it.
struct Search {
  int score;
  bool resigns;
  int streak;
};

TEST_F(DrawRules, ResignationNeedsAStreakOfLostScores) {
  const std::vector<Search> five_lost = {
      {-1000, false, 1}, {-1000, false, 2}, {-1000, false, 3}, {-1000, false, 4}, {-1000, true, 5}};
  const std::vector<Search> a_mate_score_resets = {
      {-1000, false, 1}, {-1000, false, 2}, {-32700, false, 0}, {-1000, false, 1},
      {-1000, false, 2}, {-1000, false, 3}, {-1000, false, 4},  {-1000, true, 5}};
  const std::vector<Search> being_mated_counts = {
      {-1000, false, 1}, {-1000, false, 2}, {-32760, false, 3}, {-1000, false, 4}, {-32767, true, 5}};
  // At the threshold, at the edges of the mate scores that do not count, and a winning score.
  const std::vector<Search> edges = {
      {-901, false, 1},   {-900, false, 0},   {-901, false, 1},   {-32753, false, 0}, {-32754, false, 1},
      {-32467, false, 2}, {-32468, false, 0}, {-901, false, 1},   {1000, false, 0}};
  for (const auto* run : {&five_lost, &a_mate_score_resets, &being_mated_counts, &edges}) {
    SetBoard(START);
    resign_streak = 0;
    int search = 0;
    for (const Search& s : *run) {
      tag_result[0] = 0;
      const std::string text = Output([&] { EXPECT_EQ(ConsiderResignOrDraw(root_, s.score), s.resigns); });
      EXPECT_EQ(resign_streak, s.streak) << "search " << search << " score " << s.score;
      EXPECT_EQ(text, s.resigns ? "\a0-1 {White resigns}\n" : "") << "search " << search;
      EXPECT_EQ(std::string(tag_result), s.resigns ? "0-1" : "") << "search " << search;
      ++search;
    }
  }
}

TEST_F(DrawRules, ResignationLinesBySideAndMode) {
  const struct {
    int plays_white;
    int xboard;
    const char* text;
    const char* result;
  } cases[] = {
      {1, 0, "\a0-1 {White resigns}\n", "0-1"},
      {0, 0, "\a1-0 {Black resigns}\n", "1-0"},
      {1, 1, "tellics resign\n0-1 {White resigns}\n", "0-1"},
      {0, 1, "tellics resign\n1-0 {Black resigns}\n", "1-0"},
  };
  SetBoard(START);
  resign_streak_needed = 1;
  for (const auto& c : cases) {
    control_block->engine_plays_white = c.plays_white;
    xboard_mode = c.xboard;
    resign_streak = 0;
    EXPECT_EQ(Output([&] { EXPECT_TRUE(ConsiderResignOrDraw(root_, -1000)); }), c.text);
    EXPECT_STREQ(tag_result, c.result);
  }
  alarm_char = 0;
  xboard_mode = 0;
  control_block->engine_plays_white = 1;
  EXPECT_EQ(Output([&] { ConsiderResignOrDraw(root_, -1000); }), "0-1 {White resigns}\n");
  resign_threshold = 0;
  EXPECT_EQ(Output([&] { EXPECT_FALSE(ConsiderResignOrDraw(root_, -32767)); }), "");
}

// Short of time without an increment the counts stand still; an increment above two
// seconds or half a minute on the opponent's clock keeps them going.
TEST_F(DrawRules, CountsAreKeptOnlyWithTimeToSpare) {
  const struct {
    int increment;
    int clock;
    bool counted;
  } cases[] = {
      {0, 2999, false}, {200, 2999, false}, {0, 3000, true}, {201, 0, true}, {0, 180000, true},
  };
  SetBoard(START);
  for (const auto& c : cases) {
    control_block->time_increment = c.increment;
    control_block->opponent_clock = c.clock;
    resign_streak = 3;
    draw_streak = 2;
    // From 3 the streak reaches the 5 needed at the second lost score.
    for (int i = 0; i < 5; ++i) Output([&] { EXPECT_EQ(ConsiderResignOrDraw(root_, -1000), c.counted && i >= 1); });
    EXPECT_EQ(resign_streak, c.counted ? 8 : 3) << c.increment << " " << c.clock;
    EXPECT_EQ(draw_streak, c.counted ? 0 : 2) << c.increment << " " << c.clock;
    resign_streak = 3;
    draw_streak = 2;
    Output([&] { ConsiderResignOrDraw(root_, 1); });
    EXPECT_EQ(resign_streak, c.counted ? 0 : 3) << c.increment << " " << c.clock;
    EXPECT_EQ(draw_streak, c.counted ? 3 : 2) << c.increment << " " << c.clock;
  }
}

TEST_F(DrawRules, EqualPawnlessMaterialOffersADrawEvenShortOfTime) {
  SetBoard("4k3/3bn3/8/8/8/8/3BN3/4K3 w - -");
  control_block->time_increment = 0;
  control_block->opponent_clock = 500;
  resign_streak = 4;
  draw_streak = 4;
  const int draw = control_block->draw_value[game_wtm];
  EXPECT_EQ(Output([&] { EXPECT_FALSE(ConsiderResignOrDraw(root_, draw)); }), "\nI offer a draw.\n\n\a");
  EXPECT_EQ(engine_offered_draw, 1);
  EXPECT_EQ(resign_streak, 4);
  EXPECT_EQ(draw_streak, 4);
  // Another score is no draw by material: nothing is offered, and the earlier offer lapses.
  EXPECT_EQ(Output([&] { ConsiderResignOrDraw(root_, draw + 50); }), "");
  EXPECT_EQ(engine_offered_draw, 0);
  draw_offers_enabled = 0;
  EXPECT_EQ(Output([&] { ConsiderResignOrDraw(root_, draw); }), "");
  EXPECT_EQ(engine_offered_draw, 0);
}

TEST_F(DrawRules, ALevelScoreOutOfBookOffersADrawAtTheCount) {
  SetBoard(START);
  const struct {
    int score;
    int since_book;
    int streak;
    bool offered;
  } searches[] = {
      {1, 10, 1, false}, {0, 10, 2, false}, {-2, 10, 3, false}, {2, 10, 4, false}, {1, 10, 0, true},
      {1, 10, 1, false}, {3, 10, 0, false}, {1, 10, 1, false},  {1, 3, 0, false},  {1, 4, 1, false},
  };
  int search = 0;
  for (const auto& s : searches) {
    control_block->moves_since_book = s.since_book;
    const std::string text = Output([&] { EXPECT_FALSE(ConsiderResignOrDraw(root_, s.score)); });
    EXPECT_EQ(draw_streak, s.streak) << "search " << search;
    EXPECT_EQ(text, s.offered ? "\nI offer a draw.\n\n\a" : "") << "search " << search;
    EXPECT_EQ(engine_offered_draw, s.offered ? 1 : 0) << "search " << search;
    ++search;
  }
}

TEST_F(DrawRules, TheEnginesDrawOfferByMode) {
  const struct {
    int xboard;
    int ics;
    const char* text;
  } cases[] = {
      {0, 0, "\nI offer a draw.\n\n\a"}, {1, 0, "offer draw\n"}, {0, 1, "\n*draw\n"}, {1, 1, "offer draw\n"}};
  SetBoard("4k3/3bn3/8/8/8/8/3BN3/4K3 w - -");
  for (const auto& c : cases) {
    xboard_mode = c.xboard;
    ics_mode = c.ics;
    EXPECT_EQ(Output([&] { ConsiderResignOrDraw(root_, control_block->draw_value[game_wtm]); }), c.text);
  }
}

// The look-ahead plays the move on scratch plies and leaves the game as it was.
TEST_F(DrawRules, TheLookAheadClaimsTheFiftyMovesAndTakesTheMoveBack) {
  SetBoard("6r1/2k5/8/p7/P7/8/8/5b1K w - -");
  root_->ply_status[0].fifty_move_count = 99;
  const std::uint64_t key = root_->board_state.hash_key;
  const MoveWord move = ParseMoveText(root_, 0, "Kh2", game_wtm, SILENT_ILLEGAL, GENERATED_MOVES);
  ASSERT_NE(move, 0u);
  int score = -1500;
  ClaimResults results;
  EXPECT_EQ(Output([&] { results = ClaimDrawAfterOwnMove(root_, move, score); }),
            "I claim a draw by the 50 move rule after my move.\n");
  ASSERT_EQ(results.count, 1);
  EXPECT_STREQ(results.lines[0], "1/2-1/2 {Drawn by 50-move rule}\n");
  EXPECT_EQ(score, control_block->draw_value[game_wtm]);
  EXPECT_EQ(root_->board_state.hash_key, key);
  EXPECT_EQ(root_->repetition_count, 0);
  EXPECT_EQ(root_->ply_status[0].fifty_move_count, 99);
  // One ply short of the rule there is no claim, and the score stays.
  root_->ply_status[0].fifty_move_count = 98;
  score = -1500;
  EXPECT_EQ(Output([&] { results = ClaimDrawAfterOwnMove(root_, move, score); }), "");
  EXPECT_EQ(results.count, 0);
  EXPECT_EQ(score, -1500);
}

// A move that repeats a position for the third time where neither side can win makes both
// claims, each with its result line.
TEST_F(DrawRules, TheLookAheadMakesEveryClaimThatApplies) {
  SetBoard("4k3/8/8/3n4/8/3B4/8/4K3 w - -");
  const MoveWord move = ParseMoveText(root_, 0, "Kd2", game_wtm, SILENT_ILLEGAL, GENERATED_MOVES);
  ASSERT_NE(move, 0u);
  root_->ply_status[65] = root_->ply_status[0];
  ApplyMove(root_, move, 65, game_wtm);
  const std::uint64_t after = root_->board_state.hash_key;
  RetractMove(root_, move, 65, game_wtm);
  const std::uint64_t keys[] = {OTHER_KEY, after, OTHER_KEY + 1, after, root_->board_state.hash_key};
  for (int i = 0; i < 5; ++i) root_->repetition_keys[i] = keys[i];
  root_->repetition_count = 4;
  played_move_score = control_block->draw_value[game_wtm];
  int score = 0;
  ClaimResults results;
  EXPECT_EQ(Output([&] { results = ClaimDrawAfterOwnMove(root_, move, score); }),
            "I claim a draw by 3-fold repetition after my move.\n"
            "I claim a draw due to insufficient material after my move.\n");
  ASSERT_EQ(results.count, 2);
  EXPECT_STREQ(results.lines[0], "1/2-1/2 {Drawn by 3-fold repetition}\n");
  EXPECT_STREQ(results.lines[1], "1/2-1/2 {Insufficient material}\n");
  EXPECT_EQ(root_->repetition_count, 4);
  EXPECT_EQ(root_->repetition_keys[4], root_->board_state.hash_key);
}

TEST_F(DrawRules, ClaimsAfterTheOpponentsMoveReportThemselves) {
  const struct {
    const char* fen;
    int fifty;
    int played_score;
    bool claimed;
    const char* text;
    bool score_changes;
  } cases[] = {
      {START, 0, 0, false, "", false},
      {START, 100, 0, true, "I claim a draw by the 50 move rule.\n", true},
      {"4k3/8/8/3n4/8/3B4/8/4K3 w - -", 0, 1, true, "I claim a draw due to insufficient material.\n", false},
      {"4k3/8/8/3n4/8/3B4/8/4K3 w - -", 0, 40, false, "", false},
  };
  for (const auto& c : cases) {
    SetBoard(c.fen);
    root_->ply_status[0].fifty_move_count = static_cast<std::uint8_t>(c.fifty);
    played_move_score = c.played_score;
    int score = 700;
    bool claimed = false;
    EXPECT_EQ(Output([&] { claimed = ClaimDrawAfterOpponentMove(root_, score); }), c.text) << c.fen;
    EXPECT_EQ(claimed, c.claimed) << c.fen;
    EXPECT_EQ(score, c.score_changes ? control_block->draw_value[game_wtm] : 700) << c.fen;
  }
}

// A graphical board or server refuses a material claim where a mate can still happen, so in
// xboard mode only the dead positions are claimed; the console keeps the engine's grading.
TEST_F(DrawRules, XboardClaimsLackOfMaterialOnlyWhereNoMateIsLeft) {
  const std::string claim = "I claim a draw due to insufficient material.\n";
  const std::string claim_with_result = claim + "1/2-1/2 {Insufficient material}\n";
  const struct {
    const char* fen;
    bool dead;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - -", true},         // bare kings
      {"4k3/8/8/8/8/3B4/8/4K3 w - -", true},       // a bishop alone
      {"4k3/8/8/3n4/8/8/8/4K3 b - -", true},       // a knight alone
      {"4k3/8/4b3/8/8/3B4/8/4K3 w - -", true},     // bishops on squares of one colour
      {"4k3/8/3b4/8/8/3B4/8/4K3 w - -", false},    // bishops on both colours
      {"4k3/8/8/3n4/8/3B4/8/4K3 w - -", false},    // knight against bishop
      {"4k3/8/8/3n4/8/3N4/8/4K3 w - -", false},    // knight against knight
      {"4k3/8/8/8/8/8/3NN3/4K3 w - -", false},     // two knights
  };
  for (const auto& c : cases) {
    SetBoard(c.fen);
    played_move_score = control_block->draw_value[game_wtm];
    int score = 0;
    xboard_mode = 1;
    EXPECT_EQ(Output([&] { ClaimDrawAfterOpponentMove(root_, score); }), c.dead ? claim_with_result : "") << c.fen;
    xboard_mode = 0;
    EXPECT_EQ(Output([&] { ClaimDrawAfterOpponentMove(root_, score); }), claim) << c.fen;
  }
}

}  // namespace
}  // namespace tolvex::command_tests
