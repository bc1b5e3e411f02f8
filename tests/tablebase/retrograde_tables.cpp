// A small retrograde solver for king and queen or king and rook against a bare king, with its
// own move rules, independent of the engine's move generator.
#include "retrograde_tables.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>

#include "tablebase/tablebase_descriptor.h"
#include "tbindex/index_constants.h"
#include "tbindex/index_tables.h"

namespace tolvex::testing {

namespace {

// No square has this value, so it cannot match one; PieceAttacks tests for it before tracing any
// rays.
constexpr int CAPTURED = -1;
// One slot for every placement of white king, black king and piece, six bits each, legal or not.
constexpr int SLOTS = 64 * 64 * 64;

// Also true for two equal squares, as both differences are then 0.
bool Touch(int a, int b) { return std::abs((a & 7) - (b & 7)) <= 1 && std::abs((a >> 3) - (b >> 3)) <= 1; }

// Files and ranks are tested apart, so a step cannot wrap round the board's edge: square 0 gives
// 1, 8 and 9.
std::vector<int> KingSteps(int square) {
  std::vector<int> steps;
  for (int df = -1; df <= 1; ++df)
    for (int dr = -1; dr <= 1; ++dr) {
      const int f = (square & 7) + df, r = (square >> 3) + dr;
      if ((df || dr) && f >= 0 && f < 8 && r >= 0 && r < 8) steps.push_back(r * 8 + f);
    }
  return steps;
}

// Squares the piece reaches from its square with the given men blocking (the blockers' own
// squares included, as attacked squares).
std::vector<int> PieceRays(char piece, int from, int block_a, int block_b) {
  static const int rook_dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  static const int bishop_dirs[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  std::vector<int> squares;
  auto walk = [&](const int (&dirs)[4][2]) {
    for (const auto& d : dirs) {
      int f = (from & 7) + d[0], r = (from >> 3) + d[1];
      while (f >= 0 && f < 8 && r >= 0 && r < 8) {
        const int s = r * 8 + f;
        squares.push_back(s);
        // The blocker's square is already in the list when the ray stops, so a guarded man counts
        // as attacked. Callers that want moves must leave out the squares of the kings themselves.
        if (s == block_a || s == block_b) break;
        f += d[0], r += d[1];
      }
    }
  };
  walk(rook_dirs);
  if (piece == 'q') walk(bishop_dirs);
  return squares;
}

bool PieceAttacks(char piece, int from, int target, int block_a, int block_b) {
  if (from == CAPTURED) return false;
  for (int s : PieceRays(piece, from, block_a, block_b))
    if (s == target) return true;
  return false;
}

// The turn matters just for check: a black king may stand attacked when Black is to move, but not
// when White is.
bool Legal(char piece, int wk, int bk, int p, int white_to_move) {
  if (wk == bk || wk == p || bk == p || Touch(wk, bk)) return false;
  // With White to move the black king must not stand in check.
  return !white_to_move || !PieceAttacks(piece, p, bk, wk, -1);
}

// White's moves as positions with Black to move.
std::vector<int> WhiteSuccessors(char piece, int wk, int bk, int p) {
  // The white king avoids its own piece and the squares next to the black king. A piece move may
  // leave the piece to be taken; that shows later, when the position reached has black_can_draw
  // set.
  std::vector<int> next;
  for (int s : KingSteps(wk))
    if (s != p && !Touch(s, bk)) next.push_back(RetrogradeSlot(s, bk, p));
  for (int s : PieceRays(piece, p, wk, bk))
    if (s != wk && s != bk) next.push_back(RetrogradeSlot(wk, bk, s));
  return next;
}

}  // namespace

// Gives each legal move as its from and to squares. Taking the piece is legal unless the white
// king touches it, since a captured piece attacks nothing. With a rook on 0 and the king on 24,
// the step to 32 is refused, as the emptied square 24 lets the ray through.
std::vector<std::pair<int, int>> BareKingMoves(char piece, int wk, int bk, int p) {
  std::vector<std::pair<int, int>> moves;
  for (int s : KingSteps(bk)) {
    if (Touch(s, wk) || s == wk) continue;
    const int remaining = s == p ? CAPTURED : p;
    // The king's own square no longer blocks the piece's rays.
    if (PieceAttacks(piece, remaining, s, wk, -1)) continue;
    moves.push_back({bk, s});
  }
  return moves;
}

// Solves each piece once and keeps the result. References into a std::map stay valid when others
// are added, so callers may hold the table of one piece while the other is solved.
const RetrogradeTable& SolveKingPieceKing(char piece) {
  static std::map<char, RetrogradeTable> solved;
  if (auto it = solved.find(piece); it != solved.end()) return it->second;
  RetrogradeTable t;
  t.piece = piece;
  for (int side = 0; side < 2; ++side) {
    t.distance[side].assign(SLOTS, NOT_DECIDED);
    t.legal[side].assign(SLOTS, 0);
  }
  std::vector<std::vector<int>> black_next(SLOTS);
  // Set when Black can take the piece, which leaves bare kings and a draw. Such a slot can never
  // be a loss, whatever the other moves lead to.
  std::vector<std::uint8_t> black_can_draw(SLOTS, 0);
  for (int wk = 0; wk < 64; ++wk)
    for (int bk = 0; bk < 64; ++bk)
      for (int p = 0; p < 64; ++p) {
        const int slot = RetrogradeSlot(wk, bk, p);
        t.legal[0][slot] = Legal(piece, wk, bk, p, 1);
        t.legal[1][slot] = Legal(piece, wk, bk, p, 0);
        if (!t.legal[1][slot]) continue;
        for (const auto& [from, to] : BareKingMoves(piece, wk, bk, p)) {
          if (to == p) black_can_draw[slot] = 1;
          else black_next[slot].push_back(RetrogradeSlot(wk, to, p));
        }
        // No move and an attacked king is mate. No move without check is stalemate: it stays
        // NOT_DECIDED, since the Black pass below skips slots with no moves.
        if (black_next[slot].empty() && !black_can_draw[slot] && PieceAttacks(piece, p, bk, wk, -1)) {
          t.distance[1][slot] = 0;  // mated
        }
      }
  // Alternate: White wins in n when a move reaches a Black loss in n - 1; Black loses in n when
  // every move reaches a White win in at most n.
  for (int n = 1, changed = 1; changed; ++n) {
    changed = 0;
    for (int slot = 0; slot < SLOTS; ++slot) {
      if (!t.legal[0][slot] || t.distance[0][slot] != NOT_DECIDED) continue;
      const int wk = slot >> 12, bk = (slot >> 6) & 63, p = slot & 63;
      for (int next : WhiteSuccessors(piece, wk, bk, p))
        if (t.distance[1][next] == n - 1) {
          t.distance[0][slot] = static_cast<std::int16_t>(n);
          changed = 1;
          break;
        }
    }
    for (int slot = 0; slot < SLOTS; ++slot) {
      if (!t.legal[1][slot] || t.distance[1][slot] != NOT_DECIDED || black_can_draw[slot] || black_next[slot].empty())
        continue;
      bool lost = true;
      // Black picks the longest defence, so one reply that is still undecided is enough to keep
      // the slot open.
      for (int next : black_next[slot])
        lost = lost && t.distance[0][next] != NOT_DECIDED && t.distance[0][next] <= n;
      if (lost) {
        t.distance[1][slot] = static_cast<std::int16_t>(n);
        changed = 1;
      }
    }
  }
  // File bytes at the engine's indexes: wins 127 - n, losses n - 126, draws 0.
  const int id = piece == 'q' ? 5 : 4;
  BuildTablebaseIndexTables();
  const TablebaseDescriptor& d = tablebase_descriptors[id];
  const int piece_slot = piece == 'q' ? LIST_QUEENS : LIST_ROOKS;
  for (int side = 0; side < 2; ++side) {
    t.file_bytes[side].assign(d.entries[side], 0);
    // Mirrored or turned positions can share one index. This marks the indexes already filled, so
    // that a second position with another value throws instead of overwriting the first.
    std::vector<std::uint8_t> written(d.entries[side], 0);
    for (int slot = 0; slot < SLOTS; ++slot) {
      if (!t.legal[side][slot]) continue;
      std::int32_t white[16] = {}, black[16] = {};
      white[LIST_KING] = slot >> 12;
      black[LIST_KING] = (slot >> 6) & 63;
      white[piece_slot] = slot & 63;
      const std::uint64_t index = d.index_function[side](white, black, NO_ENPASSANT_SQUARE, 0);
      if (index >= d.entries[side]) throw std::runtime_error("index beyond the table");
      const int n = t.distance[side][slot];
      // A win in 1 becomes 126. Being mated, n = 0, gives -126, stored as the byte 130, and a loss
      // in 1 gives 131. Indexes that no legal position reaches keep the 0 they started with.
      const std::uint8_t byte = n == NOT_DECIDED ? 0 : static_cast<std::uint8_t>(side == 0 ? 127 - n : n - 126);
      if (written[index] && t.file_bytes[side][index] != byte) throw std::runtime_error("symmetric positions differ");
      t.file_bytes[side][index] = byte;
      written[index] = 1;
    }
  }
  return solved[piece] = std::move(t);
}

// Writes two files for a piece, such as kqk.nbw for White to move and kqk.nbb for Black. Binary
// mode keeps bytes that equal a line end from being changed, and each temporary stream closes at
// the end of its statement.
void SaveRetrogradeFiles(const RetrogradeTable& table, const std::string& directory) {
  const std::string stem = directory + "/k" + table.piece + "k";
  for (int side = 0; side < 2; ++side) {
    std::ofstream(stem + (side == 0 ? ".nbw" : ".nbb"), std::ios::binary)
        .write(reinterpret_cast<const char*>(table.file_bytes[side].data()),
               static_cast<std::streamsize>(table.file_bytes[side].size()));
  }
}

}  // namespace tolvex::testing
