// The index scheme, specialised at compile time by a member's plan: king pair, group of the
// side to move's men numbered among their allowed squares, then the mixed-radix digits of the
// other side's men. Straight-line code per member once the plan's loops are unrolled.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "common/types.h"
#include "tbindex/index_constants.h"
#include "tbindex/index_function.h"
#include "tbindex/index_plan.h"
#include "tbindex/index_tables.h"

namespace tolvex {

namespace index_detail {

// The eight pawnless frames: quadrant mirror (4) times diagonal reflection (2).
inline constexpr auto PAWNLESS_FRAMES = [] {
  std::array<std::array<std::uint8_t, 64>, 8> frames{};
  constexpr int masks[4] = {0, 7, 56, 63};
  for (int q = 0; q < 4; ++q) {
    for (int s = 0; s < 64; ++s) {
      frames[2 * q][s] = static_cast<std::uint8_t>(s ^ masks[q]);
      frames[2 * q + 1][s] = static_cast<std::uint8_t>(DIAGONAL_REFLECTION[s ^ masks[q]]);
    }
  }
  return frames;
}();

constexpr int QuadrantNumber(int mask) { return (mask & 1) | ((mask >> 4) & 2); }

constexpr Bitboard Below(int square) { return SquareSet(square) - 1; }

template <int N>
inline void SortAscending(int (&c)[N]) {
  if constexpr (N == 2) {
    if (c[0] > c[1]) std::swap(c[0], c[1]);
  } else if constexpr (N == 3) {
    if (c[0] > c[1]) std::swap(c[0], c[1]);
    if (c[1] > c[2]) std::swap(c[1], c[2]);
    if (c[0] > c[1]) std::swap(c[0], c[1]);
  }
}

// Combination number of ascending numbers c1 < c2 < c3: C(c1, 1) + C(c2, 2) + C(c3, 3).
template <int N>
inline std::uint64_t CombinationNumber(const int (&c)[N]) {
  std::uint64_t digit = static_cast<std::uint32_t>(c[0]);
  if constexpr (N >= 2) digit += static_cast<std::uint64_t>(static_cast<std::uint32_t>(c[1])) * (c[1] - 1) / 2;
  if constexpr (N >= 3) {
    const std::uint64_t c3 = static_cast<std::uint32_t>(c[2]);
    digit += c3 * (c3 - 1) * (c3 - 2) / 6;
  }
  return digit;
}

inline std::uint64_t SmallBinomial(int a, int n) {
  const std::uint64_t u = static_cast<std::uint32_t>(a);
  if (n == 1) return u;
  if (n == 2) return u * (u - 1) / 2;
  return u * (u - 1) * (u - 2) / 6;
}

// Calls f.template operator()<i>() for every entry i of a member's set, in order.
template <typename M, int Set, typename F>
inline void ForEachEntry(F&& f) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (f.template operator()<static_cast<int>(I)>(), ...);
  }(std::make_index_sequence<EntryCount(M::plan, Set)>{});
}

// Squares of the mover's and the other side's lists in one frame, by slot.
struct FramedLists {
  int mover[LIST_SLOTS];
  int other[LIST_SLOTS];
  const int* of(const IndexMen& men) const { return men.of_mover ? mover : other; }
};

// Reads the men of a set into `out` through `frame`.
template <typename M, int Set, typename Frame>
inline void FrameMen(FramedLists& out, const std::int32_t* mover, const std::int32_t* other, Frame frame) {
  ForEachEntry<M, Set>([&]<int I>() {
    constexpr IndexMen men = EntryAt(M::plan, Set, I);
    int* target = men.of_mover ? out.mover : out.other;
    const std::int32_t* list = men.of_mover ? mover : other;
    for (int i = 0; i < men.count; ++i) target[men.slot + i] = frame(list[men.slot + i] & 63);
  });
}

template <typename M, int Set>
inline Bitboard SquaresOf(const FramedLists& framed) {
  Bitboard set = 0;
  ForEachEntry<M, Set>([&]<int I>() {
    constexpr IndexMen men = EntryAt(M::plan, Set, I);
    for (int i = 0; i < men.count; ++i) set |= SquareSet(framed.of(men)[men.slot + i]);
  });
  return set;
}

// Group number: each type's men numbered among its allowed squares against the other king d,
// less the mover's king k when it stands on one; the first type the most significant.
template <typename M, int Set>
inline std::uint64_t GroupNumber(const FramedLists& framed, int d, int k) {
  std::uint64_t number = 0;
  ForEachEntry<M, Set>([&]<int I>() {
    constexpr IndexMen men = EntryAt(M::plan, Set, I);
    const std::uint8_t* allowed = allowed_square_index[men.type][d];
    // A bishop, rook or queen is never kept off the mover's king's square: kings do not touch.
    const int king_allowed = men.type >= MAN_BISHOP ? 1 : allowed[k] != 255;
    int c[men.count] = {};
    for (int i = 0; i < men.count; ++i) {
      const int s = framed.of(men)[men.slot + i];
      c[i] = allowed[s] - (k < s ? king_allowed : 0);
    }
    SortAscending(c);
    const int available = allowed_square_count[men.type][d] - king_allowed;
    number = number * SmallBinomial(available, men.count) + CombinationNumber(c);
  });
  return number;
}

// Rest men of one type: pieces step over every placed square, pawns over placed pawns only.
template <typename M, int Set, int I>
inline std::uint64_t RestDigit(const FramedLists& framed, Bitboard& placed, Bitboard& placed_pawns) {
  constexpr IndexMen men = EntryAt(M::plan, Set, I);
  constexpr bool pawn = men.type <= MAN_MOVER_PAWN;
  const int* squares = framed.of(men);
  int c[men.count] = {};
  Bitboard joined = 0;
  for (int i = 0; i < men.count; ++i) {
    const int s = squares[men.slot + i];
    c[i] = pawn ? s - 8 - __builtin_popcountll(placed_pawns & Below(s)) : s - __builtin_popcountll(placed & Below(s));
    joined |= SquareSet(s);
  }
  if constexpr (pawn) placed_pawns |= joined;
  placed |= joined;
  SortAscending(c);
  return CombinationNumber(c);
}

// Places the rest in placement order and assembles its digits in digit order.
template <typename M>
inline std::uint64_t AddRest(std::uint64_t index, const FramedLists& framed, Bitboard placed, Bitboard placed_pawns) {
  std::uint64_t digit[3] = {};
  ForEachEntry<M, REST_ENTRIES>(
      [&]<int I>() { digit[I] = RestDigit<M, REST_ENTRIES, I>(framed, placed, placed_pawns); });
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((index = index * M::plan.rest[M::plan.rest_digit_order[I]].radix + digit[M::plan.rest_digit_order[I]]), ...);
  }(std::make_index_sequence<M::plan.rest_size>{});
  return index;
}

template <typename M>
inline std::uint64_t PawnlessIndex(const std::int32_t* mover, const std::int32_t* other) {
  const int raw_mk = mover[LIST_KING] & 63;
  const int raw_ok = other[LIST_KING] & 63;
  const int mask = QUADRANT_MIRROR_MASK[raw_mk];
  const int reflect =
      !(LOWER_TRIANGLE[raw_mk ^ mask] && (OFF_DIAGONAL[raw_mk ^ mask] || ON_OR_BELOW_DIAGONAL[raw_ok ^ mask]));
  const std::uint8_t* map = PAWNLESS_FRAMES[2 * QuadrantNumber(mask) + reflect].data();
  auto frame = [map](int s) { return static_cast<int>(map[s]); };
  const int mk = frame(raw_mk);
  const int ok = frame(raw_ok);
  const int pair = std::min<int>(KING_PAIR_INDEX_PAWNLESS[mk][ok], PAWNLESS_KING_PAIRS - 1);

  FramedLists framed;
  FrameMen<M, GROUP_ENTRIES>(framed, mover, other, frame);
  FrameMen<M, REST_ENTRIES>(framed, mover, other, frame);
  std::uint64_t index = static_cast<std::uint64_t>(pair);
  if constexpr (M::plan.group_size > 0) {
    index = static_cast<std::uint64_t>(pawnless_order_group_offsets[M::plan.group_composition][pair]) +
            GroupNumber<M, GROUP_ENTRIES>(framed, ok, mk);
  }
  if constexpr (M::plan.rest_size > 0) {
    const Bitboard placed = SquareSet(mk) | SquareSet(ok) | SquaresOf<M, GROUP_ENTRIES>(framed);
    index = AddRest<M>(index, framed, placed, 0);
  }
  return index;
}

template <typename M>
inline std::uint64_t PawnNormalIndex(const std::int32_t* mover, const std::int32_t* other, int flip) {
  const int raw_mk = mover[LIST_KING] & 63;
  const int raw_ok = other[LIST_KING] & 63;
  const int rest_mask = FILE_MIRROR_MASK[raw_mk] ^ COLOUR_FLIP_MASK[flip & 1];
  const int group_mask = rest_mask ^ (M::plan.group_reversed ? 56 : 0);
  const int mk = raw_mk ^ group_mask;
  const int ok = raw_ok ^ group_mask;
  const int pair = std::min<int>(KING_PAIR_INDEX_PAWNS[mk][ok], PAWN_KING_PAIRS - 1);

  FramedLists group_frame;
  FrameMen<M, GROUP_ENTRIES>(group_frame, mover, other, [group_mask](int s) { return s ^ group_mask; });
  std::uint64_t index = static_cast<std::uint64_t>(pawn_order_group_offsets[M::plan.group_composition][pair]) +
                        GroupNumber<M, GROUP_ENTRIES>(group_frame, ok, mk);
  if constexpr (M::plan.rest_size > 0) {
    // The rest frame is the group frame without the rank reversal.
    Bitboard placed = SquareSet(mk) | SquareSet(ok) | SquaresOf<M, GROUP_ENTRIES>(group_frame);
    Bitboard placed_pawns = 0;
    ForEachEntry<M, GROUP_ENTRIES>([&]<int I>() {
      constexpr IndexMen men = EntryAt(M::plan, GROUP_ENTRIES, I);
      if constexpr (men.type <= MAN_MOVER_PAWN) {
        for (int i = 0; i < men.count; ++i) placed_pawns |= SquareSet(group_frame.of(men)[men.slot + i]);
      }
    });
    if constexpr (M::plan.group_reversed) {
      placed = __builtin_bswap64(placed);
      placed_pawns = __builtin_bswap64(placed_pawns);
    }
    FramedLists rest_frame;
    FrameMen<M, REST_ENTRIES>(rest_frame, mover, other, [rest_mask](int s) { return s ^ rest_mask; });
    index = AddRest<M>(index, rest_frame, placed, placed_pawns);
  }
  return index;
}

// Ascending squares of a set that should hold exactly N; fills with 0 past its end.
template <int N>
inline void SquaresAscending(Bitboard set, int (&out)[N]) {
  for (int i = 0; i < N; ++i) {
    out[i] = set ? __builtin_ctzll(set) : 0;
    set &= set - 1;
  }
}

// Pawns of a set (the capturer or the captured pawn taken out) numbered over placed pawns.
template <int N>
inline std::uint64_t PawnSetDigit(Bitboard pawns, Bitboard& placed, Bitboard& placed_pawns) {
  int s[N] = {};
  SquaresAscending(pawns, s);
  int c[N] = {};
  for (int i = 0; i < N; ++i) c[i] = s[i] - 8 - __builtin_popcountll(placed_pawns & Below(s[i]));
  placed_pawns |= pawns;
  placed |= pawns;
  return CombinationNumber(c);
}

// Pawn squares of a list in a frame, with the first one on `square` left out.
template <int Count>
inline Bitboard PawnsWithout(const std::int32_t* list, int mask, int square) {
  Bitboard set = 0;
  bool left_out = false;
  for (int i = 0; i < Count; ++i) {
    const int s = (list[LIST_PAWNS + i] & 63) ^ mask;
    if (!left_out && s == square) {
      left_out = true;
      continue;
    }
    set |= SquareSet(s);
  }
  return set;
}

// En-passant block, for an en-passant square 0..63; anything that cannot be an en-passant
// position in this frame falls back to the normal index.
template <typename M>
[[gnu::noinline]] std::uint64_t EnPassantIndex(const std::int32_t* mover, const std::int32_t* other, int ep,
                                               int flip, std::uint64_t normal_index) {
  const int raw_mk = mover[LIST_KING] & 63;
  const int raw_ok = other[LIST_KING] & 63;
  const int mask = FILE_MIRROR_MASK[raw_mk] ^ COLOUR_FLIP_MASK[flip & 1];
  const int mk = raw_mk ^ mask;
  const int ok = raw_ok ^ mask;
  const int e = ep ^ mask;
  // No rank reversal here: the first-named side's pawns move toward rank 8 for either mover.
  constexpr bool up = M::plan.side == 0;
  if ((e >> 3) != (up ? 5 : 2)) return normal_index;
  Bitboard mover_pawns = 0;
  for (int i = 0; i < M::plan.ep_mover_pawns; ++i) mover_pawns |= SquareSet((mover[LIST_PAWNS + i] & 63) ^ mask);
  // The pawn on the file left of the captured one (capturing toward the h-file) comes first.
  const int left = up ? e - 9 : e + 7;
  const int right = up ? e - 7 : e + 9;
  int capturer = 0;
  int configuration = 0;
  if ((e & 7) != 0 && (mover_pawns >> left & 1)) {
    capturer = left;
    configuration = (left & 7) + 7;
  } else if ((e & 7) != 7 && (mover_pawns >> right & 1)) {
    capturer = right;
    configuration = (right & 7) - 1;
  } else {
    return normal_index;
  }
  const int captured = up ? e - 8 : e + 8;
  const int start = up ? e + 8 : e - 8;
  const Bitboard fixed = SquareSet(capturer) | SquareSet(captured) | SquareSet(e) | SquareSet(start);
  const int pair = std::min<int>(KING_PAIR_INDEX_PAWNS[mk][ok], PAWN_KING_PAIRS - 1);
  auto frame = [mask](int s) { return s ^ mask; };

  FramedLists framed;
  FrameMen<M, EP_GROUP_ENTRIES>(framed, mover, other, frame);
  FrameMen<M, EP_PIECE_ENTRIES>(framed, mover, other, frame);
  std::uint64_t index = static_cast<std::uint64_t>(pair);
  if constexpr (M::plan.ep_group_size > 0) {
    index = static_cast<std::uint64_t>(pawn_order_group_offsets[M::plan.ep_group_composition][pair]) +
            GroupNumber<M, EP_GROUP_ENTRIES>(framed, ok, mk);
  }
  Bitboard placed_pawns = fixed;
  Bitboard placed = fixed | SquareSet(mk) | SquareSet(ok) | SquaresOf<M, EP_GROUP_ENTRIES>(framed);
  std::uint64_t mover_digit = 0;
  std::uint64_t other_digit = 0;
  if constexpr (M::plan.ep_mover_pawns > 1) {
    const Bitboard rest = PawnsWithout<M::plan.ep_mover_pawns>(mover, mask, capturer);
    mover_digit = PawnSetDigit<M::plan.ep_mover_pawns - 1>(rest, placed, placed_pawns);
  }
  if constexpr (M::plan.ep_other_pawns > 1) {
    const Bitboard rest = PawnsWithout<M::plan.ep_other_pawns>(other, mask, captured);
    other_digit = PawnSetDigit<M::plan.ep_other_pawns - 1>(rest, placed, placed_pawns);
  }
  ForEachEntry<M, EP_PIECE_ENTRIES>([&]<int I>() {
    index = index * EntryAt(M::plan, EP_PIECE_ENTRIES, I).radix +
            RestDigit<M, EP_PIECE_ENTRIES, I>(framed, placed, placed_pawns);
  });
  index = ((index * M::plan.ep_other_pawn_radix + other_digit) * M::plan.ep_mover_pawn_radix + mover_digit) * 14 +
          static_cast<std::uint64_t>(configuration);
  return NormalBlockSize(M::plan) + index;
}

}  // namespace index_detail

// A member's plan, named by its table and side: the template argument of its function.
template <std::uint64_t NameCode, int Side>
struct IndexMemberPlan {
  static constexpr MemberPlan plan = MakeMemberPlan(std::string_view(DecodeTableName(NameCode).text, 7), Side);
};

// One member of the scheme: the index of the position in the side's table.
template <typename M>
std::uint64_t ComputeTablebaseIndex(const std::int32_t* first, const std::int32_t* second, int enpassant, int flip) {
  const std::int32_t* mover = M::plan.side == 0 ? first : second;
  const std::int32_t* other = M::plan.side == 0 ? second : first;
  if constexpr (M::plan.pawnless) {
    return index_detail::PawnlessIndex<M>(mover, other);
  } else {
    const std::uint64_t index = index_detail::PawnNormalIndex<M>(mover, other, flip);
    if constexpr (M::plan.has_enpassant) {
      if (static_cast<unsigned>(enpassant) < 64) [[unlikely]]
        return index_detail::EnPassantIndex<M>(mover, other, enpassant, flip, index);
    }
    return index;
  }
}

// Side 1 of a symmetric pawn table: the colour-exchanged position read by side 0's member.
template <std::uint64_t NameCode>
std::uint64_t SymmetricPawnsWrapper(const std::int32_t* first, const std::int32_t* second, int enpassant, int flip) {
  return ComputeTablebaseIndex<IndexMemberPlan<NameCode, 0>>(second, first, enpassant, (flip & 1) ^ 1);
}

// The function that fills the descriptor slot of a table side.
template <std::uint64_t NameCode, int Side>
constexpr TablebaseIndexFunction IndexMember() {
  if constexpr (IndexMemberPlan<NameCode, Side>::plan.family == FAMILY_SYMMETRIC_PAWNS_WRAPPER) {
    return &SymmetricPawnsWrapper<NameCode>;
  } else {
    return &ComputeTablebaseIndex<IndexMemberPlan<NameCode, Side>>;
  }
}

}  // namespace tolvex
