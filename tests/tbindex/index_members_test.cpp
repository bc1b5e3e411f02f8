// All 880 members against the generic reference, their entry counts, and the symmetries the
// scheme promises (like men, colour exchange, mirrors, shared files, ignored arguments).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "index_test_support.h"
#include "reference_index.h"
#include "tbindex/index_plan.h"

namespace tolvex::testing {
namespace {

bool HasPawns(std::string_view name) { return name.find('p') != std::string_view::npos; }

// The name begins with k, so the search for the second k starts at 1 and cuts the name into the
// men of the two sides: "kppkp" gives k = 3, then "pp" and "p".
bool PawnsOnBothSides(std::string_view name) {
  const std::size_t k = name.find('k', 1);
  return name.substr(1, k - 1).find('p') != std::string_view::npos &&
         name.substr(k + 1).find('p') != std::string_view::npos;
}

// Goes straight to the member in the descriptor and does not build the index tables, so a test
// must call BuildTablebaseIndexTables first. A flip of 0 goes with White's men in the first list,
// 1 with colour-reversed lists.
std::uint64_t Call(int id, int side, const RandomPosition& p, int flip = 0) {
  return tablebase_descriptors[id].index_function[side](p.first, p.second, p.enpassant, flip);
}

// Each member must give the number that ReferenceIndex works out by counting squares. The seed is
// fixed, so a failing position comes back on the next run.
TEST(TablebaseMembers, AgreeWithReferenceOnRandomLegalPositions) {
  BuildTablebaseIndexTables();
  std::uint64_t seed = 20261227;
  for (int id = 1; id < TABLEBASE_COUNT; ++id) {
    const std::string_view name = TABLEBASE_NAMES[id];
    for (int side = 0; side < 2; ++side) {
      const int trials = PawnsOnBothSides(name) ? 24 : 16;
      for (int t = 0; t < trials; ++t) {
        // An en-passant capture needs pawns on both sides, and MakeRandomPosition returns false
        // when asked for one without them. Odd trials ask for it, so such a table gets 12 of its
        // 24 positions with a capture.
        const bool enpassant = PawnsOnBothSides(name) && t % 2 == 1;
        RandomPosition p;
        ASSERT_TRUE(MakeRandomPosition(name, side, enpassant, &seed, &p)) << name;
        const std::uint64_t index = Call(id, side, p);
        ASSERT_EQ(index, ReferenceIndex(name, side, p.first, p.second, p.enpassant, 0))
            << name << " side " << side << " ep " << p.enpassant;
        // Member and reference could agree on a number past the end of the table, so the range is
        // checked separately.
        ASSERT_LT(index, tablebase_descriptors[id].entries[side]) << name << " side " << side;
      }
    }
  }
}

// The same positions read with the colours reversed (Black's men in the first list, flip 1)
// and, for pawn tables, mirrored left-right, give the same index.
TEST(TablebaseMembers, ColourReversedAndMirroredImagesShareTheIndex) {
  BuildTablebaseIndexTables();
  std::uint64_t seed = 77;
  for (int id = 1; id < TABLEBASE_COUNT; ++id) {
    const std::string_view name = TABLEBASE_NAMES[id];
    for (int side = 0; side < 2; ++side) {
      for (int t = 0; t < 4; ++t) {
        RandomPosition p;
        ASSERT_TRUE(MakeRandomPosition(name, side, PawnsOnBothSides(name) && t >= 2, &seed, &p));
        const std::uint64_t index = Call(id, side, p);
        RandomPosition reversed = p;
        RandomPosition mirrored = p;
        for (int i = 0; i < LIST_SLOTS; ++i) {
          // XOR with 56 reverses the rank and XOR with 7 the file: b2 (9) becomes b7 (49) in one
          // copy and g2 (14) in the other. Unused slots keep their 99.
          if (p.first[i] != 99) reversed.first[i] ^= 56, mirrored.first[i] ^= 7;
          if (p.second[i] != 99) reversed.second[i] ^= 56, mirrored.second[i] ^= 7;
        }
        // The marker for no capture has to stay as it is, because XOR would turn it into a number
        // that no longer means that.
        if (p.enpassant != NO_ENPASSANT_SQUARE) reversed.enpassant ^= 56, mirrored.enpassant ^= 7;
        EXPECT_EQ(Call(id, side, reversed, 1), index) << name << " side " << side;
        // Pawnless tables are left to PawnlessSymmetricImages, which goes through their mirror
        // images and diagonal reflections.
        if (HasPawns(name)) {
          EXPECT_EQ(Call(id, side, mirrored), index) << name << " side " << side;
        }
      }
    }
  }
}

// Works on two copies of one position: in one the like men trade slots, in the other the unused
// slots hold real squares instead of 99. Both must keep the index.
TEST(TablebaseMembers, LikeMenInAnySlotOrderAndUnusedSlotsAreNotRead) {
  BuildTablebaseIndexTables();
  std::uint64_t seed = 5;
  for (int id = 1; id < TABLEBASE_COUNT; ++id) {
    const std::string_view name = TABLEBASE_NAMES[id];
    for (int side = 0; side < 2; ++side) {
      RandomPosition p;
      ASSERT_TRUE(MakeRandomPosition(name, side, false, &seed, &p));
      const std::uint64_t index = Call(id, side, p);
      RandomPosition turned = p;
      RandomPosition filled = p;
      for (auto* list : {&turned.first, &turned.second}) {
        // Slots 0 to 14 are five groups of three, one group for each type of man, and slot 15
        // holds the king.
        for (int slot = 0; slot < 15; slot += 3) {
          int n = 0;
          while (n < 3 && (*list)[slot + n] != 99) ++n;
          // Only the n filled slots are reversed. Reversing all three would bring a 99 to the
          // front of the group, where a man is expected.
          std::reverse(*list + slot, *list + slot + n);
        }
      }
      for (auto* list : {&filled.first, &filled.second}) {
        for (int slot = 0; slot < 15; ++slot) {
          // The filler is a board square (slot 3 gets 15, slot 14 gets 70 % 64 = 6), so a member
          // that reads it sees a plausible man and not an obvious 99.
          if ((*list)[slot] == 99) (*list)[slot] = slot * 5 % 64;
        }
      }
      EXPECT_EQ(Call(id, side, turned), index) << name;
      EXPECT_EQ(Call(id, side, filled), index) << name;
    }
  }
}

TEST(TablebaseMembers, ArgumentsThatOnlySomeMembersRead) {
  BuildTablebaseIndexTables();
  std::uint64_t seed = 11;
  for (int id = 1; id < TABLEBASE_COUNT; ++id) {
    const std::string_view name = TABLEBASE_NAMES[id];
    // With pawns on both sides the en-passant square does change the index, so those tables are
    // skipped.
    if (PawnsOnBothSides(name)) continue;
    for (int side = 0; side < 2; ++side) {
      RandomPosition p;
      ASSERT_TRUE(MakeRandomPosition(name, side, false, &seed, &p));
      const std::uint64_t index = Call(id, side, p);
      for (int ep : {0, 20, 43, 63}) {
        RandomPosition q = p;
        q.enpassant = ep;
        EXPECT_EQ(Call(id, side, q), index) << name << " ep " << ep;
      }
      // Pawns give the ranks a direction, so flip matters in pawn tables. Without pawns it must
      // make no difference.
      if (!HasPawns(name)) {
        EXPECT_EQ(Call(id, side, p, 1), index) << name;
      }
    }
  }
}

// Pawnless: all eight images of a position share its index unless both kings stand on one
// long diagonal.
TEST(TablebaseMembers, PawnlessSymmetricImages) {
  BuildTablebaseIndexTables();
  std::uint64_t seed = 99;
  // Bit 2 of k reflects in the a1-h8 diagonal, then bit 0 mirrors the files and bit 1 the ranks.
  // With k = 5, b1 goes to a2 and then to h2.
  auto image = [](int s, int k) {
    if (k & 4) s = DIAGONAL_REFLECTION[s];
    return s ^ (k & 1 ? 7 : 0) ^ (k & 2 ? 56 : 0);
  };
  // With both kings on one long diagonal a reflection leaves the kings in place, so they cannot
  // tell which image is the normal one, and the other men may give two indices.
  auto same_long_diagonal = [](int a, int b) {
    const bool main = (a & 7) == (a >> 3) && (b & 7) == (b >> 3);
    const bool anti = (a & 7) + (a >> 3) == 7 && (b & 7) + (b >> 3) == 7;
    return main || anti;
  };
  for (int id = 1; id < TABLEBASE_COUNT; ++id) {
    const std::string_view name = TABLEBASE_NAMES[id];
    if (HasPawns(name)) continue;
    for (int side = 0; side < 2; ++side) {
      RandomPosition p;
      // Draws again until the kings are off a common long diagonal; the seed moves on with each
      // draw, so the loop does not repeat itself.
      do ASSERT_TRUE(MakeRandomPosition(name, side, false, &seed, &p));
      while (same_long_diagonal(p.first[15], p.second[15]));
      const std::uint64_t index = Call(id, side, p);
      for (int k = 1; k < 8; ++k) {
        RandomPosition q = p;
        for (int i = 0; i < LIST_SLOTS; ++i) {
          if (q.first[i] != 99) q.first[i] = image(q.first[i], k);
          if (q.second[i] != 99) q.second[i] = image(q.second[i], k);
        }
        EXPECT_EQ(Call(id, side, q), index) << name << " image " << k;
      }
    }
  }
}

TEST(TablebaseMembers, SharedFileSideOneIsColourExchangedSideZero) {
  BuildTablebaseIndexTables();
  std::uint64_t seed = 3;
  int tables = 0;
  for (int id = 1; id < TABLEBASE_COUNT; ++id) {
    if (!(tablebase_descriptors[id].table_flags & TB_SHARED_FILE)) continue;
    ++tables;
    const std::string_view name = TABLEBASE_NAMES[id];
    for (int t = 0; t < 12; ++t) {
      RandomPosition p;
      ASSERT_TRUE(MakeRandomPosition(name, 1, HasPawns(name) && t % 2 == 1, &seed, &p));
      const RandomPosition image = ExchangeColours(p);
      EXPECT_EQ(Call(id, 1, p), Call(id, 0, image)) << name << " ep " << p.enpassant;
    }
  }
  // Guards against a loop that passes because no table had the flag.
  EXPECT_EQ(tables, 19);
  // kpkp keeps both sides: side 1 is its own function, not side 0 of the exchanged image.
  const int kpkp = TableId("kpkp");
  // Two different functions may still meet on the same number by chance, so the check asks for
  // more than 190 differences in 200 and not for 200.
  int differ = 0;
  for (int t = 0; t < 200; ++t) {
    RandomPosition p;
    ASSERT_TRUE(MakeRandomPosition("kpkp", 1, t % 4 == 0, &seed, &p));
    differ += Call(kpkp, 1, p) != Call(kpkp, 0, ExchangeColours(p));
  }
  EXPECT_GT(differ, 190);
}

// kpk: the legal positions in normal form (mover's king on files a-d) fill each side's range
// exactly once.
TEST(TablebaseMembers, KpkIsABijectionOntoItsRange) {
  BuildTablebaseIndexTables();
  const int id = TableId("kpk");
  for (int side = 0; side < 2; ++side) {
    const std::uint64_t range = tablebase_descriptors[id].entries[side];
    std::vector<bool> seen(range, false);
    std::uint64_t positions = 0;
    for (int wk = 0; wk < 64; ++wk) {
      for (int bk = 0; bk < 64; ++bk) {
        // A mover's king on files e-h is the mirror image of one on a-d and would hit the same
        // index a second time.
        const int mover = side == 0 ? wk : bk;
        // Kings on the same or on neighbouring squares are no position and have no pair number.
        if ((mover & 7) > 3 || (std::abs((wk & 7) - (bk & 7)) <= 1 && std::abs((wk >> 3) - (bk >> 3)) <= 1)) continue;
        for (int pawn = 8; pawn < 56; ++pawn) {
          if (pawn == wk || pawn == bk) continue;
          // White to move: the black king may not stand in the pawn's capture.
          if (side == 0 && std::abs((pawn & 7) - (bk & 7)) == 1 && (bk >> 3) == (pawn >> 3) + 1) continue;
          SquareList first;
          SquareList second;
          first.fill(99);
          second.fill(99);
          first[LIST_KING] = wk;
          first[LIST_PAWNS] = pawn;
          second[LIST_KING] = bk;
          const std::uint64_t index = tablebase_descriptors[id].index_function[side](first.data(), second.data(), 127, 0);
          ASSERT_LT(index, range);
          // No index twice, together with as many positions as the range has numbers, proves that
          // the range has no gaps.
          ASSERT_FALSE(seen[index]) << "side " << side << " index " << index;
          seen[index] = true;
          ++positions;
        }
      }
    }
    EXPECT_EQ(positions, range) << "side " << side;
  }
  // These are the single-pawn group totals that QuotedTotals checks: the mover's pawn for side 0,
  // the other side's pawn for side 1.
  EXPECT_EQ(tablebase_descriptors[id].entries[0], 81664u);
  EXPECT_EQ(tablebase_descriptors[id].entries[1], 84012u);
}

// Input outside the contract (any int in any slot, any en-passant square and flip) gives some
// index and reads nothing outside the tables; the sanitizer build checks the reads.
TEST(TablebaseMembers, ArbitraryInputStaysInsideTheTables) {
  BuildTablebaseIndexTables();
  std::uint64_t seed = 1;
  auto next = [&seed] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    // The upper half of the seed is taken as a signed number, so negative squares and flips occur
    // as well as huge ones.
    return static_cast<std::int32_t>(seed >> 32);
  };
  for (int id = 1; id < TABLEBASE_COUNT; ++id) {
    for (int side = 0; side < 2; ++side) {
      for (int t = 0; t < 8; ++t) {
        std::int32_t first[LIST_SLOTS];
        std::int32_t second[LIST_SLOTS];
        for (int i = 0; i < LIST_SLOTS; ++i) {
          // Mostly board squares, so that equal kings and shared squares turn up too.
          first[i] = t < 4 ? next() & 63 : next();
          second[i] = t < 4 ? next() & 63 : next();
        }
        const int enpassant = t % 2 ? next() & 63 : next();
        (void)tablebase_descriptors[id].index_function[side](first, second, enpassant, next());
      }
    }
  }
}

// The counts add up to 880, two members for each of 440 tables. The 34 pawnless armies are the
// choices of one to three men from N, B, R and Q: 4 + 10 + 20. Allowing pawns gives 55 choices,
// and 55 - 34 = 21 of them contain a pawn.
TEST(TablebaseMembers, FamiliesOfTheMemberList) {
  int members[9] = {};
  for (int id = 1; id < TABLEBASE_COUNT; ++id) {
    for (int side = 0; side < 2; ++side) ++members[MakeMemberPlan(TABLEBASE_NAMES[id], side).family];
  }
  EXPECT_EQ(members[FAMILY_SYMMETRIC_PAWNS_WRAPPER], 5);
  EXPECT_EQ(members[FAMILY_PAWNLESS_VS_BARE_KING], 34);
  EXPECT_EQ(members[FAMILY_PAWNLESS_BARE_MOVER], 34);
  EXPECT_EQ(members[FAMILY_PAWNLESS_BOTH_SIDES], 370);
  EXPECT_EQ(members[FAMILY_PAWNS_VS_BARE_KING], 21);
  EXPECT_EQ(members[FAMILY_PAWNS_BARE_MOVER], 21);
  EXPECT_EQ(members[FAMILY_PAWNS_BOTH_SIDES], 67);
  EXPECT_EQ(members[FAMILY_PAWNS_ONE_SIDE_TWO_VS_TWO], 100);
  EXPECT_EQ(members[FAMILY_PAWNS_ONE_SIDE], 228);
}

}  // namespace
}  // namespace tolvex::testing
