// The move-ordering phases and the quiescence search on set positions.
#include "search/move_ordering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/move_generation.h"
#include "board/move_text.h"
#include "search/quiescence.h"
#include "tests/search/search_harness.h"

namespace tolvex {
namespace {

struct Handed {
  std::string text;
  int phase;
};

class MoveOrderingTest : public testing::SearchRecordTest {
 protected:
  MoveWord Move(const char* text) {
    return ParseMoveText(RootBlock(), 1, text, game_wtm, SILENT_ILLEGAL, GENERATED_MOVES);
  }

  // Every move the phases hand out at ply 1, in order.
  std::vector<Handed> HandOut(MoveWord hash_move, MoveWord killer1, MoveWord killer2) {
    SmpBlock* root = RootBlock();
    root->ply_list_start[1] = root->move_store;
    root->ply_list_start[2] = root->move_store;
    root->next_status[1].phase = PICK_HASH_MOVE;
    root->hash_table_move[1] = hash_move;
    root->killer_moves[1] = {killer1, killer2};
    const bool in_check = SideInCheck(root, game_wtm) != 0;
    std::vector<Handed> handed;
    for (int guard = 0; guard < 400; ++guard) {
      const int phase = in_check ? SelectNextEvasion(root, 1, game_wtm) : SelectNextMove(root, 1, game_wtm);
      if (phase == PICK_DONE) break;
      handed.push_back({RenderMoveText(root, root->current_move[1], 1, game_wtm), phase});
    }
    return handed;
  }

  // The generator's moves (captures and quiet moves, or the evasions), as texts, sorted.
  std::vector<std::string> Generated() {
    SmpBlock* root = RootBlock();
    static MoveWord list[2 * MAX_MOVES_PER_POSITION];
    MoveWord* end;
    if (SideInCheck(root, game_wtm)) {
      end = ListEscapesFromCheck(root, 1, game_wtm, list);
    } else {
      end = ListAllMoves(root, 1, game_wtm, list);
    }
    std::vector<std::string> texts;
    for (MoveWord* p = list; p < end; ++p) texts.push_back(RenderMoveText(root, *p, 1, game_wtm));
    std::sort(texts.begin(), texts.end());
    return texts;
  }

  static std::vector<std::string> SortedTexts(const std::vector<Handed>& handed) {
    std::vector<std::string> texts;
    for (const Handed& h : handed) texts.push_back(h.text);
    std::sort(texts.begin(), texts.end());
    return texts;
  }

  static std::string Sequence(const std::vector<Handed>& handed, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count && i < handed.size(); ++i) {
      out += handed[i].text + "/" + std::to_string(handed[i].phase) + " ";
    }
    return out;
  }
};

constexpr MoveWord kNoSuchQueenMove = ComposeMove(A1, A8, PIECE_QUEEN);

TEST_F(MoveOrderingTest, EachMoveOnceInPhaseOrder) {
  struct Case {
    const char* fen;
    const char* hash;
    const char* killer1;
    const char* killer2;
    const char* first;  // the opening of the sequence, "text/phase " each
  };
  const Case cases[] = {
      // Quiet hash move and a killer are not handed out a second time; a killer that is not
      // playable here is skipped.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e4", "Nf3", nullptr, "e4/1 Nf3/4 "},
      // Good capture by key, then killers, then the losing capture before the quiet moves.
      {"4k2r/8/2p5/3p4/4P3/8/8/3QK3 w - -", "Qd3", "Qd2", "Ke2", "Qd3/1 exd5/3 Qd2/4 Ke2/5 Qxd5/8 "},
      // A capture as hash move is taken out of the capture list.
      {"4k2r/8/2p5/3p4/4P3/8/8/3QK3 w - -", "exd5", nullptr, "Qd2", "exd5/1 Qd2/5 Qxd5/8 "},
      // A killer equal to the hash move is skipped in its killer phase.
      {"4k2r/8/2p5/3p4/4P3/8/8/3QK3 w - -", "Qd2", "Qd2", nullptr, "Qd2/1 exd5/3 Qxd5/8 "},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", nullptr, "a3", "Kf1",
       "Bxa6/3 gxh3/3 dxe6/3 a3/4 Kf1/5 "},
  };
  for (const Case& c : cases) {
    testing::LoadTestPosition(c.fen);
    const MoveWord hash = c.hash ? Move(c.hash) : 0;
    const MoveWord killer1 = c.killer1 ? Move(c.killer1) : kNoSuchQueenMove;
    const MoveWord killer2 = c.killer2 ? Move(c.killer2) : kNoSuchQueenMove;
    const std::vector<Handed> handed = HandOut(hash, killer1, killer2);
    EXPECT_EQ(SortedTexts(handed), Generated()) << c.fen;
    const std::string opening = Sequence(handed, 5);
    EXPECT_EQ(opening.substr(0, std::string(c.first).size()), c.first) << c.fen << ": " << opening;
    for (std::size_t i = 1; i < handed.size(); ++i) {
      EXPECT_LE(handed[i - 1].phase, handed[i].phase) << c.fen << " at " << handed[i].text;
    }
  }
}

TEST_F(MoveOrderingTest, EvasionsTakeOnlyAHashMoveThatIsAnEvasion) {
  testing::LoadTestPosition("4k3/8/8/8/8/8/3q4/4K3 w - -");
  const std::vector<std::string> evasions = Generated();
  EXPECT_EQ(evasions, (std::vector<std::string>{"Kf1", "Kxd2"}));

  const std::vector<Handed> with_hash = HandOut(Move("Kf1"), 0, 0);
  EXPECT_EQ(Sequence(with_hash, 3), "Kf1/1 Kxd2/8 ");

  // Ke2 is a king move of the right piece but walks into the queen: never handed out.
  const MoveWord walk_in = ComposeMove(E1, E2, PIECE_KING);
  const std::vector<Handed> bad_hash = HandOut(walk_in, 0, 0);
  EXPECT_EQ(Sequence(bad_hash, 3), "Kxd2/8 Kf1/8 ");

  const std::vector<Handed> no_hash = HandOut(0, 0, 0);
  EXPECT_EQ(Sequence(no_hash, 3), "Kxd2/8 Kf1/8 ");
}

TEST_F(MoveOrderingTest, MatedNodeYieldsNothing) {
  testing::LoadTestPosition("R5k1/5ppp/8/8/8/8/5PPP/6K1 b - -");
  EXPECT_TRUE(HandOut(0, 0, 0).empty());
}

class QuiescenceTest : public testing::SearchRecordTest {
 protected:
  // wtm -1: the side to move of the FEN.
  int Quiesce(const char* fen, int alpha, int beta, int wtm = -1) {
    testing::LoadTestPosition(fen);
    SmpBlock* root = RootBlock();
    root->ply_list_start[1] = root->move_store;
    root->node_count = 0;
    return SearchQuiescence(root, alpha, beta, wtm < 0 ? game_wtm : wtm, 1);
  }
};

TEST_F(QuiescenceTest, StandsPatOrTakesWhatPays) {
  struct Case {
    const char* fen;
    int alpha, beta;
    int value;
    std::uint64_t nodes;  // 0: more than one
    const char* why;
    int wtm = -1;
  };
  const Case cases[] = {
      // Values of the full evaluation: K+R against K is 500 + 32 + 90 + 5 plus the mop-up 100.
      {"4k3/8/8/8/8/8/8/R3K3 w - -", -1000, 400, 727, 1, "stand pat reaches beta"},
      {"4k2r/2p5/3p4/8/8/8/8/3QK3 w - -", -32768, 32768, 224, 1,
       "queen takes a pawn defended by a pawn: pruned"},
      {"4k3/2p5/3p4/8/8/8/8/3QK3 w - -", -32768, 32768, 752, 0,
       "the same with no black piece left: searched (a bare king)"},
      {"4k3/8/8/3q4/8/8/8/3RK3 w - -", -32768, 32768, 717, 0, "rook takes an undefended queen"},
      // Black is in check; searched for white, the king can be taken.
      {"4k3/8/8/8/8/8/8/4R1K1 b - -", -32768, 9000, 9000, 1, "the king can be taken: beta", 1},
  };
  for (const Case& c : cases) {
    testing::ResetSearchSettings();
    EXPECT_EQ(Quiesce(c.fen, c.alpha, c.beta, c.wtm), c.value) << c.why;
    if (c.nodes != 0) {
      EXPECT_EQ(RootBlock()->node_count, c.nodes) << c.why;
    } else {
      EXPECT_GT(RootBlock()->node_count, 1u) << c.why;
    }
  }
}

TEST_F(QuiescenceTest, ALineOfOnlyTheStandPatEndsAtTheParentMove) {
  SmpBlock* root = RootBlock();
  testing::LoadTestPosition("4k3/8/8/8/8/8/8/R3K3 w - -");
  root->current_move[1] = ComposeMove(A2, A1, PIECE_ROOK);
  root->ply_list_start[2] = root->move_store;
  EXPECT_EQ(SearchQuiescence(root, -32768, 32768, 1, 2), 727);
  EXPECT_EQ(root->pv_lines[1].pathl, 1);
  EXPECT_EQ(root->pv_lines[1].path_moves[1], root->current_move[1]);
  EXPECT_EQ(SearchQuiescence(root, -32768, 32768, 1, MAX_SEARCH_PLY), 32768);
}

}  // namespace
}  // namespace tolvex
