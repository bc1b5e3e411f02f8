// The bit primitives, square masks and attack tables built at start-up.
#include <gtest/gtest.h>

#include "board/bitboards.h"
#include "board/hash_keys.h"
#include "board/lookup_tables.h"
#include "board/magic_search.h"
#include "board_fixture.h"

namespace tolvex::testing {
namespace {

// An empty set has no square to return, so each finder answers with a value of its own: 64 from
// the lowest-square search, 16 from the highest-square search. A caller that tests for emptiness
// by the result must use the right one, since 16 is also a real square.
TEST(BitPrimitives, EmptySetsAndEdges) {
  PrepareBoardEngine();
  EXPECT_EQ(FindLowestSquare(0), 64);
  EXPECT_EQ(FindHighestSquare(0), 16);
  EXPECT_EQ(CountSetSquares(0), 0);
  struct Case {
    Bitboard set;
    int lowest, highest, count;
  };
  // The cases put the two bits in different halves of the word (5 and 40) and at both ends of one
  // 16-bit quarter (16 and 31), where a search working in 16-bit pieces could slip.
  const Case cases[] = {{1, 0, 0, 1},
                        {SquareSet(63), 63, 63, 1},
                        {SquareSet(5) | SquareSet(40), 5, 40, 2},
                        {~Bitboard{0}, 0, 63, 64},
                        {SquareSet(16) | SquareSet(31), 16, 31, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(FindLowestSquare(c.set), c.lowest);
    EXPECT_EQ(FindHighestSquare(c.set), c.highest);
    EXPECT_EQ(CountSetSquares(c.set), c.count);
  }
  EXPECT_EQ(lowest_bit16[0], 16);
  EXPECT_EQ(highest_bit16[0], 16);
  EXPECT_EQ(highest_bit16[0x8001], 15);
  EXPECT_EQ(lowest_bit16[0x8001], 0);
  EXPECT_EQ(lowest_bit8[0], 8);
  // Bits 2, 4 and 5 are set; the adjacent pair is 4 and 5, and the entry is 5. Zero means that no
  // two neighbouring bits are set, as in 0b01010101.
  EXPECT_EQ(first_pair8[0b00110100], 5);
  EXPECT_EQ(first_pair8[0b01010101], 0);
  // Bits 0 and 7 enclose six clear bits. A lone bit encloses nothing and gives 0.
  EXPECT_EQ(inner_gap8[0b10000001], 6);
  EXPECT_EQ(inner_gap8[0b00001000], 0);
  // Runs of set bits are counted: bit 0, bits 3-4 and bits 6-7 make three.
  EXPECT_EQ(pawn_island_count[0b11011001], 3);
}

// Entry 64 matches what FindLowestSquare returns for an empty set, so a lookup with that result
// stays within the table and yields no squares. This includes all_but_square, whose entry 64 is
// empty and not full, so masking with it clears everything.
TEST(SquareMasks, EntrySixtyFourIsEmptyEverywhere) {
  PrepareBoardEngine();
  for (const Bitboard* table : {square_bit, all_but_square, ray_east, ray_north_west, ray_north, ray_north_east,
                                ray_west, ray_south_east, ray_south, ray_south_west})
    EXPECT_EQ(table[64], 0u);
}

TEST(SquareMasks, LinesBetweenAndSteps) {
  PrepareBoardEngine();
  // A full set marks two squares that share no line, or are the same square; an empty set means
  // they are neighbours on a line. Code that tests for blockers by intersecting with the occupied
  // squares relies on this difference.
  EXPECT_EQ(squares_between[A1][B3], ~Bitboard{0});
  EXPECT_EQ(squares_between[D4][D4], ~Bitboard{0});
  EXPECT_EQ(squares_between[A1][B2], 0u);
  EXPECT_EQ(squares_between[A1][D4], SquareSet(B2) | SquareSet(C3));
  EXPECT_EQ(squares_between[H1][H8], ray_north[H1] & ~SquareSet(H8));
  // H1 is 7 and A8 is 56; the distance of 49 is seven steps of 7. Unaligned squares give 0. H2
  // (15) and A3 (16) differ by only 1, yet lie on different ranks.
  EXPECT_EQ(line_step[H1][A8], 7);
  EXPECT_EQ(line_step[E4][E1], -8);
  EXPECT_EQ(line_step[A1][B3], 0);
  EXPECT_EQ(line_step[H2][A3], 0);  // no wrap across the board edge
}

TEST(SquareMasks, EdgeTables) {
  PrepareBoardEngine();
  EXPECT_EQ(edge_neighbours[A1], SquareSet(B1) | SquareSet(A2));
  EXPECT_EQ(edge_neighbours[B1], SquareSet(A1) | SquareSet(C1));
  EXPECT_EQ(edge_neighbours[A2], SquareSet(A1) | SquareSet(A3));
  EXPECT_EQ(edge_neighbours[H1], SquareSet(G1) | SquareSet(H2));
  EXPECT_EQ(edge_neighbours[A8], SquareSet(A7) | SquareSet(B8));
  EXPECT_EQ(edge_neighbours[H8], SquareSet(G8) | SquareSet(H7));
  EXPECT_EQ(edge_neighbours[D4], 0u);
  // An edge square maps to the square two steps straight in from its edge. A corner has two edges
  // and gets four squares; for A1 these are C1, C2, A3 and B3, with C3 left out. Inner squares
  // have no entry.
  EXPECT_EQ(edge_inward_squares[B1], SquareSet(B3));
  EXPECT_EQ(edge_inward_squares[A2], SquareSet(C2));
  EXPECT_EQ(edge_inward_squares[H4], SquareSet(F4));
  EXPECT_EQ(edge_inward_squares[E8], SquareSet(E6));
  EXPECT_EQ(edge_inward_squares[A1], SquareSet(C1) | SquareSet(C2) | SquareSet(A3) | SquareSet(B3));
  EXPECT_EQ(edge_inward_squares[H8], SquareSet(G6) | SquareSet(H6) | SquareSet(F7) | SquareSet(F8));
  EXPECT_EQ(edge_inward_squares[E4], 0u);
}

TEST(AttackTables, PawnKnightKingReach) {
  PrepareBoardEngine();
  // Pawn reach holds captures only, not pushes, and a pawn on the a- or h-file has just one target
  // because nothing wraps round the board.
  EXPECT_EQ(white_pawn_reach[A2], SquareSet(B3));
  EXPECT_EQ(white_pawn_reach[E4], SquareSet(D5) | SquareSet(F5));
  EXPECT_EQ(black_pawn_reach[H7], SquareSet(G6));
  EXPECT_EQ(knight_reach[A1], SquareSet(B3) | SquareSet(C2));
  EXPECT_EQ(CountSetSquares(knight_reach[D4]), 8);
  EXPECT_EQ(CountSetSquares(king_reach[H8]), 3);
  // These are the squares beside a pawn that has just made a double push, where an enemy pawn
  // could take it en passant. E2 is no landing square of such a push, so its set is empty.
  EXPECT_EQ(enpassant_neighbours[E4], SquareSet(D4) | SquareSet(F4));
  EXPECT_EQ(enpassant_neighbours[E2], 0u);
}

TEST(PawnRaceMasks, SquareOfThePawn) {
  PrepareBoardEngine();
  // From e7 the pawn needs one step, so the set reaches one file to each side and covers ranks 7
  // and 8.
  EXPECT_EQ(white_pawn_square[E7],
            SquareSet(D7) | SquareSet(E7) | SquareSet(F7) | SquareSet(D8) | SquareSet(E8) | SquareSet(F8));
  // The double push makes e2 worth as much as e3: five steps to promotion. Five files either way
  // from the e-file cover the whole width, leaving all of ranks 3 to 8, which is every bit from 16
  // up.
  EXPECT_EQ(white_pawn_square[E2], ~Bitboard{0} << 16);  // counts from e3
  EXPECT_EQ(black_pawn_square[E2],
            SquareSet(D2) | SquareSet(E2) | SquareSet(F2) | SquareSet(D1) | SquareSet(E1) | SquareSet(F1));
  EXPECT_EQ(white_pawn_square[E1], 0u);
  EXPECT_NE(white_pawn_square_tempo[E7], white_pawn_square[E7]);
}

TEST(FileMaskRelations, OutsideAndAdjoining) {
  PrepareBoardEngine();
  // The first index is the own file mask and the second the other side's. With no own pawn both
  // relations are 0, even against a full second mask.
  EXPECT_EQ(files_outside[0][0xFF], 0);
  EXPECT_EQ(files_adjoining[0][0xFF], 0);
  // Own pawn on the a-file alone, other pawns on e-h: far outside.
  EXPECT_EQ(files_outside[0b00000001][0b11110000], 1);
  // Own pawn on c next to others on d: adjoining, not outside.
  EXPECT_EQ(files_adjoining[0b00000100][0b00001000], 1);
  EXPECT_EQ(files_outside[0b00000100][0b00001000], 0);
}

TEST(SlidingAttacks, EveryOccupancyOfEveryMaskMatchesRayTracing) {
  PrepareBoardEngine();
  for (int s = 0; s < 64; ++s) {
    for (int bishop = 0; bishop < 2; ++bishop) {
      const Bitboard mask = bishop ? bishop_occupancy_mask[s] : rook_occupancy_mask[s];
      const int bits = CountSetSquares(mask);
      EXPECT_GE(bits, bishop ? 5 : 10);
      EXPECT_LE(bits, bishop ? 9 : 12);
      // Each i picks one subset of the mask, so a mask of 12 squares gives 4096 occupancies. Over
      // all squares this makes 102400 rook and 5248 bishop cases.
      for (int i = 0; i < (1 << bits); ++i) {
        const Bitboard occupancy = ExpandIndexToOccupancy(i, mask);
        // Men outside the mask never change the answer.
        const Bitboard noisy = occupancy | (~mask & 0x8100000000000081ULL);
        const Bitboard expected = bishop ? TraceBishopRays(s, occupancy) : TraceRookRays(s, occupancy);
        const Bitboard got = bishop ? BishopAttacks(s, noisy) : RookAttacks(s, noisy);
        // ASSERT ends the test at the first mismatch, so one bad multiplier does not print
        // thousands of failures.
        ASSERT_EQ(got, expected) << "square " << s << (bishop ? " bishop" : " rook") << " index " << i;
      }
    }
  }
}

TEST(SlidingAttacks, GivenMultipliersAndShifts) {
  EXPECT_EQ(bishop_magic_factor[A1], 0x0002020202020200ULL);
  EXPECT_EQ(bishop_magic_factor[H8], 0x0002020202020200ULL);
  EXPECT_EQ(bishop_magic_factor[D4], 0x0000404004010200ULL);
  EXPECT_EQ(rook_magic_factor[A1], 0x0080001020400080ULL);
  EXPECT_EQ(rook_magic_factor[A8], 0x00FFFCDDFCED714AULL);
  EXPECT_EQ(rook_magic_factor[B8], 0x007FFCDDFCED714AULL);
  EXPECT_EQ(rook_magic_factor[C8], 0x003FFFCDFFD88096ULL);
  EXPECT_EQ(rook_magic_factor[H8], 0x0001FFFAABFAD1A2ULL);
  // These four squares use one index bit fewer than their mask has squares. A8 has 12 mask squares
  // but a shift of 53, hence 2048 rows and not 4096, so different occupancies must share rows that
  // hold the same attack set.
  for (int s : {A8, B8, C8, H8}) EXPECT_EQ(rook_index_shift[s], 64 - CountSetSquares(rook_occupancy_mask[s]) + 1);
  // The last square's first row plus its row count is the size of the whole table. One row per
  // occupancy would need 102400 for rooks; the four narrowed squares save 2048 + 1024 + 1024 +
  // 2048 = 6144, which leaves 96256.
  EXPECT_EQ(rook_attack_rows[63] + (1 << (64 - rook_index_shift[63])), 96256);
  EXPECT_EQ(bishop_attack_rows[63] + (1 << (64 - bishop_index_shift[63])), 5248);
}

TEST(SlidingAttacks, SearchIsDeterministic) {
  // The searched multipliers of the static table are what the search finds again.
  for (int s : {B1, E4, G7}) {
    // The search is given the table's own shift, because a multiplier is only good for the index
    // width it was found with.
    EXPECT_EQ(FindMagicFactor(s, true, bishop_index_shift[s]), bishop_magic_factor[s]);
    EXPECT_EQ(FindMagicFactor(s, false, rook_index_shift[s]), rook_magic_factor[s]);
  }
}

TEST(HashKeys, FixedGeneratorAndComposition) {
  SmpBlock* root = SetUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  // Literal keys pin the generator and the order in which keys are drawn; a change to either
  // alters every stored or compared hash.
  EXPECT_EQ(key_white_pawn[0], 0x4890D6A4039B11BFULL);
  EXPECT_EQ(key_black_pawn[0], 0xA7E3A10437539B8AULL);
  EXPECT_EQ(key_white_knight[0], 0xEB71AE0B8B263019ULL);
  // Square 0 stands for no en passant square, so its key must be zero to fold in without effect.
  EXPECT_EQ(key_enpassant[0], 0u);
  std::uint64_t men = 0;
  for (int s = 0; s < 64; ++s) men ^= PieceKey(root->board_state.board[s], s);
  EXPECT_EQ(root->board_state.hash_key, men);  // every right held: no castling key
  // Copies are taken because the next SetUpFen overwrites this same root block. The comparison
  // then shows that the side to move is not part of either key.
  const std::uint64_t white_to_move = root->board_state.hash_key;
  const std::uint64_t pawns_white = root->board_state.pawn_hash_key;
  SetUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -");
  EXPECT_EQ(root->board_state.hash_key, white_to_move);
  EXPECT_EQ(root->board_state.pawn_hash_key, pawns_white);
  SetUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -");
  // Castling keys stand for rights that are missing, so a position without any right carries all
  // four.
  EXPECT_EQ(root->board_state.hash_key,
            men ^ key_white_castle[0] ^ key_white_castle[1] ^ key_black_castle[0] ^ key_black_castle[1]);
}

}  // namespace
}  // namespace tolvex::testing
