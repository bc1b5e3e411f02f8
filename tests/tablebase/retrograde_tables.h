// A small retrograde solver for king and queen or king and rook against a bare king: the
// distances to mate of every position, and the table files they make.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolvex::testing {

constexpr int NOT_DECIDED = -1;

struct RetrogradeTable {
  char piece;  // 'q' or 'r'
  // [stronger side to move][white king][black king][piece]: white moves to mate (stronger
  // side to move), or white moves until mate (bare king to move); NOT_DECIDED for draws
  // and impossible positions.
  std::vector<std::int16_t> distance[2];
  std::vector<std::uint8_t> legal[2];
  std::vector<std::uint8_t> file_bytes[2];  // side 0 ".nbw", side 1 ".nbb"
};

// Solved once per process and kept.
const RetrogradeTable& SolveKingPieceKing(char piece);

inline int RetrogradeSlot(int white_king, int black_king, int piece) {
  return (white_king * 64 + black_king) * 64 + piece;
}

// The bare king's moves from the position, as (from, to); the stronger side's as (from, to).
std::vector<std::pair<int, int>> BareKingMoves(char piece, int white_king, int black_king, int piece_square);

// Writes "k<piece>k.nbw" and ".nbb" into the directory.
void SaveRetrogradeFiles(const RetrogradeTable& table, const std::string& directory);

}  // namespace tolvex::testing
