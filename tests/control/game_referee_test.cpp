// The referee of the xboard match games: a referee that waves a false claim through, or
// stops a game that goes on, would hide the faults those games look for.
#include "tests/control/game_referee.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tolvex::match_tests {
namespace {

// Rows of positions and move texts are tried on a fresh GameReferee each, so no row inherits
// another's game. PlayAll cuts a move list at white space with Words and parses each text in the
// position that the moves before it have reached, because SAN has a meaning only there. The tests
// then compare the referee's verdicts, claims, spellings and check marks with what the row
// expects. An empty FEN stands for the start position, and an empty move list gives no words, so
// PlayAll succeeds at once.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Plays the moves; false (with a test failure) when one is refused.
bool PlayAll(GameReferee& referee, const std::string& moves) {
  for (const std::string& text : Words(moves)) {
    const MoveWord move = referee.Parse(text);
    EXPECT_NE(move, 0u) << text << " after " << referee.MoveList();
    // EXPECT_NE only records the failure and goes on, so this return is what keeps the "no move"
    // value 0 from reaching Play.
    if (move == 0) return false;
    referee.Play(move);
  }
  return true;
}

// The same result can be sound from one side and false from the other. After 1. e4 e5 2. Qh5 Nc6
// 3. Qxf7+ the game goes on, so "1-0" from White fails, but from Black it is a resignation and
// holds.
struct Claim {
  const char* result;
  bool by_white;
  bool holds;
};

// The moves are played from fen, then end and every claim are checked in the position reached. An
// empty claims list leaves only the verdict of Judge to check.
struct EndingCase {
  const char* name;
  const char* fen;  // empty for the start position
  const char* moves;
  GameEnd end;
  std::vector<Claim> claims;
};

TEST(GameReferee, EndsGamesByTheRulesAndJudgesClaims) {
  // Repetition rows count the first position too. With "Nf3 Nf6 Ng1 Ng8" played twice, the start
  // position stands after 0, 4 and 8 plies, which makes three. In the row with e4 e5, the position
  // after those moves stands at plies 6 and 10 only, and the two earlier ones no longer count.
  const std::vector<EndingCase> cases = {
      {"fool's mate", "", "f3 e5 g4 Qh4#", GameEnd::kCheckmate,
       {{"0-1", false, true}, {"1-0", true, false}, {"1/2-1/2", false, false}, {"0-1", true, true}}},
      {"mate in coordinates", "", "f2f3 e7e5 g2g4 d8h4", GameEnd::kCheckmate, {{"0-1", false, true}}},
      {"check is no mate", "", "e4 e5 Qh5 Nc6 Qxf7+", GameEnd::kNone,
       {{"1-0", true, false}, {"1/2-1/2", false, false}, {"1-0", false, true}}},
      {"stalemate", "", "e3 a5 Qh5 Ra6 Qxa5 h5 h4 Rah6 Qxc7 f6 Qxd7+ Kf7 Qxb7 Qd3 Qxb8 Qh7 Qxc8 Kg6 Qe6",
       GameEnd::kStalemate, {{"1/2-1/2", false, true}, {"1-0", true, false}}},
      {"the second time is no repetition", "", "Nf3 Nf6 Ng1 Ng8", GameEnd::kNone, {{"1/2-1/2", true, false}}},
      {"3-fold repetition", "", "Nf3 Nf6 Ng1 Ng8 Nf3 Nf6 Ng1 Ng8", GameEnd::kRepetition,
       {{"1/2-1/2", true, true}, {"1/2-1/2", false, true}}},
      // The start position's placement comes back three times, the third without the
      // castling rights: only twice the same position.
      {"lost castling rights make another position", "", "Nf3 Nf6 Ng1 Ng8 Nf3 Nf6 Rg1 Rg8 Rh1 Rh8 Ng1 Ng8",
       GameEnd::kNone, {{"1/2-1/2", true, false}}},
      {"repetition without castling rights", "",
       "Nf3 Nf6 Rg1 Rg8 Rh1 Rh8 Ng1 Ng8 Nf3 Nf6 Ng1 Ng8 Nf3 Nf6 Ng1 Ng8", GameEnd::kRepetition,
       {{"1/2-1/2", true, true}}},
      {"a pawn move starts the count again", "", "Nf3 Nf6 Ng1 Ng8 e4 e5 Nf3 Nf6 Ng1 Ng8", GameEnd::kNone,
       {{"1/2-1/2", true, false}}},
      {"bare kings", "8/8/8/4k3/8/8/8/4K3 w - -", "", GameEnd::kMaterial, {{"1/2-1/2", true, true}}},
      {"king and bishop", "8/8/8/4k3/8/8/8/3BK3 w - -", "", GameEnd::kMaterial, {{"1/2-1/2", false, true}}},
      {"king and knight", "8/8/8/4k3/8/8/8/3NK3 b - -", "", GameEnd::kMaterial, {}},
      {"bishops on one colour", "8/8/8/3bk3/8/8/8/3BK3 w - -", "", GameEnd::kMaterial, {}},
      {"bishops on both colours", "8/8/8/2b1k3/8/8/8/3BK3 w - -", "", GameEnd::kNone,
       {{"1/2-1/2", true, false}}},
      {"knight against bishop", "8/8/8/2b1k3/8/8/8/3NK3 w - -", "", GameEnd::kNone, {{"1/2-1/2", true, false}}},
      {"two knights", "8/8/8/4k3/8/8/8/2NNK3 w - -", "", GameEnd::kNone, {{"1/2-1/2", false, false}}},
      {"a pawn", "8/8/8/4k3/8/8/4P3/4K3 w - -", "", GameEnd::kNone, {}},
      {"the capture of the last man", "8/8/8/4k3/8/8/r6R/6K1 b - -", "Rxh2 Kxh2", GameEnd::kMaterial, {}},
  };
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameReferee referee(c.fen);
    // PlayAll has already reported the refused move. The position is then not the one the row
    // describes, so its other checks are skipped while the remaining rows still run.
    if (!PlayAll(referee, c.moves)) continue;
    EXPECT_EQ(referee.Judge(), c.end) << referee.MoveList();
    // All claims of a row are put to the same final position, so these checks also rely on
    // ClaimHolds leaving the game as it was.
    for (const Claim& claim : c.claims)
      EXPECT_EQ(referee.ClaimHolds(claim.result, claim.by_white), claim.holds)
          << claim.result << " by " << (claim.by_white ? "White" : "Black");
  }
}

// The first two positions also stand in the test above, where Judge finds no ending; together they
// pin down the gap between the strict rule and the engine's. In the fourth row White has two minor
// pieces against one, but they are a knight and a bishop, so the allowance for two knights does
// not apply.
TEST(GameReferee, KnowsTheEnginesLooserMaterialRule) {
  const struct {
    const char* fen;
    bool draw;
  } cases[] = {
      {"8/8/8/2b1k3/8/8/8/3NK3 w - -", true},   // knight against bishop
      {"8/8/8/4k3/8/8/8/2NNK3 w - -", true},    // two knights
      {"8/8/8/2n1k3/8/8/8/2NNK3 w - -", true},  // two knights against one
      {"8/8/8/3nk3/8/8/8/2NBK3 w - -", false},  // knight and bishop
      {"8/8/8/1nn1k3/8/8/8/2NNK3 w - -", false},
      {"8/8/8/4k3/8/8/8/3RK3 w - -", false},
      {"8/8/8/4k3/8/8/4P3/3NK3 w - -", false},
  };
  for (const auto& c : cases) {
    GameReferee referee(c.fen);
    EXPECT_EQ(referee.EngineMaterialDraw(), c.draw) << c.fen;
  }
}

// ResultOf is given only the kind of ending, so the winner has to come from the side to move,
// which is the mated one. Four plies leave White to move and give "0-1"; seven leave Black to move
// and give "1-0".
TEST(GameReferee, ResultOfAMateNamesTheWinner) {
  GameReferee black_wins;
  ASSERT_TRUE(PlayAll(black_wins, "f3 e5 g4 Qh4#"));
  EXPECT_EQ(black_wins.ResultOf(black_wins.Judge()), "0-1");
  GameReferee white_wins;
  ASSERT_TRUE(PlayAll(white_wins, "e4 e5 Bc4 Nc6 Qh5 Nf6 Qxf7#"));
  EXPECT_EQ(white_wins.ResultOf(white_wins.Judge()), "1-0");
  // Each move is followed by a space, the last one too, and a game that ends on White's move has
  // no Black move after its final number.
  EXPECT_EQ(white_wins.MoveList(), "1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7# ");
}

TEST(GameReferee, AcceptsOnlyLegalMoves) {
  // An illegal row expects 0 from Parse. Its coordinates stay empty because they are compared only
  // when a move came back.
  struct MoveCase {
    const char* fen;
    const char* text;
    bool legal;
    const char* coordinates;
  };
  // Several rows differ in one detail that alone decides: a7a8 needs its promotion letter, O-O
  // needs the K in the castling field, and exd6 needs d6 as the en passant square. Promotion
  // letters come out in lower case, so "a8=N" is spelled a7a8n.
  const std::vector<MoveCase> cases = {
      {"", "e2e4", true, "e2e4"},          {"", "e4", true, "e2e4"},
      {"", "Nf3", true, "g1f3"},           {"", "g1f3", true, "g1f3"},
      {"", "e2e5", false, ""},             {"", "e5", false, ""},
      {"", "Ke2", false, ""},              {"", "O-O", false, ""},
      {"", "Nd2", false, ""},              {"", "exd5", false, ""},
      {"", "", false, ""},                 {"", "resign", false, ""},
      {"8/P7/8/8/8/8/8/k1K5 w - -", "a7a8q", true, "a7a8q"},
      {"8/P7/8/8/8/8/8/k1K5 w - -", "a8=N", true, "a7a8n"},
      {"8/P7/8/8/8/8/8/k1K5 w - -", "a7a8", false, ""},
      {"r3k3/8/8/8/8/8/8/4K2R w Kq -", "O-O", true, "e1g1"},
      {"r3k3/8/8/8/8/8/8/4K2R b Kq -", "e8c8", true, "e8c8"},
      {"r3k3/8/8/8/8/8/8/4K2R w q -", "O-O", false, ""},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "exd6", true, "e5d6"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - -", "exd6", false, ""},
      // A pinned knight may not move.
      {"4k3/4r3/8/8/8/8/4N3/4K3 w - -", "Nc3", false, ""},
  };
  for (const MoveCase& c : cases) {
    GameReferee referee(c.fen);
    const MoveWord move = referee.Parse(c.text);
    EXPECT_EQ(move != 0, c.legal) << c.fen << " " << c.text;
    // A legal row that got 0 has already failed above, and there is no move to spell.
    if (move != 0) {
      EXPECT_EQ(GameReferee::Coordinates(move), c.coordinates) << c.text;
    }
  }
}

TEST(GameReferee, ChecksTheCheckMarksOfSan) {
  struct MarkCase {
    const char* moves;
    const char* text;
    bool sound;
  };
  // Each triple tries one move with the right mark and two wrong ones. After e4 f5 the queen on h5
  // gives check, but g6 can block it, so both the bare text and "#" are false.
  const std::vector<MarkCase> cases = {
      {"f3 e5 g4", "Qh4#", true},   {"f3 e5 g4", "Qh4", false},   {"f3 e5 g4", "Qh4+", false},
      {"e4 f5", "Qh5+", true},      {"e4 f5", "Qh5", false},      {"e4 f5", "Qh5#", false},
      {"", "e4", true},             {"", "e4+", false},           {"", "Nf3#", false},
  };
  for (const MarkCase& c : cases) {
    GameReferee referee;
    ASSERT_TRUE(PlayAll(referee, c.moves));
    const MoveWord move = referee.Parse(c.text);
    if (move == 0) {
      // The move generator's text reader refuses a false check mark by itself.
      EXPECT_FALSE(c.sound) << c.moves << " " << c.text;
      continue;
    }
    EXPECT_EQ(referee.CheckMarkFault(c.text, move).empty(), c.sound) << c.moves << " " << c.text;
    // Examining the marks must not leave the move on the record: after "f3 e5 g4" the count is
    // still 3.
    EXPECT_EQ(referee.PliesPlayed(), static_cast<int>(Words(c.moves).size()));
  }
}

}  // namespace
}  // namespace tolvex::match_tests
