// The per-table data that specialises the one index scheme to a table side: which men form the
// group and which the rest, in what order their digits stand, and the constant rest radices.
// Derived from the table name at compile time; also usable at run time (decoder, tools).
#pragma once

#include <cstdint>
#include <string_view>

#include "tbindex/index_constants.h"
#include "tbindex/index_tables.h"

namespace tolvex {

enum IndexFamily : int {
  FAMILY_SYMMETRIC_PAWNS_WRAPPER,
  FAMILY_PAWNLESS_VS_BARE_KING,
  FAMILY_PAWNLESS_BARE_MOVER,
  FAMILY_PAWNLESS_BOTH_SIDES,
  FAMILY_PAWNS_VS_BARE_KING,
  FAMILY_PAWNS_BARE_MOVER,
  FAMILY_PAWNS_BOTH_SIDES,
  FAMILY_PAWNS_ONE_SIDE_TWO_VS_TWO,
  FAMILY_PAWNS_ONE_SIDE,
};

// Men of one type in one list.
struct IndexMen {
  int type = 0;        // men type, MAN_OTHER_PAWN .. MAN_QUEEN
  int count = 0;       // 1..3
  int slot = 0;        // first slot in its list
  int of_mover = 0;    // 1: the side to move's list
  std::uint64_t radix = 1;  // rest men only: C(free squares, count)
};

struct MemberPlan {
  char name[8] = {};
  int side = 0;
  int family = 0;
  int pawnless = 0;
  int group_reversed = 0;  // the group frame also reverses the ranks
  int group_size = 0;      // entries of `group`, in digit order
  IndexMen group[3] = {};
  int group_composition = -1;  // slot of its offset table, -1 without a group
  int rest_size = 0;           // entries of `rest`, in placement order
  IndexMen rest[3] = {};
  int rest_digit_order[3] = {};  // placement entries, most significant digit first
  // En-passant block (pawns on both sides only).
  int has_enpassant = 0;
  int ep_group_size = 0;  // the mover's pieces, in digit order
  IndexMen ep_group[3] = {};
  int ep_group_composition = -1;
  int ep_mover_pawns = 0;  // the mover's pawns, the capturer included
  int ep_other_pawns = 0;  // the other side's pawns, the captured pawn included
  std::uint64_t ep_mover_pawn_radix = 1;
  std::uint64_t ep_other_pawn_radix = 1;
  int ep_piece_size = 0;  // the other side's pieces, Q, R, B, N
  IndexMen ep_pieces[3] = {};
};

namespace index_detail {

struct SideMen {
  int count[MAN_TYPES] = {};  // by men type; pawns under MAN_MOVER_PAWN
  int men = 0;
  constexpr int pawns() const { return count[MAN_MOVER_PAWN]; }
};

constexpr int ListSlotOfType(int type) {
  return type <= MAN_MOVER_PAWN ? LIST_PAWNS : LIST_KNIGHTS + 3 * (type - MAN_KNIGHT);
}

constexpr SideMen CountLetters(std::string_view letters) {
  SideMen side;
  for (char c : letters) {
    const int type = c == 'n' ? MAN_KNIGHT : c == 'b' ? MAN_BISHOP : c == 'r' ? MAN_ROOK : c == 'q' ? MAN_QUEEN : MAN_MOVER_PAWN;
    ++side.count[type];
    ++side.men;
  }
  return side;
}

constexpr bool IsSymmetricPawnTable(std::string_view name) {
  return name == "kppkpp" || name == "knpknp" || name == "kbpkbp" || name == "krpkrp" || name == "kqpkqp";
}

// Appends the men of `side` as entries; pawns become `pawn_type`.
constexpr int AppendMen(IndexMen* out, int size, const SideMen& side, int of_mover, int pawn_type, bool pawns,
                        bool pieces) {
  for (int type = MAN_QUEEN; type >= MAN_MOVER_PAWN; --type) {
    const int n = side.count[type];
    const bool pawn = type == MAN_MOVER_PAWN;
    if (n == 0 || (pawn && !pawns) || (!pawn && !pieces)) continue;
    out[size++] = IndexMen{pawn ? pawn_type : type, n, ListSlotOfType(type), of_mover, 1};
  }
  return size;
}

// Orders entries by `before` with a stable insertion sort.
template <typename Before>
constexpr void OrderEntries(IndexMen* men, int size, Before before) {
  for (int i = 1; i < size; ++i) {
    for (int j = i; j > 0 && before(men[j], men[j - 1]); --j) {
      const IndexMen held = men[j];
      men[j] = men[j - 1];
      men[j - 1] = held;
    }
  }
}

// More men first, then by type, highest first (Q, R, B, N, P).
constexpr bool GroupFirst(const IndexMen& a, const IndexMen& b) {
  return a.count != b.count ? a.count > b.count : a.type > b.type;
}

constexpr int CompositionOf(int order, const IndexMen* group, int size) {
  int types[3] = {0, 0, 0};
  int n = 0;
  for (int i = 0; i < size; ++i) {
    for (int c = 0; c < group[i].count; ++c) types[n++] = group[i].type;
  }
  if (n == 0) return -1;
  // Descending type order.
  for (int i = 1; i < n; ++i) {
    for (int j = i; j > 0 && types[j] > types[j - 1]; --j) {
      const int t = types[j];
      types[j] = types[j - 1];
      types[j - 1] = t;
    }
  }
  return GroupCompositionSlot(order, n, types[0], types[1], types[2]);
}

constexpr int MenIn(const IndexMen* men, int size) {
  int n = 0;
  for (int i = 0; i < size; ++i) n += men[i].count;
  return n;
}

constexpr bool IsPawnType(int type) { return type <= MAN_MOVER_PAWN; }

}  // namespace index_detail

// The entry lists of a plan, for code that walks them by number.
enum PlanEntrySet : int { GROUP_ENTRIES, REST_ENTRIES, EP_GROUP_ENTRIES, EP_PIECE_ENTRIES };

// A table name of up to seven letters packed into a number, one byte per letter, so that it
// can name a member as a small template argument.
struct PackedTableName {
  char text[8] = {};
};

constexpr std::uint64_t EncodeTableName(std::string_view name) {
  std::uint64_t code = 0;
  for (std::size_t i = 0; i < name.size() && i < 7; ++i) {
    code |= static_cast<std::uint64_t>(static_cast<unsigned char>(name[i])) << (8 * i);
  }
  return code;
}

constexpr PackedTableName DecodeTableName(std::uint64_t code) {
  PackedTableName name;
  for (int i = 0; i < 7; ++i) name.text[i] = static_cast<char>((code >> (8 * i)) & 0xff);
  return name;
}

constexpr MemberPlan MakeMemberPlan(std::string_view table_name, int side) {
  using namespace index_detail;
  MemberPlan plan;
  // Work on a copy: the name may live in a template argument, which constant evaluation
  // under the sanitizers will not search.
  std::size_t length = 0;
  std::size_t second_king = 0;
  for (; length < table_name.size() && length < 7 && table_name[length] != '\0'; ++length) {
    plan.name[length] = table_name[length];
    if (length > 0 && plan.name[length] == 'k' && second_king == 0) second_king = length;
  }
  const std::string_view name(plan.name, length);
  plan.side = side;
  const SideMen first = CountLetters(name.substr(1, second_king - 1));
  const SideMen second = CountLetters(name.substr(second_king + 1));
  const SideMen& mover = side == 0 ? first : second;
  const SideMen& other = side == 0 ? second : first;
  const bool pawns = first.pawns() + second.pawns() > 0;
  const bool two_vs_two = first.men == 2 && second.men == 2;
  plan.pawnless = !pawns;

  if (side == 1 && IsSymmetricPawnTable(name)) {
    plan.family = FAMILY_SYMMETRIC_PAWNS_WRAPPER;
    return plan;
  }
  if (!pawns) {
    plan.family = other.men == 0 ? FAMILY_PAWNLESS_VS_BARE_KING
                  : mover.men == 0 ? FAMILY_PAWNLESS_BARE_MOVER
                                   : FAMILY_PAWNLESS_BOTH_SIDES;
  } else if (other.men == 0) {
    plan.family = FAMILY_PAWNS_VS_BARE_KING;
  } else if (mover.men == 0) {
    plan.family = FAMILY_PAWNS_BARE_MOVER;
  } else if (first.pawns() > 0 && second.pawns() > 0) {
    plan.family = FAMILY_PAWNS_BOTH_SIDES;
  } else {
    plan.family = two_vs_two ? FAMILY_PAWNS_ONE_SIDE_TWO_VS_TWO : FAMILY_PAWNS_ONE_SIDE;
  }

  // Group: the mover's army; a bare mover's group is the other side's pawns (none if pawnless).
  const bool bare_mover_pawns = plan.family == FAMILY_PAWNS_BARE_MOVER;
  if (bare_mover_pawns) {
    plan.group_size = AppendMen(plan.group, 0, other, 0, MAN_OTHER_PAWN, true, false);
  } else {
    plan.group_size = AppendMen(plan.group, 0, mover, 1, MAN_MOVER_PAWN, true, true);
  }
  OrderEntries(plan.group, plan.group_size, GroupFirst);
  const int order = pawns ? PAWN_ORDER : PAWNLESS_ORDER;
  plan.group_composition = CompositionOf(order, plan.group, plan.group_size);
  int group_pawns = 0;
  for (int i = 0; i < plan.group_size; ++i) group_pawns += IsPawnType(plan.group[i].type) ? plan.group[i].count : 0;
  plan.group_reversed = side == 1 && group_pawns > 0;

  // Rest: the other side's men (a bare mover's rest: the other side's pieces alone).
  plan.rest_size = AppendMen(plan.rest, 0, other, 0, MAN_OTHER_PAWN, !bare_mover_pawns, true);
  // Placement order (AppendMen gives Q, R, B, N, pawns): pawnless, fewer men first, then
  // Q, R, B, N; with pawns, two against two: pawns, N, B, R, Q; otherwise pawns, Q, R, B, N.
  if (!pawns) {
    OrderEntries(plan.rest, plan.rest_size, [](const IndexMen& a, const IndexMen& b) { return a.count < b.count; });
  } else if (two_vs_two) {
    OrderEntries(plan.rest, plan.rest_size, [](const IndexMen& a, const IndexMen& b) { return a.type < b.type; });
  } else {
    OrderEntries(plan.rest, plan.rest_size,
                 [](const IndexMen& a, const IndexMen& b) { return IsPawnType(a.type) && !IsPawnType(b.type); });
  }
  int placed_squares = 2 + MenIn(plan.group, plan.group_size);
  int placed_pawns = group_pawns;
  for (int i = 0; i < plan.rest_size; ++i) {
    IndexMen& men = plan.rest[i];
    if (IsPawnType(men.type)) {
      men.radix = Binomial(48 - placed_pawns, men.count);
      placed_pawns += men.count;
    } else {
      men.radix = Binomial(64 - placed_squares, men.count);
    }
    placed_squares += men.count;
  }
  // Digit order: pawnless Q, R, B, N; pawns up to five men and three against one Q, R, B, N,
  // pawns last; two against two as placed.
  for (int i = 0; i < plan.rest_size; ++i) plan.rest_digit_order[i] = i;
  if (!two_vs_two || !pawns) {
    auto rank = [](int type) { return IsPawnType(type) ? -1 : type; };
    for (int i = 1; i < plan.rest_size; ++i) {
      for (int j = i; j > 0 && rank(plan.rest[plan.rest_digit_order[j]].type) >
                                   rank(plan.rest[plan.rest_digit_order[j - 1]].type);
           --j) {
        const int held = plan.rest_digit_order[j];
        plan.rest_digit_order[j] = plan.rest_digit_order[j - 1];
        plan.rest_digit_order[j - 1] = held;
      }
    }
  }

  if (plan.family == FAMILY_PAWNS_BOTH_SIDES) {
    plan.has_enpassant = 1;
    plan.ep_group_size = AppendMen(plan.ep_group, 0, mover, 1, MAN_MOVER_PAWN, false, true);
    OrderEntries(plan.ep_group, plan.ep_group_size, GroupFirst);
    plan.ep_group_composition = CompositionOf(PAWN_ORDER, plan.ep_group, plan.ep_group_size);
    plan.ep_mover_pawns = mover.pawns();
    plan.ep_other_pawns = other.pawns();
    plan.ep_mover_pawn_radix = Binomial(44, plan.ep_mover_pawns - 1);
    plan.ep_other_pawn_radix = Binomial(44 - (plan.ep_mover_pawns - 1), plan.ep_other_pawns - 1);
    plan.ep_piece_size = AppendMen(plan.ep_pieces, 0, other, 0, MAN_OTHER_PAWN, false, true);
    int placed = 2 + MenIn(plan.ep_group, plan.ep_group_size) + 4 + (plan.ep_mover_pawns - 1) +
                 (plan.ep_other_pawns - 1);
    for (int i = 0; i < plan.ep_piece_size; ++i) {
      plan.ep_pieces[i].radix = Binomial(64 - placed, plan.ep_pieces[i].count);
      placed += plan.ep_pieces[i].count;
    }
  }
  return plan;
}

constexpr int EntryCount(const MemberPlan& plan, int set) {
  return set == GROUP_ENTRIES ? plan.group_size
         : set == REST_ENTRIES ? plan.rest_size
         : set == EP_GROUP_ENTRIES ? plan.ep_group_size
                                  : plan.ep_piece_size;
}

constexpr IndexMen EntryAt(const MemberPlan& plan, int set, int i) {
  return set == GROUP_ENTRIES ? plan.group[i]
         : set == REST_ENTRIES ? plan.rest[i]
         : set == EP_GROUP_ENTRIES ? plan.ep_group[i]
                                  : plan.ep_pieces[i];
}

// Product of the rest radices of the normal block.
constexpr std::uint64_t RestRadixProduct(const MemberPlan& plan) {
  std::uint64_t product = 1;
  for (int i = 0; i < plan.rest_size; ++i) product *= plan.rest[i].radix;
  return product;
}

constexpr std::uint64_t EnPassantRestProduct(const MemberPlan& plan) {
  std::uint64_t product = plan.ep_mover_pawn_radix * plan.ep_other_pawn_radix * 14;
  for (int i = 0; i < plan.ep_piece_size; ++i) product *= plan.ep_pieces[i].radix;
  return product;
}

// Range of a composition's group value (the king pairs alone without a group); needs the
// run-time tables.
inline std::uint64_t GroupRange(bool pawnless, int composition) {
  if (composition < 0) return pawnless ? PAWNLESS_KING_PAIRS : PAWN_KING_PAIRS;
  return static_cast<std::uint64_t>(pawnless ? pawnless_order_group_totals[composition]
                                             : pawn_order_group_totals[composition]);
}

inline std::uint64_t NormalBlockSize(const MemberPlan& plan) {
  return GroupRange(plan.pawnless, plan.group_composition) * RestRadixProduct(plan);
}

inline std::uint64_t EnPassantBlockSize(const MemberPlan& plan) {
  if (!plan.has_enpassant) return 0;
  return GroupRange(false, plan.ep_group_composition) * EnPassantRestProduct(plan);
}

// The number of indexes the member can produce (a wrapper: its side-0 function's).
inline std::uint64_t IndexRange(const MemberPlan& plan) {
  if (plan.family == FAMILY_SYMMETRIC_PAWNS_WRAPPER) return IndexRange(MakeMemberPlan(std::string_view(plan.name, sizeof plan.name), 0));
  return NormalBlockSize(plan) + EnPassantBlockSize(plan);
}

}  // namespace tolvex
