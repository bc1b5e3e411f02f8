// Prints the multiplier tables of board/magic_constants.cpp: the fixed multipliers where
// they are given, the deterministic search's result elsewhere.
#include <cinttypes>
#include <cstdio>

#include "board/magic_search.h"
#include "board/magic_tables.h"

namespace {

struct FixedFactor {
  int square;
  bool bishop;
  std::uint64_t factor;
};

constexpr FixedFactor kFixed[] = {
    {0, true, 0x0002020202020200ULL},  {63, true, 0x0002020202020200ULL},
    {27, true, 0x0000404004010200ULL}, {0, false, 0x0080001020400080ULL},
    {56, false, 0x00FFFCDDFCED714AULL}, {57, false, 0x007FFCDDFCED714AULL},
    {58, false, 0x003FFFCDFFD88096ULL}, {63, false, 0x0001FFFAABFAD1A2ULL},
};

// Looks through the fixed entries first and searches for a factor when none matches. Square and
// piece must both agree: square 0 has one entry for the bishop and another for the rook. The
// search is given the shift of the same square and piece, since a factor is valid only together
// with its shift.
std::uint64_t FactorFor(int square, bool bishop) {
  for (const FixedFactor& fixed : kFixed)
    if (fixed.square == square && fixed.bishop == bishop) return fixed.factor;
  const int shift = bishop ? tolvex::magic::kBishopShifts[square] : tolvex::magic::kRookShifts[square];
  return tolvex::FindMagicFactor(square, bishop, shift);
}

void PrintTable(const char* name, bool bishop) {
  std::printf("const Bitboard %s[64] = {\n", name);
  // Four factors go on a line: squares 0, 4, 8 open one with the indent, and squares 3, 7, 11
  // close it.
  for (int s = 0; s < 64; ++s)
    std::printf("%s0x%016" PRIX64 "ULL,%s", s % 4 == 0 ? "    " : " ", FactorFor(s, bishop),
                s % 4 == 3 ? "\n" : "");
  std::printf("};\n\n");
}

}  // namespace

int main() {
  PrintTable("bishop_magic_factor", true);
  PrintTable("rook_magic_factor", false);
  return 0;
}
