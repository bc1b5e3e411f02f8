// Perft counts against known totals and the oracle fixtures; keys kept incrementally.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/hash_keys.h"
#include "board/make_move.h"
#include "board/move_generation.h"
#include "board/move_walk.h"
#include "board_fixture.h"
#include "tools/perft.h"

namespace tolvex::testing {
namespace {

std::uint64_t Perft(const std::string& fen, int depth) {
  SmpBlock* root = SetUpFen(fen);
  perft_total = 0;
  CountPerftLeaves(root, 1, depth, game_wtm);
  return perft_total;
}

struct PerftCase {
  const char* fen;
  std::vector<std::uint64_t> counts;  // depth 1, 2, ...
};

// Published counts of the standard perft positions.
const PerftCase kPerftCases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", {20, 400, 8902, 197281, 4865609}},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", {48, 2039, 97862, 4085603}},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", {14, 191, 2812, 43238, 674624}},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", {6, 264, 9467, 422333}},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", {44, 1486, 62379, 2103487}},
};

TEST(Perft, StandardPositionsMatchPublishedCounts) {
  for (const PerftCase& c : kPerftCases) {
    for (std::size_t depth = 1; depth <= c.counts.size(); ++depth)
      EXPECT_EQ(Perft(c.fen, static_cast<int>(depth)), c.counts[depth - 1]) << c.fen << " depth " << depth;
  }
}

// Leaves whose legality turns on one kind of exposure of the mover's king: en passant opening
// a rank, a pinned man that cannot move, a pinned rook moving along its pin, check, and king
// moves with castling; counts from an independent engine's perft.
const PerftCase kExposureCases[] = {
    {"4k3/8/8/K2pP2r/8/8/8/8 w - d6", {6, 94, 640, 10826}},
    {"4k3/4r3/8/8/8/8/4B3/4K3 w - -", {4, 64, 790, 12690}},
    {"4k3/4r3/8/8/8/8/4R3/4K3 w - -", {9, 65, 759, 9553}},
    {"4k3/8/8/8/8/5n2/8/R3K3 w Q -", {4, 52, 832, 9088}},
    {"4k3/8/8/1b6/8/8/4P3/4K2R w K -", {16, 178, 3043, 37179}},
};

TEST(Perft, LastPlyKingExposureCases) {
  for (const PerftCase& c : kExposureCases) {
    for (std::size_t depth = 1; depth <= c.counts.size(); ++depth)
      EXPECT_EQ(Perft(c.fen, static_cast<int>(depth)), c.counts[depth - 1]) << c.fen << " depth " << depth;
  }
}

TEST(Perft, SideThatCanTakeTheKingCountsNothing) {
  // Set-up refuses such a position, so place the men directly.
  SmpBlock* root = SetUpFen("4k3/8/8/8/8/8/8/4K3 w - -");
  root->board_state.board[A8] = PIECE_ROOK;
  RederiveBoardState(&root->ply_status[0]);
  root->ply_status[1] = root->ply_status[0];
  perft_total = 0;
  CountPerftLeaves(root, 1, 3, 1);
  EXPECT_EQ(perft_total, 0u);
}

TEST(Perft, OracleFixturePositions) {
  // Lines "FEN;depth;count" taken from an independent engine's perft.
  const std::string path = std::string(TOLVEX_FIXTURES) + "/perft-positions.txt";
  FILE* file = std::fopen(path.c_str(), "r");
  ASSERT_NE(file, nullptr) << path;
  char line[512];
  int checked = 0;
  while (std::fgets(line, sizeof(line), file)) {
    std::string text(line);
    const auto first = text.find(';'), second = text.find(';', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const int depth = std::stoi(text.substr(first + 1, second - first - 1));
    if (depth > 4) continue;  // deeper counts belong to the benchmark
    const std::uint64_t expected = std::stoull(text.substr(second + 1));
    EXPECT_EQ(Perft(text.substr(0, first), depth), expected) << text;
    ++checked;
  }
  std::fclose(file);
  EXPECT_GT(checked, 0);
}

// The keys computed from scratch for the position and the status at ply.
struct ScratchKeys {
  std::uint64_t key = 0, pawn_key = 0;
};

ScratchKeys KeysFromScratch(const SmpBlock* block, int ply) {
  ScratchKeys keys;
  for (int s = 0; s < 64; ++s) {
    const int code = block->board_state.board[s];
    keys.key ^= PieceKey(code, s);
    if (code == 1 || code == -1) keys.pawn_key ^= PieceKey(code, s);
  }
  const PlyStatus& st = block->ply_status[ply];
  if (st.enpassant_square) keys.key ^= key_enpassant[st.enpassant_square];
  if (!(st.white_castling > 0 && (st.white_castling & CASTLE_KING_SIDE))) keys.key ^= key_white_castle[0];
  if (!(st.white_castling > 0 && (st.white_castling & CASTLE_QUEEN_SIDE))) keys.key ^= key_white_castle[1];
  if (!(st.black_castling > 0 && (st.black_castling & CASTLE_KING_SIDE))) keys.key ^= key_black_castle[0];
  if (!(st.black_castling > 0 && (st.black_castling & CASTLE_QUEEN_SIDE))) keys.key ^= key_black_castle[1];
  return keys;
}

::testing::AssertionResult KeysAsFromScratch(const SmpBlock* block, int ply, MoveWord move) {
  const ScratchKeys keys = KeysFromScratch(block, ply);
  if (block->board_state.hash_key == keys.key && block->board_state.pawn_hash_key == keys.pawn_key)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "keys differ from scratch after move " << std::hex << move;
}

// Walks the tree through the move lists: after every make the incremental keys equal the keys
// computed from scratch, and after every unmake the position is exactly as before.
void WalkAndCompare(SmpBlock* block, int ply, int depth, int wtm, int* made) {
  MoveWord* start = block->ply_list_start[ply];
  MoveWord* end = ListAllMoves(block, ply, wtm, start);
  block->ply_list_start[ply + 1] = end;
  for (MoveWord* m = start; m < end; ++m) {
    const BoardState before = block->board_state;
    ApplyMove(block, *m, ply, wtm);
    if (!SideInCheck(block, wtm)) {
      ++*made;
      ASSERT_TRUE(KeysAsFromScratch(block, ply + 1, *m));
      if (depth > 1) WalkAndCompare(block, ply + 1, depth - 1, !wtm, made);
    }
    RetractMove(block, *m, ply, wtm);
    ASSERT_TRUE(block->board_state == before) << "move " << std::hex << *m;
  }
}

// The same check for moves made as perft makes them: handed on by the generator walk, with
// what the walk knows of each move fixed when compiling and the start taken once a position.
template <int W>
void WalkMovesAndCompare(SmpBlock* block, int ply, int depth, int* made);

template <int W>
struct ComparingWalker {
  SmpBlock* block;
  int ply;
  int depth;
  int* made;
  MoveStart start;

  template <int Piece, int Shape>
  void Take(MoveWord move) {
    const BoardState before = block->board_state;
    ApplyPieceMoveFrom<W, Piece, Shape>(block, move, ply, start);
    if (!SideInCheck(block, W)) {
      ++*made;
      ASSERT_TRUE(KeysAsFromScratch(block, ply + 1, move));
      if (depth > 1) WalkMovesAndCompare<!W>(block, ply + 1, depth - 1, made);
    }
    RetractPieceMove<W, Piece, Shape>(block, move, ply);
    ASSERT_TRUE(block->board_state == before) << "move " << std::hex << move;
  }
};

template <int W>
void WalkMovesAndCompare(SmpBlock* block, int ply, int depth, int* made) {
  ComparingWalker<W> walker{block, ply, depth, made, TakeMoveStart(block, ply)};
  WalkEveryMove<W>(block, ply, walker);
}

const char* const kKeyWalkFens[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
    "4k3/8/8/K2pP2r/8/8/8/8 w - d6",
};

// Every legal move at every ply is made once, so the moves made are the perft counts summed.
std::uint64_t PerftSum(const std::string& fen, int depth) {
  std::uint64_t sum = 0;
  for (int d = 1; d <= depth; ++d) sum += Perft(fen, d);
  return sum;
}

TEST(MakeUnmake, IncrementalKeysMatchScratchAndUnmakeRestores) {
  for (const char* fen : kKeyWalkFens) {
    const std::uint64_t expected = PerftSum(fen, 3);
    SmpBlock* root = SetUpFen(fen);
    int made = 0;
    WalkAndCompare(root, 1, 3, game_wtm, &made);
    EXPECT_EQ(static_cast<std::uint64_t>(made), expected) << fen;
  }
}

TEST(MakeUnmake, MovesMadeAsPerftMakesThemKeepKeysAndUnmakeRestores) {
  for (const char* fen : kKeyWalkFens) {
    const std::uint64_t expected = PerftSum(fen, 3);
    SmpBlock* root = SetUpFen(fen);
    int made = 0;
    if (game_wtm)
      WalkMovesAndCompare<1>(root, 1, 3, &made);
    else
      WalkMovesAndCompare<0>(root, 1, 3, &made);
    EXPECT_EQ(static_cast<std::uint64_t>(made), expected) << fen;
  }
}

}  // namespace
}  // namespace tolvex::testing
