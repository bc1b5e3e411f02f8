/*
 * Fills the constant tables that replace repeated bit and geometry calculations: bit indices,
 * square masks, piece reach, rays, sliding attacks, pawn structure and pawn races.
 * BuildBoardTables runs the builders once, in an order where later ones read what earlier ones
 * stored, and the tables are then plain global arrays to index. Squares are numbered rank * 8 +
 * file with a1 as 0. Several tables have an entry 64 for no square, which matches what
 * FindLowestSquare returns for an empty set.
 */
#include "board/lookup_tables.h"

#include <cstdlib>

#include "board/hash_keys.h"
#include "board/magic_search.h"

namespace tolvex {

std::uint8_t highest_bit16[65536];
std::uint8_t lowest_bit16[65536];
std::uint8_t bits_in_byte[256];
std::uint8_t highest_bit8[256];
std::uint8_t lowest_bit8[256];
std::uint8_t first_pair8[256];
std::uint8_t inner_gap8[256];
// Indexed by two file masks, own first and other second. The entries are counts from 0 to 2, one
// for each end of the own mask that meets the condition.
std::uint8_t files_outside[256][256];
std::uint8_t files_adjoining[256][256];

Bitboard square_bit[65];
Bitboard all_but_square[65];
Bitboard rank_squares[8];
Bitboard file_squares[8];
Bitboard beside_squares[64];
Bitboard beside_and_below[64];
Bitboard beside_and_above[64];
Bitboard edge_neighbours[64];
Bitboard edge_inward_squares[64];
Bitboard white_short_castle_path;
Bitboard white_long_castle_path;
Bitboard black_short_castle_path;
Bitboard black_long_castle_path;
Bitboard trapped_rook_masks[4][3];
Bitboard center_pawn_homes;
Bitboard king_side_files;
Bitboard center_files;
Bitboard queen_side_files;
Bitboard king_side_half;
Bitboard queen_side_half;
Bitboard corner_blocks[4];
Bitboard square_pairs[8];
Bitboard file_segments[2];
std::uint32_t hash_age_masks[2];

Bitboard white_pawn_reach[64];
Bitboard black_pawn_reach[64];
Bitboard knight_reach[64];
Bitboard king_reach[64];
Bitboard ray_east[65];
Bitboard ray_north_west[65];
Bitboard ray_north[65];
Bitboard ray_north_east[65];
Bitboard ray_west[65];
Bitboard ray_south_east[65];
Bitboard ray_south[65];
Bitboard ray_south_west[65];
// Holds the squares strictly between two aligned squares, and all ones for a pair that shares no
// line.
Bitboard squares_between[64][64];
Bitboard diagonal_lines[64];
Bitboard straight_lines[64];
std::int8_t line_step[64][64];

Bitboard passed_path_white[64];
Bitboard passed_path_black[64];
Bitboard adjacent_files[64];
Bitboard adjacent_files_behind[64];
Bitboard adjacent_files_ahead[64];
Bitboard enpassant_neighbours[64];
std::uint8_t pawn_island_count[256];
Bitboard not_file_a;
Bitboard not_file_h;
Bitboard not_edge_files;
Bitboard inner_squares;
Bitboard dark_squares;
Bitboard light_squares;
Bitboard double_push_rank_white;
Bitboard double_push_rank_black;

// One entry per square with the mask, factor, shift and row needed for a sliding lookup. The row
// points into the shared attack store, so the entry owns no memory.
MagicEntry bishop_magic[64];
MagicEntry rook_magic[64];

// Indexed by the white pawn's square; the set holds the king squares from which the pawn can be
// caught. The tempo version allows the king one extra move and so contains this set.
Bitboard white_pawn_square[64];
Bitboard white_pawn_square_tempo[64];
Bitboard black_pawn_square[64];
Bitboard black_pawn_square_tempo[64];

namespace {

bool OnBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// Counts king moves on an empty board: a diagonal step covers a file and a rank at once, so the
// larger difference decides. From a1 to c6 it is 5.
int Distance(int a, int b) {
  const int df = std::abs(FileOf(a) - FileOf(b));
  const int dr = std::abs(RankOf(a) - RankOf(b));
  return df > dr ? df : dr;
}

// The squares reached from square by single steps (file, rank) that stay on the board.
Bitboard StepSet(int square, const int (*steps)[2], int count) {
  Bitboard set = 0;
  for (int i = 0; i < count; ++i) {
    const int f = FileOf(square) + steps[i][0], r = RankOf(square) + steps[i][1];
    if (OnBoard(f, r)) set |= SquareSet(r * 8 + f);
  }
  return set;
}

// The start square is not part of the ray. Square numbers run on across the board edge: h4 is 31,
// and a step of 1 gives 32, which is a5. The file then jumps by 7, and that jump ends the ray.
Bitboard RayFrom(int square, int step) {
  Bitboard ray = 0;
  int s = square;
  for (;;) {
    const int next = s + step;
    if (next < 0 || next > 63) break;
    if (std::abs(FileOf(next) - FileOf(s)) > 1) break;  // wrapped around an edge
    ray |= SquareSet(next);
    s = next;
  }
  return ray;
}

Bitboard BlockOf(int file_low, int file_high, int rank_low, int rank_high) {
  Bitboard set = 0;
  for (int r = rank_low; r <= rank_high; ++r)
    for (int f = file_low; f <= file_high; ++f) set |= SquareSet(r * 8 + f);
  return set;
}

// Compares the outermost files of two masks. With own files a and h (0x81) and other files d and e
// (0x18), both ends lie at least two files further out, so outside is 2, and adjoining is 2 as
// well. With the masks exchanged both counts are 0. An empty own mask gives 0 for both.
void BuildFileMaskRelations() {
  for (int own = 0; own < 256; ++own) {
    for (int other = 0; other < 256; ++other) {
      const int low = lowest_bit8[own], high = highest_bit8[own];
      int outside = 0, adjoining = 0;
      if (low < 8) {
        // The own end file is removed from the other mask first, so that a shared file is not
        // compared with itself. If nothing is left, the table returns 8.
        const int lo = lowest_bit8[other & ~(1 << low)];
        if (low < lo - 1) ++outside;
        if (lo + 1 >= low) ++adjoining;
      }
      if (high < 8) {
        const int hi = highest_bit8[other & ~(1 << high)];
        if (hi + 1 < high) ++outside;
        if (high >= hi - 1) ++adjoining;
      }
      // A single file is both the lowest and the highest, so it could be counted twice. Own file d
      // against other file e passes both adjoining tests and is cut back to 1.
      if (low == high) {
        if (outside > 1) outside = 1;
        if (adjoining > 1) adjoining = 1;
      }
      files_outside[own][other] = static_cast<std::uint8_t>(outside);
      files_adjoining[own][other] = static_cast<std::uint8_t>(adjoining);
    }
  }
}

// Stores the lookup data for each square, then fills its row with the attack set for every
// arrangement of blockers within the mask. The index used here must stay the same as the one used
// when reading, or the lookup will hit another slot.
void FillMagicRows(bool bishop) {
  for (int s = 0; s < 64; ++s) {
    MagicEntry& entry = bishop ? bishop_magic[s] : rook_magic[s];
    entry.mask = bishop ? bishop_occupancy_mask[s] : rook_occupancy_mask[s];
    entry.factor = bishop ? bishop_magic_factor[s] : rook_magic_factor[s];
    entry.shift = bishop ? bishop_index_shift[s] : rook_index_shift[s];
    entry.row = bishop ? bishop_attack_store + bishop_attack_rows[s] : rook_attack_store + rook_attack_rows[s];
    const Bitboard mask = bishop ? bishop_occupancy_mask[s] : rook_occupancy_mask[s];
    const Bitboard magic = bishop ? bishop_magic_factor[s] : rook_magic_factor[s];
    const int shift = bishop ? bishop_index_shift[s] : rook_index_shift[s];
    Bitboard* row = bishop ? bishop_attack_store + bishop_attack_rows[s] : rook_attack_store + rook_attack_rows[s];
    const int n = __builtin_popcountll(mask);
    // A mask of n bits has 2 to the power n subsets, and i numbers them; 12 bits give 4096.
    for (int i = 0; i < (1 << n); ++i) {
      const Bitboard occupancy = ExpandIndexToOccupancy(i, mask);
      // The product is meant to overflow: its top bits, moved down by the shift, form the index.
      // Two blocker sets may share a slot only if their attacks are equal, because the later write
      // replaces the earlier one. Changing a factor or shift can break that.
      row[(occupancy * magic) >> shift] = bishop ? TraceBishopRays(s, occupancy) : TraceRookRays(s, occupancy);
    }
  }
}

// For an edge square this stores its neighbours along the same edge and the square two steps
// inward: e1 gets d1 and f1, with e3 inward. Inner squares get empty sets.
void BuildEdgeTables() {
  for (int s = 0; s < 64; ++s) {
    const int f = FileOf(s), r = RankOf(s);
    const bool rank_edge = r == 0 || r == 7, file_edge = f == 0 || f == 7;
    Bitboard neighbours = 0, inward = 0;
    if (rank_edge || file_edge) {
      static const int king_steps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
      Bitboard around = StepSet(s, king_steps, 8);
      while (around) {
        const int n = __builtin_ctzll(around);
        around &= around - 1;
        // A corner meets both conditions, so a1 keeps b1 and a2 and drops b2.
        if ((rank_edge && RankOf(n) == r) || (file_edge && FileOf(n) == f)) neighbours |= SquareSet(n);
      }
      if (rank_edge && !file_edge) inward = SquareSet((r == 0 ? 2 : 5) * 8 + f);
      if (file_edge && !rank_edge) inward = SquareSet(r * 8 + (f == 0 ? 2 : 5));
    }
    edge_neighbours[s] = neighbours;
    edge_inward_squares[s] = inward;
  }
  // The loop has just stored empty inward sets for the corners, so these assignments must come
  // after it.
  edge_inward_squares[A1] = SquareSet(C1) | SquareSet(C2) | SquareSet(A3) | SquareSet(B3);
  edge_inward_squares[H1] = SquareSet(F1) | SquareSet(F2) | SquareSet(G3) | SquareSet(H3);
  edge_inward_squares[A8] = SquareSet(A6) | SquareSet(B6) | SquareSet(C7) | SquareSet(C8);
  edge_inward_squares[H8] = SquareSet(G6) | SquareSet(H6) | SquareSet(F7) | SquareSet(F8);
}

// A file starts an island when it is set and the file before it is not. The mask 0xCD has files 0,
// 2, 3, 6 and 7, which gives 3.
int CountIslands(int files) {
  int islands = 0;
  for (int f = 0; f < 8; ++f)
    if ((files & (1 << f)) && (f == 0 || !(files & (1 << (f - 1))))) ++islands;
  return islands;
}

}  // namespace

void BuildBitIndexTables() {
  // Zero has no set bit, so 16 marks the empty case, one past the last valid index. The byte
  // tables use 8 in the same way.
  highest_bit16[0] = lowest_bit16[0] = 16;
  for (int v = 1; v < 65536; ++v) {
    int lowest = -1, highest = -1;
    for (int b = 0; b < 16; ++b) {
      if (v & (1 << b)) {
        if (lowest < 0) lowest = b;
        highest = b;
      }
    }
    lowest_bit16[v] = static_cast<std::uint8_t>(lowest);
    highest_bit16[v] = static_cast<std::uint8_t>(highest);
  }
  highest_bit8[0] = lowest_bit8[0] = 8;
  bits_in_byte[0] = first_pair8[0] = inner_gap8[0] = 0;
  for (int v = 1; v < 256; ++v) {
    // The byte tables copy from the 16-bit ones, so the loop above has to finish first.
    lowest_bit8[v] = lowest_bit16[v];
    highest_bit8[v] = highest_bit16[v];
    bits_in_byte[v] = static_cast<std::uint8_t>(__builtin_popcount(v));
    first_pair8[v] = 0;
    for (int j = 0; j < 7; ++j) {
      if ((v & (1 << j)) && (v & (1 << (j + 1)))) {
        // Stores the higher index of the lowest adjacent pair: 0x06 gives 2. No pair gives 0,
        // which can't be confused with a real result because the smallest of those is 1.
        first_pair8[v] = static_cast<std::uint8_t>(j + 1);
        break;
      }
    }
    // Counts the places between the outermost bits, whether or not they are set: 0x12 has bits 1
    // and 4 and gives 2.
    inner_gap8[v] = bits_in_byte[v] >= 2 ? static_cast<std::uint8_t>(highest_bit8[v] - lowest_bit8[v] - 1) : 0;
  }
  // This reads the byte index tables and must stay after they are filled.
  BuildFileMaskRelations();
}

void BuildMagicAttackTables() {
  FillMagicRows(true);
  FillMagicRows(false);
}

void BuildSquareMasks() {
  hash_age_masks[0] = 0xFFFE0000u;
  hash_age_masks[1] = 0xE7FFFFFFu;
  for (int s = 0; s < 64; ++s) {
    square_bit[s] = SquareSet(s);
    all_but_square[s] = ~SquareSet(s);
  }
  // Entry 64 is empty in both tables. For all_but_square that means a mask with it clears the
  // whole set instead of leaving it unchanged.
  square_bit[64] = all_but_square[64] = 0;
  rank_squares[0] = 0xFF;
  for (int r = 1; r < 8; ++r) rank_squares[r] = rank_squares[r - 1] << 8;
  file_squares[0] = 0x0101010101010101ULL;
  for (int f = 1; f < 8; ++f) file_squares[f] = file_squares[f - 1] << 1;
  // Ranks 1 and 8 are skipped and keep the zeros of static storage, since no pawn stands there.
  for (int s = 8; s < 56; ++s) {
    const int f = FileOf(s);
    Bitboard beside = 0;
    if (f > 0) beside |= SquareSet(s - 1);
    if (f < 7) beside |= SquareSet(s + 1);
    beside_squares[s] = beside;
    beside_and_below[s] = beside;
    beside_and_above[s] = beside;
    // The limits keep the added squares off ranks 1 and 8. For e4 the set is d4, f4, d3 and f3,
    // but for e2 it stays d2 and f2.
    if (s >= 16) beside_and_below[s] |= beside >> 8;
    if (s < 48) beside_and_above[s] |= beside << 8;
  }
  white_short_castle_path = SquareSet(F1) | SquareSet(G1);
  // The king never crosses b1, but the rook does, so b1 must be empty too.
  white_long_castle_path = SquareSet(B1) | SquareSet(C1) | SquareSet(D1);
  black_short_castle_path = SquareSet(F8) | SquareSet(G8);
  black_long_castle_path = SquareSet(B8) | SquareSet(C8) | SquareSet(D8);
  // Each row grows from one to three squares, and every set contains the one before it.
  const Bitboard trapped[4][3] = {
      {SquareSet(A2), SquareSet(A1) | SquareSet(A2), SquareSet(A1) | SquareSet(B1) | SquareSet(A2)},
      {SquareSet(H2), SquareSet(H1) | SquareSet(H2), SquareSet(G1) | SquareSet(H1) | SquareSet(H2)},
      {SquareSet(A7), SquareSet(A7) | SquareSet(A8), SquareSet(A7) | SquareSet(A8) | SquareSet(B8)},
      {SquareSet(H7), SquareSet(H7) | SquareSet(H8), SquareSet(H7) | SquareSet(G8) | SquareSet(H8)},
  };
  for (int side = 0; side < 4; ++side)
    for (int i = 0; i < 3; ++i) trapped_rook_masks[side][i] = trapped[side][i];
  center_pawn_homes = SquareSet(D2) | SquareSet(E2) | SquareSet(D7) | SquareSet(E7);
  king_side_files = file_squares[5] | file_squares[6] | file_squares[7];
  center_files = file_squares[3] | file_squares[4];
  queen_side_files = file_squares[0] | file_squares[1] | file_squares[2];
  king_side_half = file_squares[4] | king_side_files;
  queen_side_half = queen_side_files | file_squares[3];
  corner_blocks[0] = BlockOf(0, 2, 0, 2);
  corner_blocks[1] = BlockOf(5, 7, 0, 2);
  corner_blocks[2] = BlockOf(0, 2, 5, 7);
  corner_blocks[3] = BlockOf(5, 7, 5, 7);
  const int pairs[8][2] = {{A3, B3}, {B3, C3}, {F3, G3}, {G3, H3}, {A6, B6}, {B6, C6}, {F6, G6}, {G6, H6}};
  for (int i = 0; i < 8; ++i) square_pairs[i] = SquareSet(pairs[i][0]) | SquareSet(pairs[i][1]);
  file_segments[0] = BlockOf(3, 3, 2, 5);
  file_segments[1] = BlockOf(4, 4, 2, 5);
  BuildEdgeTables();
}

void BuildAttackAndRayTables() {
  static const int knight_steps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  static const int king_steps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
  static const int white_pawn_steps[2][2] = {{-1, 1}, {1, 1}};
  static const int black_pawn_steps[2][2] = {{-1, -1}, {1, -1}};
  for (int s = 0; s < 64; ++s) {
    // Squares on the pawn's own first rank get a set too: e1 gives d2 and f2. The two colours
    // mirror each other, so the black set of a square also names the squares from which a white
    // pawn attacks it.
    white_pawn_reach[s] = StepSet(s, white_pawn_steps, 2);
    black_pawn_reach[s] = StepSet(s, black_pawn_steps, 2);
    knight_reach[s] = StepSet(s, knight_steps, 8);
    king_reach[s] = StepSet(s, king_steps, 8);
    ray_east[s] = RayFrom(s, 1);
    ray_north_west[s] = RayFrom(s, 7);
    ray_north[s] = RayFrom(s, 8);
    ray_north_east[s] = RayFrom(s, 9);
    ray_west[s] = RayFrom(s, -1);
    ray_south_east[s] = RayFrom(s, -7);
    ray_south[s] = RayFrom(s, -8);
    ray_south_west[s] = RayFrom(s, -9);
  }
  for (int s = 0; s < 64; ++s) {
    diagonal_lines[s] = ray_north_west[s] | ray_north_east[s] | ray_south_east[s] | ray_south_west[s];
    straight_lines[s] = ray_east[s] | ray_north[s] | ray_west[s] | ray_south[s];
  }
  // With empty rays at 64, a blocker search that finds nothing can use its result as an index
  // without a separate test.
  ray_east[64] = ray_north_west[64] = ray_north[64] = ray_north_east[64] = 0;
  ray_west[64] = ray_south_east[64] = ray_south[64] = ray_south_west[64] = 0;
  static const int steps[8] = {1, 7, 8, 9, -1, -7, -8, -9};
  for (int from = 0; from < 64; ++from) {
    for (int to = 0; to < 64; ++to) {
      // All ones is the start value for pairs that are not aligned, and for a square with itself.
      // Any occupied square then makes an AND with the occupancy nonzero, so such a pair never
      // looks like a clear line while there are men on the board.
      squares_between[from][to] = ~Bitboard{0};
      line_step[from][to] = 0;
    }
    for (int step : steps) {
      Bitboard between = 0;
      int s = from;
      for (;;) {
        const int next = s + step;
        if (next < 0 || next > 63 || std::abs(FileOf(next) - FileOf(s)) > 1) break;
        // The set is stored before the reached square is added, so both ends stay out of it. From
        // a1 to d4 it holds b2 and c3 with step 9, and neighbouring squares get an empty set.
        squares_between[from][next] = between;
        line_step[from][next] = static_cast<std::int8_t>(step);
        between |= SquareSet(next);
        s = next;
      }
    }
  }
}

// Needs the rank, file and beside masks, so BuildSquareMasks has to run first.
void BuildPawnStructureMasks() {
  for (int s = 0; s < 64; ++s) {
    const int f = FileOf(s), r = RankOf(s);
    Bitboard adjacent = 0;
    if (f > 0) adjacent |= file_squares[f - 1];
    if (f < 7) adjacent |= file_squares[f + 1];
    adjacent_files[s] = adjacent;
    const Bitboard three_files = adjacent | file_squares[f];
    Bitboard above = 0, below = 0;
    for (int rr = r + 1; rr < 8; ++rr) above |= rank_squares[rr];
    for (int rr = 0; rr < r; ++rr) below |= rank_squares[rr];
    // The own file and its neighbours in front of the pawn: for e4 this is d5 to f8, 12 squares.
    // An enemy pawn on one of them can block the pawn or guard its path.
    passed_path_white[s] = three_files & above;
    passed_path_black[s] = three_files & below;
    // Ahead means toward rank 8 whatever the colour, so for a black pawn this is the side behind
    // it.
    adjacent_files_ahead[s] = (s >= 8 && s < 56) ? adjacent & above : 0;
    adjacent_files_behind[s] = (s >= 8 && s < 56) ? adjacent & below : 0;
    // Only ranks 4 and 5 are filled, where a double push ends. For e4 the set is d4 and f4, where
    // a pawn able to capture en passant would stand.
    enpassant_neighbours[s] = (s >= 24 && s < 40) ? beside_squares[s] : 0;
  }
  for (int v = 0; v < 256; ++v) pawn_island_count[v] = static_cast<std::uint8_t>(CountIslands(v));
  not_file_a = ~file_squares[0];
  not_file_h = ~file_squares[7];
  not_edge_files = not_file_a & not_file_h;
  inner_squares = BlockOf(1, 6, 1, 6);
  dark_squares = light_squares = 0;
  for (int s = 0; s < 64; ++s) ((FileOf(s) + RankOf(s)) % 2 == 0 ? dark_squares : light_squares) |= SquareSet(s);
  // This is rank 3, not rank 4: a white pawn that arrives here by a single step came from its home
  // rank and may step once more.
  double_push_rank_white = rank_squares[2];
  double_push_rank_black = rank_squares[5];
}

// Compares the pawn's moves to promotion with the king's distance to that square, ignoring
// blockers and checks. A flag of 0 gives the king one extra move. A pawn on a4 needs 4 moves and a
// king on f4 needs 5, so the result is 0 with flag 1 and 1 with flag 0.
int TestKingInPawnSquare(int pawn_square, int promotion_square, int king_square, int flag) {
  const int moves = std::abs(RankOf(pawn_square) - RankOf(promotion_square)) + (flag == 0 ? 1 : 0);
  return moves >= Distance(king_square, promotion_square) ? 1 : 0;
}

void BuildPawnRaceMasks() {
  for (int p = 0; p < 64; ++p) {
    white_pawn_square[p] = white_pawn_square_tempo[p] = 0;
    black_pawn_square[p] = black_pawn_square_tempo[p] = 0;
    if (p < 8 || p >= 56) continue;
    // The first double step saves a move, so a pawn on its home rank is treated as one rank
    // further on: e2 counts as e3 and needs 5 moves, not 6.
    const int white_from = RankOf(p) == 1 ? p + 8 : p;
    const int black_from = RankOf(p) == 6 ? p - 8 : p;
    const int white_promotion = 56 + FileOf(p), black_promotion = FileOf(p);
    for (int k = 0; k < 64; ++k) {
      if (TestKingInPawnSquare(white_from, white_promotion, k, 1)) white_pawn_square[p] |= SquareSet(k);
      if (TestKingInPawnSquare(white_from, white_promotion, k, 0)) white_pawn_square_tempo[p] |= SquareSet(k);
      if (TestKingInPawnSquare(black_from, black_promotion, k, 1)) black_pawn_square[p] |= SquareSet(k);
      if (TestKingInPawnSquare(black_from, black_promotion, k, 0)) black_pawn_square_tempo[p] |= SquareSet(k);
    }
  }
}

// Must complete before any table is read. The flag is a plain bool without a lock, so the first
// call has to finish before other threads start using the tables.
void BuildBoardTables() {
  static bool built = false;  // the key generator must draw its 1676 words exactly once
  if (built) return;
  built = true;
  BuildBitIndexTables();
  BuildMagicAttackTables();
  BuildSquareMasks();
  // The keys match their fixed sequence only if nothing has drawn from the generator before this
  // call.
  FillHashKeyTables();
  BuildAttackAndRayTables();
  BuildPawnStructureMasks();
  BuildPawnRaceMasks();
}

}  // namespace tolvex
