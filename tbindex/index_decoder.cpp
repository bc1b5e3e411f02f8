// Decoding an index back into the placement it numbers, and the legality test of placements.
#include "tbindex/index_decoder.h"

#include <algorithm>
#include <cstdlib>

#include "common/types.h"

namespace tolvex {

namespace {

// Turns a table index back into the squares it numbers, and uses that to find how many entries a
// table side needs. DecodeTablebaseIndex splits the index range into a normal block followed by an
// en passant block, peels off mixed-radix digits, and places the kings, then the group men that
// depend on them, then the rest. Decoding may yield overlapping men, so its result counts as a
// position only after IsLegalIndexedPosition accepts it. FindTablebaseEntries runs both over the
// range from the top and keeps the first index that the index function maps back to itself.
struct KingPairSquares {
  std::int8_t first[PAWN_KING_PAIRS];
  std::int8_t second[PAWN_KING_PAIRS];
};

// King squares of every pair number, for both orders.
const KingPairSquares& KingsOfPairs(bool pawnless) {
  // Built once, on the first call, by inverting the two king pair tables. Element 0 is the order
  // with pawns and element 1 the pawnless one, matching the selection at the return.
  static const auto tables = [] {
    std::array<KingPairSquares, 2> t{};
    for (int a = 0; a < 64; ++a) {
      for (int b = 0; b < 64; ++b) {
        const int pawns = KING_PAIR_INDEX_PAWNS[a][b];
        const int none = KING_PAIR_INDEX_PAWNLESS[a][b];
        if (pawns != NO_KING_PAIR) {
          t[0].first[pawns] = static_cast<std::int8_t>(a);
          t[0].second[pawns] = static_cast<std::int8_t>(b);
        }
        if (none != NO_KING_PAIR) {
          t[1].first[none] = static_cast<std::int8_t>(a);
          t[1].second[none] = static_cast<std::int8_t>(b);
        }
      }
    }
    return t;
  }();
  return tables[pawnless ? 1 : 0];
}

// Inverse of the combination number: the n ascending numbers whose number is `digit`.
void UnrankCombination(std::uint64_t digit, int n, int* c) {
  // Takes the largest number first. For digit 5 and n = 2, C(3,2) = 3 fits and C(4,2) = 6 does
  // not, so c[1] = 3; the remaining 2 gives c[0] = 2. The result is {2, 3}, as C(2,1) + C(3,2) =
  // 5.
  for (int k = n; k >= 1; --k) {
    // C(k - 1, k) is 0, so this is the smallest value possible, and digit 0 with n = 2 yields {0,
    // 1}.
    int v = k - 1;
    while (Binomial(static_cast<std::uint64_t>(v + 1), k) <= digit) ++v;
    c[k - 1] = v;
    digit -= Binomial(static_cast<std::uint64_t>(v), k);
  }
}

// The c-th square (from 0) among `first`..`last` that is not in `taken`; -1 when none.
int NthFreeSquare(int c, int first, int last, Bitboard taken) {
  for (int s = first; s <= last; ++s) {
    if (taken & SquareSet(s)) continue;
    if (c-- == 0) return s;
  }
  return -1;
}

// The c-th square allowed to the type against d, the mover's king k left out.
int NthAllowedSquare(int c, int type, int d, int k) {
  for (int s = 0; s < 64; ++s) {
    // 255 marks a square the type may not use against the king on d. Skipping k as well matches
    // the radix in PlaceGroup, which is reduced by one when k is an allowed square.
    if (allowed_square_index[type][d][s] == 255 || s == k) continue;
    if (c-- == 0) return s;
  }
  return -1;
}

std::int32_t* ListOf(IndexedPosition* p, const IndexMen& men, int side) {
  // Lists follow the table's name, not the turn: the mover's men are in `first` for side 0 and in
  // `second` for side 1.
  const bool first = men.of_mover ? side == 0 : side == 1;
  return first ? p->first : p->second;
}

// Finds the king pair of a group value; returns the pair and leaves the group number.
int PairOfGroupValue(bool pawnless, int composition, std::uint64_t* value) {
  const int pairs = pawnless ? PAWNLESS_KING_PAIRS : PAWN_KING_PAIRS;
  // Without a group composition the value is the king pair itself, and no group number remains.
  // The caller checks its range.
  if (composition < 0) {
    const int pair = static_cast<int>(*value);
    *value = 0;
    return pair;
  }
  const std::int32_t* offsets =
      pawnless ? pawnless_order_group_offsets[composition] : pawn_order_group_offsets[composition];
  // Finds the first offset above the value; the pair is the one before it. With offsets 0, 10, 25
  // and value 12 that is pair 1, leaving group number 2. Among equal offsets the last is chosen,
  // which skips pairs with no group numbers.
  const std::int32_t* after = std::upper_bound(offsets, offsets + pairs, static_cast<std::int64_t>(*value),
                                                   [](std::int64_t v, std::int32_t o) { return v < o; });
  const int pair = static_cast<int>(after - offsets) - 1;
  *value -= static_cast<std::uint64_t>(offsets[pair]);
  return pair;
}

// Unranks a group number into squares (in the group frame) by runtime radices.
bool PlaceGroup(const IndexMen* group, int size, std::uint64_t number, int d, int k, int side, int frame_mask,
                IndexedPosition* p, Bitboard* placed, Bitboard* placed_pawns) {
  std::uint64_t radix[3];
  for (int i = 0; i < size; ++i) {
    // The mover's king takes one square away from the type if it stands on an allowed one, so the
    // number of choices depends on the king pair and has to be computed here.
    const int king_allowed = allowed_square_index[group[i].type][d][k] != 255 ? 1 : 0;
    radix[i] = Binomial(static_cast<std::uint64_t>(allowed_square_count[group[i].type][d] - king_allowed), group[i].count);
  }
  std::uint64_t digit[3];
  // The last type is the least significant digit. With radices 10 and 6, number 27 splits into
  // digits 4 and 3. A zero radix means the men do not fit on the allowed squares.
  for (int i = size - 1; i >= 0; --i) {
    if (radix[i] == 0) return false;
    digit[i] = number % radix[i];
    number /= radix[i];
  }
  // A remainder means the value lies beyond the last group number of this king pair, so the index
  // encodes no placement.
  if (number != 0) return false;
  for (int i = 0; i < size; ++i) {
    int c[3];
    UnrankCombination(digit[i], group[i].count, c);
    std::int32_t* list = ListOf(p, group[i], side);
    for (int j = 0; j < group[i].count; ++j) {
      // Squares are looked up without regard to men of the other group types, so two types can
      // land on one square; Occupancy rejects that later.
      const int s = NthAllowedSquare(c[j], group[i].type, d, k);
      if (s < 0) return false;
      list[group[i].slot + j] = s ^ frame_mask;
      *placed |= SquareSet(s ^ frame_mask);
      // Both pawn types sort before the pieces, so one comparison covers them. PlaceRestMen needs
      // pawns in a set of their own.
      if (group[i].type <= MAN_MOVER_PAWN) *placed_pawns |= SquareSet(s ^ frame_mask);
    }
  }
  return true;
}

// Places one rest type from its digit among the squares left free; squares in the rest frame.
bool PlaceRestMen(const IndexMen& men, std::uint64_t digit, int side, IndexedPosition* p, Bitboard* placed,
                  Bitboard* placed_pawns) {
  int c[3];
  UnrankCombination(digit, men.count, c);
  const bool pawn = men.type <= MAN_MOVER_PAWN;
  std::int32_t* list = ListOf(p, men, side);
  Bitboard joined = 0;
  for (int j = 0; j < men.count; ++j) {
    // Pawns are numbered over ranks 2 to 7 with just the earlier pawns left out, so one can fall
    // on a king or piece, which Occupancy rejects. Pieces skip every man placed so far.
    const int s = pawn ? NthFreeSquare(c[j], 8, 55, *placed_pawns) : NthFreeSquare(c[j], 0, 63, *placed);
    if (s < 0) return false;
    list[men.slot + j] = s;
    joined |= SquareSet(s);
  }
  // Added after the loop, because all numbers of the combination refer to the same set of free
  // squares. Adding each man at once would shift the squares of the next.
  if (pawn) *placed_pawns |= joined;
  *placed |= joined;
  return true;
}

bool DecodeNormal(const MemberPlan& plan, std::uint64_t index, IndexedPosition* p) {
  std::uint64_t digit[3] = {};
  // Digits come off in the reverse of rest_digit_order but are stored under their own entry, since
  // placement below follows entry order. With order {1, 0}, radices 48 for entry 0 and 62 for
  // entry 1, and index 100, entry 0 gets 4 and entry 1 gets 2.
  for (int i = plan.rest_size - 1; i >= 0; --i) {
    const int entry = plan.rest_digit_order[i];
    digit[entry] = index % plan.rest[entry].radix;
    index /= plan.rest[entry].radix;
  }
  const bool pawnless = plan.pawnless != 0;
  std::uint64_t number = index;
  const int pair = PairOfGroupValue(pawnless, plan.group_composition, &number);
  const int pairs = pawnless ? PAWNLESS_KING_PAIRS : PAWN_KING_PAIRS;
  if (pair < 0 || pair >= pairs) return false;
  const KingPairSquares& kings = KingsOfPairs(pawnless);
  const int mk = kings.first[pair];
  const int ok = kings.second[pair];
  // Group frame to real squares: the rank reversal of a side-1 pawn group, nothing else.
  const int to_real = plan.group_reversed ? 56 : 0;
  std::int32_t* mover = plan.side == 0 ? p->first : p->second;
  std::int32_t* other = plan.side == 0 ? p->second : p->first;
  // The kings are stored in real squares, while mk and ok stay in the group frame for PlaceGroup,
  // which looks up allowed squares in that frame and applies to_real when it stores a man.
  mover[LIST_KING] = mk ^ to_real;
  other[LIST_KING] = ok ^ to_real;
  Bitboard placed = SquareSet(mk ^ to_real) | SquareSet(ok ^ to_real);
  Bitboard placed_pawns = 0;
  if (!PlaceGroup(plan.group, plan.group_size, number, ok, mk, plan.side, to_real, p, &placed, &placed_pawns))
    return false;
  // The order is binding: each entry's digit counts the squares left free by the entries before
  // it.
  for (int i = 0; i < plan.rest_size; ++i) {
    if (!PlaceRestMen(plan.rest[i], digit[i], plan.side, p, &placed, &placed_pawns)) return false;
  }
  p->enpassant = NO_ENPASSANT_SQUARE;
  return true;
}

bool DecodeEnPassant(const MemberPlan& plan, std::uint64_t index, IndexedPosition* p) {
  // The least significant digit selects one of 14 captures: 0 to 6 toward the a-file from files b
  // to h, 7 to 13 toward the h-file from files a to g. Above it follow the mover's other pawns,
  // the opponent's other pawns, the pieces and the group value.
  const int configuration = static_cast<int>(index % 14);
  index /= 14;
  const std::uint64_t mover_digit = index % plan.ep_mover_pawn_radix;
  index /= plan.ep_mover_pawn_radix;
  const std::uint64_t other_digit = index % plan.ep_other_pawn_radix;
  index /= plan.ep_other_pawn_radix;
  std::uint64_t piece_digit[3] = {};
  for (int i = plan.ep_piece_size - 1; i >= 0; --i) {
    piece_digit[i] = index % plan.ep_pieces[i].radix;
    index /= plan.ep_pieces[i].radix;
  }
  std::uint64_t number = index;
  const int pair = PairOfGroupValue(false, plan.ep_group_composition, &number);
  if (pair < 0 || pair >= PAWN_KING_PAIRS) return false;
  const KingPairSquares& kings = KingsOfPairs(false);
  const int mk = kings.first[pair];
  const int ok = kings.second[pair];
  std::int32_t* mover = plan.side == 0 ? p->first : p->second;
  std::int32_t* other = plan.side == 0 ? p->second : p->first;
  mover[LIST_KING] = mk;
  other[LIST_KING] = ok;
  const bool up = plan.side == 0;
  const bool toward_h = configuration >= 7;
  // For side 0, configuration 9 puts the capturer on file 2, square 34 (c5); e is 43 (d6), the
  // captured pawn 35 (d5) and its start 51 (d7). For side 1, configuration 3 gives capturer 28
  // (e4), e 19 (d3), captured 27 (d4) and start 11 (d2). The file ranges keep the step to e from
  // wrapping round the board edge.
  const int capturer_file = toward_h ? configuration - 7 : configuration + 1;
  const int capturer = capturer_file + 8 * (up ? 4 : 3);
  const int e = up ? capturer + (toward_h ? 9 : 7) : capturer - (toward_h ? 7 : 9);
  const int captured = up ? e - 8 : e + 8;
  const int start = up ? e + 8 : e - 8;
  // The two empty squares are reserved along with the two pawns, because e and start must have
  // been free for the double step. Being in both sets, they are skipped by the remaining pawns and
  // pieces alike.
  const Bitboard fixed = SquareSet(capturer) | SquareSet(captured) | SquareSet(e) | SquareSet(start);
  Bitboard placed = fixed | SquareSet(mk) | SquareSet(ok);
  Bitboard placed_pawns = fixed;
  if (!PlaceGroup(plan.ep_group, plan.ep_group_size, number, ok, mk, plan.side, 0, p, &placed, &placed_pawns))
    return false;
  mover[LIST_PAWNS] = capturer;
  other[LIST_PAWNS] = captured;
  // The first pawn slot of each side holds the pawn of the capture, so the others start one slot
  // later and number one fewer. A count of zero skips the placement.
  const IndexMen mover_pawns{MAN_MOVER_PAWN, plan.ep_mover_pawns - 1, LIST_PAWNS + 1, 1, 1};
  const IndexMen other_pawns{MAN_OTHER_PAWN, plan.ep_other_pawns - 1, LIST_PAWNS + 1, 0, 1};
  // The mover's pawns go first, then the opponent's, then the pieces, since each digit counts
  // squares left over by the previous step.
  if (mover_pawns.count > 0 && !PlaceRestMen(mover_pawns, mover_digit, plan.side, p, &placed, &placed_pawns))
    return false;
  if (other_pawns.count > 0 && !PlaceRestMen(other_pawns, other_digit, plan.side, p, &placed, &placed_pawns))
    return false;
  for (int i = 0; i < plan.ep_piece_size; ++i) {
    if (!PlaceRestMen(plan.ep_pieces[i], piece_digit[i], plan.side, p, &placed, &placed_pawns)) return false;
  }
  p->enpassant = e;
  return true;
}

// Attack test on square `target` by the men of `list` (White when `white`), with `occupied`
// blocking the sliders.
bool ListAttacks(const std::int32_t* list, const MemberPlan& plan, bool first_side, bool white, int target,
                 Bitboard occupied) {
  const int tf = target & 7;
  const int tr = target >> 3;
  auto slides = [&](int s, bool diagonal, bool straight) {
    const int df = tf - (s & 7);
    const int dr = tr - (s >> 3);
    const bool on_diagonal = df != 0 && (df == dr || df == -dr);
    const bool on_line = (df == 0) != (dr == 0);
    // A man on the target square itself is on neither a line nor a diagonal, so it returns here;
    // the loop below would otherwise run with step 0.
    if (!((diagonal && on_diagonal) || (straight && on_line))) return false;
    const int step = (dr > 0 ? 8 : dr < 0 ? -8 : 0) + (df > 0 ? 1 : df < 0 ? -1 : 0);
    // Checks just the squares in between. From 9 (b2) to 36 (e5) the step is 9, and 18 and 27 must
    // be empty; whatever stands on the target does not block.
    for (int q = s + step; q != target; q += step) {
      if (occupied & SquareSet(q)) return false;
    }
    return true;
  };
  const std::string_view name(plan.name);
  // The second 'k' separates the sides: "kqpkr" gives "qp" for the first and "r" for the second.
  const std::size_t second_king = name.find('k', 1);
  const std::string_view letters = first_side ? name.substr(1, second_king - 1) : name.substr(second_king + 1);
  int used[MAN_TYPES] = {};
  for (char c : letters) {
    const int type = c == 'n' ? MAN_KNIGHT : c == 'b' ? MAN_BISHOP : c == 'r' ? MAN_ROOK : c == 'q' ? MAN_QUEEN : MAN_MOVER_PAWN;
    // The n-th letter of a type reads the n-th slot of that type, so the lists must be filled
    // without gaps, as the decoding above does.
    const int s = list[index_detail::ListSlotOfType(type) + used[type]++];
    const int df = std::abs(tf - (s & 7));
    const int dr = (target >> 3) - (s >> 3);
    switch (type) {
      case MAN_MOVER_PAWN:
        // dr is the target's rank minus the pawn's, so a white pawn attacks one rank up and a
        // black one a rank down.
        if (df == 1 && dr == (white ? 1 : -1)) return true;
        break;
      case MAN_KNIGHT:
        if ((df == 1 && std::abs(dr) == 2) || (df == 2 && std::abs(dr) == 1)) return true;
        break;
      case MAN_BISHOP:
        if (slides(s, true, false)) return true;
        break;
      case MAN_ROOK:
        if (slides(s, false, true)) return true;
        break;
      default:
        if (slides(s, true, true)) return true;
        break;
    }
  }
  const int k = list[LIST_KING];
  return std::abs((k & 7) - tf) <= 1 && std::abs((k >> 3) - tr) <= 1;
}

// All men's squares, or false when two share one or a pawn stands on rank 1 or 8.
bool Occupancy(const IndexedPosition& p, const MemberPlan& plan, Bitboard* occupied) {
  const std::string_view name(plan.name);
  Bitboard set = 0;
  for (int side = 0; side < 2; ++side) {
    const std::int32_t* list = side == 0 ? p.first : p.second;
    const std::size_t second_king = name.find('k', 1);
    const std::string_view letters = side == 0 ? name.substr(1, second_king - 1) : name.substr(second_king + 1);
    int used[MAN_TYPES] = {};
    for (char c : letters) {
      const int type = c == 'n' ? MAN_KNIGHT : c == 'b' ? MAN_BISHOP : c == 'r' ? MAN_ROOK : c == 'q' ? MAN_QUEEN : MAN_MOVER_PAWN;
      const int s = list[index_detail::ListSlotOfType(type) + used[type]++];
      // The range test stands first so that SquareSet is not applied to a value off the board.
      if (s < 0 || s > 63 || (set & SquareSet(s))) return false;
      if (type == MAN_MOVER_PAWN && (s < 8 || s > 55)) return false;
      set |= SquareSet(s);
    }
    const int k = list[LIST_KING];
    if (k < 0 || k > 63 || (set & SquareSet(k))) return false;
    set |= SquareSet(k);
  }
  *occupied = set;
  return true;
}

}  // namespace

// Clears the result first, but on a false return it may hold a partial placement and must not be
// used.
bool DecodeTablebaseIndex(const MemberPlan& plan, std::uint64_t index, IndexedPosition* position) {
  *position = IndexedPosition{};
  position->side = plan.side;
  if (plan.family == FAMILY_SYMMETRIC_PAWNS_WRAPPER) {
    // The colour-exchanged image of side 0's placement.
    IndexedPosition image;
    if (!DecodeTablebaseIndex(MakeMemberPlan(std::string_view(plan.name, sizeof plan.name), 0), index, &image)) return false;
    // Exchanges the sides and reverses the ranks: a first-side king on 4 (e1) in the image becomes
    // a second-side king on 60 (e8).
    for (int i = 0; i < LIST_SLOTS; ++i) {
      position->first[i] = image.second[i] ^ 56;
      position->second[i] = image.first[i] ^ 56;
    }
    // The no-square mark must pass through unchanged; 127 ^ 56 is 71, which later tests would take
    // for a real square.
    position->enpassant = image.enpassant == NO_ENPASSANT_SQUARE ? NO_ENPASSANT_SQUARE : image.enpassant ^ 56;
    position->side = 1;
    return true;
  }
  const std::uint64_t normal = NormalBlockSize(plan);
  if (index < normal) return DecodeNormal(plan, index, position);
  // The en passant block starts right after the normal one, so an index past both encodes nothing.
  if (index - normal >= EnPassantBlockSize(plan)) return false;
  return DecodeEnPassant(plan, index - normal, position);
}

bool IsLegalIndexedPosition(const MemberPlan& plan, const IndexedPosition& p, int ep_reading) {
  Bitboard occupied = 0;
  if (!Occupancy(p, plan, &occupied)) return false;
  const int fk = p.first[LIST_KING];
  const int sk = p.second[LIST_KING];
  if (std::abs((fk & 7) - (sk & 7)) <= 1 && std::abs((fk >> 3) - (sk >> 3)) <= 1) return false;
  // The first-named side is White.
  const bool mover_first = p.side == 0;
  const std::int32_t* mover = mover_first ? p.first : p.second;
  const std::int32_t* other = mover_first ? p.second : p.first;
  // The side not to move may not be in check, as its king could be taken. The mover's own king may
  // be attacked.
  if (ListAttacks(mover, plan, mover_first, mover_first, other[LIST_KING], occupied)) return false;
  if (p.enpassant == NO_ENPASSANT_SQUARE) return true;
  const int e = p.enpassant;
  // The square behind a double step is on rank 6 (index 5) when the first side captures and on
  // rank 3 (index 2) when the second does.
  if (e < 0 || e > 63 || (e >> 3) != (mover_first ? 5 : 2)) return false;
  const int captured = mover_first ? e - 8 : e + 8;
  const int start = mover_first ? e + 8 : e - 8;
  if (occupied & (SquareSet(e) | SquareSet(start))) return false;
  const std::string_view name(plan.name);
  const std::size_t second_king = name.find('k', 1);
  const std::string_view other_letters = mover_first ? name.substr(second_king + 1) : name.substr(1, second_king - 1);
  const std::string_view mover_letters = mover_first ? name.substr(1, second_king - 1) : name.substr(second_king + 1);
  const int other_pawns = static_cast<int>(std::count(other_letters.begin(), other_letters.end(), 'p'));
  const int mover_pawns = static_cast<int>(std::count(mover_letters.begin(), mover_letters.end(), 'p'));
  // Finds which pawn slot made the double step. The slot is needed again below to move that pawn
  // back.
  int advanced = -1;
  for (int i = 0; i < other_pawns; ++i) advanced = other[LIST_PAWNS + i] == captured ? i : advanced;
  if (advanced < 0) return false;
  bool capturer = false;
  for (int i = 0; i < mover_pawns; ++i) {
    const int s = mover[LIST_PAWNS + i];
    const bool beside = (s >> 3) == (captured >> 3) && std::abs((s & 7) - (captured & 7)) == 1;
    capturer = capturer || beside;
  }
  if (!capturer) return false;
  // The strict reading also takes the double step back and rejects the position if the mover's
  // king was attacked before it. Occupancy is rebuilt for this: a line opened by the pawn leaving
  // its start square was still blocked then, so such a discovered check is accepted.
  if (ep_reading == EP_READING_STRICT) {
    // Before the double step the side now to move was the side not to move.
    std::int32_t before[LIST_SLOTS];
    std::copy(other, other + LIST_SLOTS, before);
    before[LIST_PAWNS + advanced] = start;
    const Bitboard occupied_before = (occupied & ~SquareSet(captured)) | SquareSet(start);
    if (ListAttacks(before, plan, !mover_first, !mover_first, mover[LIST_KING], occupied_before)) return false;
  }
  return true;
}

std::uint64_t FindTablebaseEntries(const MemberPlan& plan, TablebaseIndexFunction member, int ep_reading,
                                   std::uint64_t* steps) {
  *steps = 0;
  IndexedPosition position;
  // The test precedes the decrement, so the body sees range - 1 down to 0 and an empty range is
  // skipped without the unsigned counter wrapping into the loop.
  for (std::uint64_t index = IndexRange(plan); index-- > 0;) {
    ++*steps;
    if (!DecodeTablebaseIndex(plan, index, &position)) continue;
    if (!IsLegalIndexedPosition(plan, position, ep_reading)) continue;
    // Several indexes can decode to equivalent placements, and the index function settles on one,
    // so an index counts only if it comes back unchanged. If 9 and 8 of a range of 10 fail and 7
    // passes, the result is 8 entries after 3 steps. With no match the result is 0.
    if (member(position.first, position.second, position.enpassant, 0) == index) return index + 1;
  }
  return 0;
}

}  // namespace tolvex
