// Basic types shared by every room: squares, bitboards, piece codes, move words, scores.
#pragma once

#include <cstdint>

namespace tolvex {

using Bitboard = std::uint64_t;
using MoveWord = std::uint32_t;

constexpr int CPUS = 64;
constexpr int DEPTH_PER_PLY = 4;
constexpr int MAX_SEARCH_PLY = 64;
constexpr int MATE_VALUE = 32768;
constexpr int MATE_THRESHOLD = 32468;
// Mate in one for the side to move; being checkmated in the root position.
constexpr int MATE_IN_ONE_SCORE = MATE_VALUE - 2;
constexpr int MATED_AT_ROOT_SCORE = 1 - MATE_VALUE;
// Beyond it futility pruning leaves a node alone: the window is about mates.
constexpr int NEAR_MATE_SCORE = MATE_VALUE - 500;
// A mate against the side within about seven moves: lost whatever the resign threshold.
constexpr int CERTAIN_LOSS_SCORE = MATE_VALUE - 15;
// The largest magnitude a command may give a draw score or an evaluation term: no such
// value reads as a mate, and sums of them stay far inside an int.
constexpr int MAX_SCORE_SETTING = MATE_THRESHOLD - 1;

// Piece codes; bit 2 marks a slider, code & 5 == 5 moves diagonally, code & 6 == 6 orthogonally.
constexpr int PIECE_NONE = 0;
constexpr int PIECE_PAWN = 1;
constexpr int PIECE_KNIGHT = 2;
constexpr int PIECE_KING = 3;
constexpr int PIECE_BISHOP = 5;
constexpr int PIECE_ROOK = 6;
constexpr int PIECE_QUEEN = 7;

// Square names used by tables and tests.
enum Square : int {
  A1, B1, C1, D1, E1, F1, G1, H1,
  A2, B2, C2, D2, E2, F2, G2, H2,
  A3, B3, C3, D3, E3, F3, G3, H3,
  A4, B4, C4, D4, E4, F4, G4, H4,
  A5, B5, C5, D5, E5, F5, G5, H5,
  A6, B6, C6, D6, E6, F6, G6, H6,
  A7, B7, C7, D7, E7, F7, G7, H7,
  A8, B8, C8, D8, E8, F8, G8, H8,
};

// The set holding just this square.
constexpr Bitboard SquareSet(int square) { return Bitboard{1} << square; }

constexpr int FileOf(int square) { return square & 7; }
constexpr int RankOf(int square) { return square >> 3; }

// MoveWord fields: from 0-5, to 6-11, piece 12-14, captured 15-17, promote 18-20.
constexpr MoveWord MOVE_PIECE_MASK = 0x7000;
constexpr MoveWord MOVE_CAPTURED_MASK = 0x38000;
constexpr MoveWord MOVE_PROMOTE_MASK = 0x1C0000;
constexpr MoveWord MOVE_CAPTURE_OR_PROMOTE_MASK = 0x1F8000;
constexpr MoveWord MOVE_WHOLE_MASK = 0x1FFFFF;

constexpr int MoveFrom(MoveWord move) { return static_cast<int>(move & 63); }
constexpr int MoveTo(MoveWord move) { return static_cast<int>((move >> 6) & 63); }
constexpr int MovePiece(MoveWord move) { return static_cast<int>((move >> 12) & 7); }
constexpr int MoveCaptured(MoveWord move) { return static_cast<int>((move >> 15) & 7); }
constexpr int MovePromote(MoveWord move) { return static_cast<int>((move >> 18) & 7); }

constexpr MoveWord ComposeMove(int from, int to, int piece, int captured = 0, int promote = 0) {
  return static_cast<MoveWord>(from) | (static_cast<MoveWord>(to) << 6) |
         (static_cast<MoveWord>(piece) << 12) | (static_cast<MoveWord>(captured) << 15) |
         (static_cast<MoveWord>(promote) << 18);
}

}  // namespace tolvex
