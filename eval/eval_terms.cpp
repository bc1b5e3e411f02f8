/*
 * Holds the default value of each evaluation term outside the raw piece values, lists all of them
 * by row number, and derives the tables that follow from them. During static initialisation
 * NameTermRows copies the list into eval_terms with padded titles and pointers to the live
 * variables, then calls RebuildDerivedEvalTables. A write through a row therefore changes the term
 * itself at once. The black square tables and king_safety_table are computed copies, so they keep
 * their old contents until RebuildDerivedEvalTables runs again.
 */
#include "eval/eval_terms.h"

#include <cstring>

namespace tolvex {

namespace {

// Square tables are written here as they are printed, rank 8 first; storage is a1 first.
constexpr SquareValues Rank8First(const SquareValues& shown) {
  // Flips ranks and keeps files. For the pawn table, e2 is stored at 1 * 8 + 4 = 12 and comes from
  // shown[52], the fifth number of the seventh printed line, which is -12.
  SquareValues stored{};
  for (int rank = 0; rank < 8; ++rank)
    for (int file = 0; file < 8; ++file) stored[rank * 8 + file] = shown[(7 - rank) * 8 + file];
  return stored;
}

}  // namespace

// MaterialBalance gives this to the side with more piece material when the two sides hold
// different kinds of pieces, except when the difference in piece material is exactly 2.
std::int32_t bad_trade_bonus = 90;
// RatePosition adds this for white to move and subtracts it for black to move, so it favours the
// mover either way.
std::int32_t wtm_bonus = 5;

std::int32_t center_pawn_blocked = 2;
std::int32_t center_pawn_unmoved = 8;
std::int32_t pawn_duo = 2;
std::int32_t protected_passed_pawn_wins = 50;
// The length is repeated by hand as the size code of row 25. The other arrays are tied to their
// rows in the same way, so a new length has to be entered in both places.
std::array<std::int32_t, 9> pawn_weak = {0, 10, 20, 30, 40, 50, 60, 70, 80};
std::array<std::int32_t, 5> pawn_islands = {0, 0, 0, 15, 30};
std::int32_t pawn_can_promote = 525;
std::int32_t won_kp_ending = 200;
std::int32_t split_passed_pawn_bonus = 50;
std::int32_t outside_passed_pawn = 100;
// Written from white's side; black reads the mirrored copy. The two lower centre squares are
// negative to make an early advance pay: e2 to e4 goes from -12 to 13, a gain of 25. Ranks 1 and 8
// are zero because no pawn can stand there.
SquareValues pawn_square_table = Rank8First({
    0,   0,   0,   0,   0,   0,   0,   0,
    70,  70,  70,  70,  70,  70,  70,  70,
    10,  10,  10,  30,  30,  10,  10,  10,
    6,   6,   6,   16,  16,  6,   6,   6,
    3,   3,   3,   13,  13,  3,   3,   3,
    1,   1,   1,   10,  10,  1,   1,   1,
    0,   0,   0,   -12, -12, 0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,
});
// Indexed by rank counted from 0, as the row title says. Entries 0 and 7 belong to ranks no pawn
// can occupy, so the largest value sits at index 6.
std::array<std::int32_t, 8> connected_passed_pawn = {0, 0, 20, 40, 80, 140, 200, 0};
std::array<std::int32_t, 8> hidden_passed_pawn = {0, 0, 0, 0, 20, 40, 0, 0};
std::array<std::int32_t, 8> passed_pawn = {0, 12, 20, 48, 72, 120, 150, 0};
// By default exactly half of passed_pawn at each rank, for example 36 against 72 at index 4.
// Nothing links the two arrays, so tuning one leaves the other as it was.
std::array<std::int32_t, 8> blockading_passed_pawn = {0, 6, 10, 24, 36, 60, 75, 0};
std::array<std::int32_t, 9> doubled_pawn = {0, 0, 5, 8, 11, 11, 11, 11, 11};
std::array<std::int32_t, 8> supported_passed_pawn = {0, 0, 0, 20, 40, 60, 100, 0};

// The index is a distance in king steps, which runs from 0 to 7 on the board. Distance 0 would
// need both pieces on one square, so the first entry is only a filler here and in the other
// distance arrays.
std::array<std::int32_t, 8> knight_king_tropism = {0, 3, 3, 2, 1, 0, 0, 0};
// The same from either side of the board: b1 and b8 both hold -30. No black copy is derived for
// this table, so a change that breaks the symmetry of the ranks would need one.
SquareValues knight_square_table = Rank8First({
    -60, -30, -30, -30, -30, -30, -30, -60,
    -30, -24, -10, -10, -10, -10, -24, -30,
    -30, -6,  -6,  -6,  -6,  -6,  -6,  -30,
    -30, -6,  -2,  0,   0,   -2,  -6,  -30,
    -30, -6,  -2,  0,   0,   -2,  -6,  -30,
    -30, -6,  -6,  -6,  -6,  -6,  -6,  -30,
    -30, -24, -10, -10, -10, -10, -24, -30,
    -60, -30, -30, -30, -30, -30, -30, -60,
});
// Only ranks 4 to 6 score, which makes the table one-sided and is why black has a mirrored copy.
// White's 24 on d5 becomes black's 24 on d4.
SquareValues knight_outpost = Rank8First({
    0, 0, 0,  0,  0,  0,  0, 0,
    0, 0, 0,  0,  0,  0,  0, 0,
    0, 0, 10, 24, 24, 10, 0, 0,
    0, 5, 10, 24, 24, 10, 5, 0,
    0, 5, 10, 20, 20, 10, 5, 0,
    0, 0, 0,  0,  0,  0,  0, 0,
    0, 0, 0,  0,  0,  0,  0, 0,
    0, 0, 0,  0,  0,  0,  0, 0,
});

std::int32_t bishop_over_knight = 36;
std::int32_t bishop_trapped = 174;
std::array<std::int32_t, 8> bishop_king_tropism = {0, 2, 2, 1, 0, 0, 0, 0};
std::array<std::int32_t, 4> bishop_mobility_weights = {1, 2, 3, 5};

std::int32_t rook_on_seventh = 24;
std::int32_t rook_connected_seventh = 10;
std::int32_t rook_trapped = 40;
std::int32_t rook_behind_passed_pawn = 24;
std::int32_t rook_half_open_file = 10;
// Nine rows of eight that row 76 exposes as one run of 72 values, so flat value n is row n / 8,
// column n % 8. Value 11 is row 1, column 3, which is 40. Row 0 scores nothing, and rows 3 to 8
// are equal.
std::array<std::array<std::int32_t, 8>, 9> rook_open_file = {{
    {0, 0, 0, 0, 0, 0, 0, 0},
    {20, 27, 35, 40, 40, 35, 27, 20},
    {13, 18, 23, 26, 26, 23, 18, 13},
    {10, 13, 17, 20, 20, 17, 13, 10},
    {10, 13, 17, 20, 20, 17, 13, 10},
    {10, 13, 17, 20, 20, 17, 13, 10},
    {10, 13, 17, 20, 20, 17, 13, 10},
    {10, 13, 17, 20, 20, 17, 13, 10},
    {10, 13, 17, 20, 20, 17, 13, 10},
}};
std::int32_t rook_reaches_open_file = 16;
std::array<std::int32_t, 8> rook_king_tropism = {0, 4, 3, 2, 1, 1, 1, 1};
std::int32_t rook_king_file_tropism = 1;
std::array<std::int32_t, 4> rook_mobility_weights = {1, 2, 3, 4};

std::int32_t queen_rook_on_seventh = 50;
std::int32_t queen_offside = 30;
std::array<std::int32_t, 8> queen_king_tropism = {0, 6, 5, 4, 3, 2, 2, 2};
std::int32_t queen_king_file_tropism = 2;
// Symmetric between the ranks like the knight table, and likewise without a derived black copy.
SquareValues queen_square_table = Rank8First({
    -20, -20, 0,  0,  0,  0,  -20, -20,
    -20, 0,   8,  8,  8,  8,  0,   -20,
    0,   8,   8,  12, 12, 8,  8,   0,
    0,   8,   12, 16, 16, 12, 8,   0,
    0,   8,   12, 16, 16, 12, 8,   0,
    0,   8,   8,  12, 12, 8,  8,   0,
    -20, 0,   8,  8,  8,  8,  0,   -20,
    -20, -20, 0,  0,  0,  0,  -20, -20,
});

std::int32_t king_king_tropism = 10;
// RateKings charges this only when the control block has the check switched on, the threatened
// king belongs to the root side and stands on files e to h, no pawn is left on the h-file, and the
// enemy has both a rook and a queen.
std::int32_t king_safety_trojan_horse = 600;
// Used by RateKings once endgame_flag is set and pawns remain on both wings. With pawns on one
// wing only, one of the next two tables replaces it, and without pawns the king squares score 0.
SquareValues king_square_normal = Rank8First({
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -10, -10, -10, -10, -10, -10, -40,
    -40, -10, 60,  60,  60,  60,  -10, -40,
    -40, -10, 60,  60,  60,  60,  -10, -40,
    -40, -10, 40,  40,  40,  40,  -10, -40,
    -40, -10, 20,  20,  20,  20,  -10, -40,
    -40, -10, -10, -10, -10, -10, -10, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
});
// Draws the king toward the only wing that still has pawns: g6 is worth 60, while the whole a-file
// costs 60.
SquareValues king_square_kside = Rank8First({
    -60, -40, -20, -20, -20, -20, -20, -20,
    -60, -40, -20, 20,  40,  40,  40,  40,
    -60, -40, -20, 20,  60,  60,  60,  40,
    -60, -40, -20, 20,  60,  60,  60,  40,
    -60, -40, -20, 20,  40,  40,  40,  40,
    -60, -40, -20, 20,  20,  20,  20,  20,
    -60, -40, -20, 0,   0,   0,   0,   0,
    -60, -40, -20, -20, -20, -20, -20, -20,
});
// The king-side table with its files reversed, so b6 here equals g6 there. Both are typed out by
// hand, and a change to one has to be repeated in the other to keep them matched.
SquareValues king_square_qside = Rank8First({
    -20, -20, -20, -20, -20, -20, -40, -60,
    40,  40,  40,  40,  20,  -20, -40, -60,
    40,  60,  60,  60,  20,  -20, -40, -60,
    40,  60,  60,  60,  20,  -20, -40, -60,
    40,  40,  40,  40,  20,  -20, -40, -60,
    20,  20,  20,  20,  20,  -20, -40, -60,
    0,   0,   0,   0,   0,   -20, -40, -60,
    -20, -20, -20, -20, -20, -20, -40, -60,
});
std::array<std::int32_t, 8> king_safe_open_file = {6, 5, 4, 4, 4, 4, 5, 6};
std::array<std::int32_t, 8> king_safe_half_open_file = {4, 4, 3, 3, 3, 3, 4, 4};
// Indexed by shelter defects, 7 more for each. KingDanger cuts the defects to 15 before the
// lookup, so the last entry also serves every higher count.
std::array<std::int32_t, 16> king_safety_shield_vector = {0,  7,  14, 21, 28, 35, 42, 49,
                                                          56, 63, 70, 77, 84, 91, 98, 105};
// Indexed by the attackers' tropism, clamped to 0 to 15. It is almost flat up to 5 and then
// steepens, so a few attackers near the king cost little and many cost a lot: 5 at index 5, 65 at
// index 10, 200 at index 15.
std::array<std::int32_t, 16> king_safety_tropism_vector = {0,  1,  2,  3,  4,   5,   11,  20,
                                                           32, 47, 65, 86, 110, 137, 167, 200};

std::int32_t development_thematic = 12;
std::int32_t development_blocked_center = 12;
std::int32_t development_losing_castle = 20;
std::int32_t development_not_castled = 20;

// These five mirrored tables and king_safety_table are overwritten by each rebuild, so a value has
// to be changed in its source term and not here.
SquareValues black_knight_outpost;
SquareValues black_pawn_square_table;
SquareValues black_king_square_normal;
SquareValues black_king_square_kside;
SquareValues black_king_square_qside;
std::array<std::array<std::int32_t, 16>, 16> king_safety_table;

// Rebuilding the derived tables does not advance this, so code that changes a pawn term has to do
// so itself or records scored with the old values still look current. At 16 bits a step past 65535
// wraps to 0, which has to be skipped.
std::uint16_t pawn_term_generation = 1;

namespace {

// One line of the source list: the row it fills, an unpadded title, the size code and the address
// of the first value. A null address makes the row a group header.
struct TermDefinition {
  int row;
  const char* title;
  std::int32_t size_code;
  std::int32_t* values;
};

// Each entry names its own row, so the order here is free, but row numbers must be unique and
// below EVAL_TERM_ROWS; a repeated number would overwrite the earlier row. Titles may repeat, as
// "king tropism [distance]" does in rows 51, 63, 78 and 93, so the number is what identifies a
// term. A title may have at most 32 characters.
const TermDefinition kTermDefinitions[] = {
    {0, "raw piece values", 0, nullptr},
    {1, "pawn value", 0, &pawn_value},
    {2, "knight value", 0, &knight_value},
    {3, "bishop value", 0, &bishop_value},
    {4, "rook value", 0, &rook_value},
    {5, "queen value", 0, &queen_value},
    {6, "bad trade bonus/penalty", 0, &bad_trade_bonus},
    {7, "wtm bonus", 0, &wtm_bonus},
    {20, "pawn evaluation", 0, nullptr},
    {21, "center pawn blocked", 0, &center_pawn_blocked},
    {22, "center pawn unmoved", 0, &center_pawn_unmoved},
    {23, "pawn duo", 0, &pawn_duo},
    {24, "protected passed pawn wins", 0, &protected_passed_pawn_wins},
    {25, "pawn weak [n]", 9, pawn_weak.data()},
    {26, "pawn islands [0-4]", 5, pawn_islands.data()},
    {27, "pawn can promote", 0, &pawn_can_promote},
    {28, "won kp ending", 0, &won_kp_ending},
    {29, "split passed pawn bonus", 0, &split_passed_pawn_bonus},
    {30, "outside passed pawn", 0, &outside_passed_pawn},
    {31, "pawn piece/square table", EVAL_TERM_SQUARE_TABLE, pawn_square_table.data()},
    {32, "connected passed pawn [rank]", 8, connected_passed_pawn.data()},
    {33, "hidden passed pawn [rank]", 8, hidden_passed_pawn.data()},
    {34, "passed pawn [rank]", 8, passed_pawn.data()},
    {35, "blockading a passed pawn [rank]", 8, blockading_passed_pawn.data()},
    {36, "doubled pawn [n]", 9, doubled_pawn.data()},
    {37, "supported passed pawn [rank]", 8, supported_passed_pawn.data()},
    {50, "knight scoring", 0, nullptr},
    {51, "king tropism [distance]", 8, knight_king_tropism.data()},
    {52, "knight piece/square table", EVAL_TERM_SQUARE_TABLE, knight_square_table.data()},
    {53, "outpost [square]", EVAL_TERM_SQUARE_TABLE, knight_outpost.data()},
    {60, "bishop scoring", 0, nullptr},
    {61, "bishop over knight endgame", 0, &bishop_over_knight},
    {62, "bishop trapped", 0, &bishop_trapped},
    {63, "king tropism [distance]", 8, bishop_king_tropism.data()},
    {64, "bishop mobility/square table", 4, bishop_mobility_weights.data()},
    {70, "rook scoring", 0, nullptr},
    {71, "rook on 7th", 0, &rook_on_seventh},
    {72, "rook connected 7th rank", 0, &rook_connected_seventh},
    {73, "rook trapped", 0, &rook_trapped},
    {74, "rook behind passed pawn", 0, &rook_behind_passed_pawn},
    {75, "rook half open file", 0, &rook_half_open_file},
    {76, "rook open file [9][8]", 72, rook_open_file[0].data()},
    {77, "rook reaches open file", 0, &rook_reaches_open_file},
    {78, "king tropism [distance]", 8, rook_king_tropism.data()},
    {79, "king file tropism [distance]", 0, &rook_king_file_tropism},
    {80, "rook mobility/square table", 4, rook_mobility_weights.data()},
    {90, "queen scoring", 0, nullptr},
    {91, "queen rook on 7th rank", 0, &queen_rook_on_seventh},
    {92, "queen offside", 0, &queen_offside},
    {93, "king tropism [distance]", 8, queen_king_tropism.data()},
    {94, "king file tropism [distance]", 0, &queen_king_file_tropism},
    {95, "queen piece/square table", EVAL_TERM_SQUARE_TABLE, queen_square_table.data()},
    {100, "king scoring", 0, nullptr},
    {101, "king king tropism (endgame)", 0, &king_king_tropism},
    {102, "king safety trojan horse threat", 0, &king_safety_trojan_horse},
    {103, "king piece/square normal", EVAL_TERM_SQUARE_TABLE, king_square_normal.data()},
    {104, "king piece/square kside pawns", EVAL_TERM_SQUARE_TABLE, king_square_kside.data()},
    {105, "king piece/square qside pawns", EVAL_TERM_SQUARE_TABLE, king_square_qside.data()},
    {106, "king safe open file [file]", 8, king_safe_open_file.data()},
    {107, "king safe half-open file [file]", 8, king_safe_half_open_file.data()},
    {108, "king safety pawn-shield vector", 16, king_safety_shield_vector.data()},
    {109, "king safety tropism vector", 16, king_safety_tropism_vector.data()},
    {120, "development scoring", 0, nullptr},
    {121, "development thematic", 0, &development_thematic},
    {122, "development blocked center pawn", 0, &development_blocked_center},
    {123, "development losing castle", 0, &development_losing_castle},
    {124, "development not castled", 0, &development_not_castled},
};

constexpr int kDefinitionCount = sizeof(kTermDefinitions) / sizeof(kTermDefinitions[0]);

// Titles padded to their full width: blanks for terms, dashes for group headers.
char padded_titles[kDefinitionCount][EVAL_TITLE_LENGTH + 1];

}  // namespace

// Zero-initialised, so row numbers absent from the list keep null titles and null values, the mark
// of an empty row.
EvalTermRow eval_terms[EVAL_TERM_ROWS];

// Recomputes every derived table from the current terms, so it can be called any number of times.
// It is needed after a change to the knight outposts, the pawn or king square tables, or either
// king safety vector.
void RebuildDerivedEvalTables() {
  for (int rank = 0; rank < 8; ++rank) {
    for (int file = 0; file < 8; ++file) {
      // Same file, opposite rank: black's e7 is 52 and takes white's e2 at 12, so both read -12
      // from the pawn table.
      const int to = rank * 8 + file, from = (7 - rank) * 8 + file;
      black_knight_outpost[to] = knight_outpost[from];
      black_pawn_square_table[to] = pawn_square_table[from];
      black_king_square_normal[to] = king_square_normal[from];
      black_king_square_kside[to] = king_square_kside[from];
      black_king_square_qside[to] = king_square_qside[from];
    }
  }
  // Treats both vectors as percentage increases and multiplies them, so defects and attackers
  // reinforce each other. With 3 defects (21) and tropism 8 (32), 121 * 132 / 100 - 100 gives 59
  // where a plain sum gives 53. Zero in both gives 0.
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < 16; ++j)
      king_safety_table[i][j] =
          (king_safety_shield_vector[i] + 100) * (king_safety_tropism_vector[j] + 100) / 100 - 100;
}

namespace {

// Names the rows and derives the tables before anything can read them.
bool NameTermRows() {
  for (int i = 0; i < kDefinitionCount; ++i) {
    const TermDefinition& d = kTermDefinitions[i];
    char* title = padded_titles[i];
    // Fills the full width first, then lays the title over the front without its terminator, so
    // the filler survives behind it. The final zero goes in the extra byte at index 32.
    std::memset(title, d.values ? ' ' : '-', EVAL_TITLE_LENGTH);
    std::memcpy(title, d.title, std::strlen(d.title));
    title[EVAL_TITLE_LENGTH] = 0;
    // The title points into padded_titles, which has static storage, so the row stays valid for
    // the whole run.
    eval_terms[d.row] = {title, d.size_code, d.values};
  }
  RebuildDerivedEvalTables();
  return true;
}

// The value is unused; initialising it is what makes NameTermRows run. The defaults above are
// constant expressions and so are already in place by then.
[[maybe_unused]] const bool rows_named = NameTermRows();

}  // namespace

}  // namespace tolvex
