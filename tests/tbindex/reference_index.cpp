// Generic reference of the index scheme, and random legal positions of a table.
#include "reference_index.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

#include "tbindex/index_constants.h"

namespace tolvex::testing {
namespace {

// Men types: 0 p (other side's pawn), 1 P (mover's pawn), 2 N, 3 B, 4 R, 5 Q.
constexpr int kSlot[6] = {0, 0, 3, 6, 9, 12};

// Letters other than n, b, r and q count as pawns. The result is 1 for either side; ArmyMen puts
// in 0 later where the pawns are not the mover's.
int TypeOfLetter(char c) {
  switch (c) {
    case 'n': return 2;
    case 'b': return 3;
    case 'r': return 4;
    case 'q': return 5;
    default: return 1;
  }
}

// men leaves out the king, so a bare king has men == 0. Slot 0 of count stays 0.
struct Army {
  int count[6] = {};  // pawns under 1
  int men = 0;
};

Army ParseArmy(std::string_view letters) {
  Army army;
  for (char c : letters) {
    ++army.count[TypeOfLetter(c)];
    ++army.men;
  }
  return army;
}

// The second k divides the name, and both kings are dropped: "krpkr" gives the armies "rp" and
// "r".
std::pair<Army, Army> ParseTable(std::string_view table) {
  const std::size_t k = table.find('k', 1);
  return {ParseArmy(table.substr(1, k - 1)), ParseArmy(table.substr(k + 1))};
}

// Binomial coefficient, 0 when fewer than k things are there to choose from. Multiplying before
// dividing keeps each step exact, because r is itself a binomial after each round: Choose(5, 2)
// goes 5, then 5 * 4 / 2 = 10.
std::uint64_t Choose(std::int64_t n, int k) {
  if (k < 0 || n < k) return 0;
  std::uint64_t r = 1;
  for (int i = 0; i < k; ++i) r = r * static_cast<std::uint64_t>(n - i) / static_cast<std::uint64_t>(i + 1);
  return r;
}

// Tells whether a man on s may stand against the king of the side not to move on d. Knights and
// pawns are barred where they attack d, and sliding men only next to it, because from further off
// another man may stand between. Type 0 can't give a check that matters here, so it loses only the
// king's square and the outer ranks.
bool Allowed(int type, int d, int s) {
  if (s == d) return false;
  if (type <= 1 && (s < 8 || s > 55)) return false;
  const int df = std::abs((s & 7) - (d & 7));
  // Positive when the king is above the man, which is the way a type 1 pawn captures. Black's
  // pawns must therefore be rank-reversed before they get here.
  const int dr = (d >> 3) - (s >> 3);
  switch (type) {
    case 1: return !(df == 1 && dr == 1);
    case 2: return !((df == 1 && std::abs(dr) == 2) || (df == 2 && std::abs(dr) == 1));
    case 3: return !(df == 1 && std::abs(dr) == 1);
    case 4: return df + std::abs(dr) != 1;
    case 5: return !(df <= 1 && std::abs(dr) <= 1);
    default: return true;
  }
}

// Number of s among the squares allowed to the type against d, with the king k taken out.
int GroupNumberOf(int type, int d, int k, int s) {
  // For a square that is itself allowed the result runs from 0 to Available - 1, so it can serve
  // as a digit below that radix.
  int n = 0;
  for (int q = 0; q < s; ++q) n += Allowed(type, d, q) && q != k ? 1 : 0;
  return n;
}

int Available(int type, int d, int k) {
  int n = 0;
  for (int q = 0; q < 64; ++q) n += Allowed(type, d, q) && q != k ? 1 : 0;
  return n;
}

using Composition = std::vector<std::pair<int, int>>;  // (type, count)

// The types are counted independently, so placements with two types on one square are included.
// The scheme leaves those numbers unused and gains a plain product.
std::uint64_t PairPlacements(const Composition& group, int mk, int ok) {
  std::uint64_t product = 1;
  for (const auto& [type, count] : group) product *= Choose(Available(type, ok, mk), count);
  return product;
}

// Placements of all king pairs numbered below each pair, summed afresh per composition.
const std::vector<std::uint64_t>& OffsetsOf(bool pawnless, Composition group) {
  // Summing over the king pairs is slow, so each composition is worked out once. The group is
  // sorted first so that the order of its types does not matter, and the returned reference stays
  // valid because a std::map does not move its entries when others are added.
  static std::map<std::pair<bool, Composition>, std::vector<std::uint64_t>> cache;
  std::sort(group.begin(), group.end());
  auto found = cache.find({pawnless, group});
  if (found != cache.end()) return found->second;
  const auto& pairs = pawnless ? KING_PAIR_INDEX_PAWNLESS : KING_PAIR_INDEX_PAWNS;
  const int count = pawnless ? 462 : 1806;
  std::vector<std::uint64_t> per_pair(count + 1, 0);
  for (int mk = 0; mk < 64; ++mk) {
    for (int ok = 0; ok < 64; ++ok) {
      if (pairs[mk][ok] != NO_KING_PAIR) per_pair[pairs[mk][ok]] = PairPlacements(group, mk, ok);
    }
  }
  // offsets[i] is the sum over the pairs below i, so offsets[0] is 0 and the extra last entry is
  // the total that GroupTotal reads.
  std::vector<std::uint64_t> offsets(count + 1, 0);
  for (int i = 0; i < count; ++i) offsets[i + 1] = offsets[i] + per_pair[i];
  return cache[{pawnless, group}] = offsets;
}

// For pawns type is 1 if they are the mover's and 0 if they are the other side's, whatever their
// colour.
struct MenOfType {
  int type;
  std::vector<int> squares;  // in the frame in use
};

// Numbers a set of k different values below n from 0 to Choose(n, k) - 1. Sorting makes the order
// of like men irrelevant: {5, 2} and {2, 5} both give Choose(2, 1) + Choose(5, 2) = 2 + 10 = 12.
std::uint64_t CombinationOf(std::vector<int> numbers) {
  std::sort(numbers.begin(), numbers.end());
  std::uint64_t digit = 0;
  for (std::size_t i = 0; i < numbers.size(); ++i) digit += Choose(numbers[i], static_cast<int>(i) + 1);
  return digit;
}

// Group value: offset of the pair plus the mixed-radix number of the type digits.
std::uint64_t GroupValue(bool pawnless, std::vector<MenOfType> group, int pair, int mk, int ok) {
  // Without men there is one placement for each king pair, so the pair number is the value.
  if (group.empty()) return static_cast<std::uint64_t>(pair);
  // The type with the most men gets the highest digit, and among equal counts the higher type
  // does: N, N and Q give NN first, B and Q give Q first.
  std::stable_sort(group.begin(), group.end(), [](const MenOfType& a, const MenOfType& b) {
    return a.squares.size() != b.squares.size() ? a.squares.size() > b.squares.size() : a.type > b.type;
  });
  Composition composition;
  std::uint64_t number = 0;
  for (const MenOfType& men : group) {
    std::vector<int> c;
    for (int s : men.squares) c.push_back(GroupNumberOf(men.type, ok, mk, s));
    const int n = static_cast<int>(men.squares.size());
    // Shifts what is there by the radix of this type and adds its digit, so the first type in the
    // sorted order weighs most.
    number = number * Choose(Available(men.type, ok, mk), n) + CombinationOf(c);
    composition.push_back({men.type, n});
  }
  return OffsetsOf(pawnless, composition)[pair] + number;
}

std::uint64_t GroupTotal(bool pawnless, const std::vector<MenOfType>& group) {
  if (group.empty()) return pawnless ? 462 : 1806;
  Composition composition;
  for (const MenOfType& men : group) composition.push_back({men.type, static_cast<int>(men.squares.size())});
  return OffsetsOf(pawnless, composition).back();
}

// One type of the rest: digit is below radix, and type decides where Assemble puts it.
struct RestDigit {
  int type;
  std::uint64_t digit;
  std::uint64_t radix;
};

// Places rest types in order; pieces step over all placed squares, pawns over placed pawns.
std::vector<RestDigit> PlaceRest(const std::vector<MenOfType>& rest, std::vector<int> placed,
                                 std::vector<int> placed_pawns) {
  std::vector<RestDigit> digits;
  for (const MenOfType& men : rest) {
    const bool pawn = men.type <= 1;
    std::vector<int> c;
    for (int s : men.squares) {
      const auto& over = pawn ? placed_pawns : placed;
      // Counts the squares already taken below s. The rest types do not know which squares the
      // king attacks, so only occupied squares are closed up.
      const int below = static_cast<int>(std::count_if(over.begin(), over.end(), [s](int q) { return q < s; }));
      // Pawns count from a2 (8) and pass over placed pawns only, even when a king or piece stands
      // lower. With a pawn already on b2, one on c3 gets 18 - 8 - 1 = 9.
      c.push_back(pawn ? s - 8 - below : s - below);
    }
    const int n = static_cast<int>(men.squares.size());
    const std::uint64_t radix = pawn ? Choose(48 - static_cast<int>(placed_pawns.size()), n)
                                     : Choose(64 - static_cast<int>(placed.size()), n);
    digits.push_back({men.type, CombinationOf(c), radix});
    // Added only after the whole type is numbered, so that like men do not shift each other and
    // their order stays without effect.
    for (int s : men.squares) {
      placed.push_back(s);
      if (pawn) placed_pawns.push_back(s);
    }
  }
  return digits;
}

// Collects the men by type in the order Q, R, B, N, pawns, which the stable sorts of the callers
// rely on for ties. Only as many slots are read as the table name has men, so the 99 in unused
// slots never gets in.
std::vector<MenOfType> ArmyMen(const Army& army, const std::int32_t* list, int pawn_type, bool pawns, bool pieces,
                               int mask) {
  std::vector<MenOfType> out;
  for (int type = 5; type >= 1; --type) {
    const bool pawn = type == 1;
    if (army.count[type] == 0 || (pawn && !pawns) || (!pawn && !pieces)) continue;
    MenOfType men{pawn ? pawn_type : type, {}};
    for (int i = 0; i < army.count[type]; ++i) men.squares.push_back(list[kSlot[type] + i] ^ mask);
    out.push_back(men);
  }
  return out;
}

// pawns may be null when the caller keeps no separate list of pawns.
void AddSquares(const std::vector<MenOfType>& men, std::vector<int>* squares, std::vector<int>* pawns, int mask) {
  for (const MenOfType& m : men) {
    for (int s : m.squares) {
      squares->push_back(s ^ mask);
      if (pawns && m.type <= 1) pawns->push_back(s ^ mask);
    }
  }
}

// order lists the digits from the heaviest to the lightest. It is apart from the order of placing,
// since a type may be placed first and still weigh least.
std::uint64_t Assemble(std::uint64_t index, const std::vector<RestDigit>& digits, const std::vector<int>& order) {
  for (int i : order) index = index * digits[i].radix + digits[i].digit;
  return index;
}

bool IsSymmetricPawnTable(std::string_view t) {
  return t == "kppkpp" || t == "knpknp" || t == "kbpkbp" || t == "krpkrp" || t == "kqpkqp";
}

}  // namespace

// Computes an index in steps: bring the board to normal form, number the king pair with one group
// of men, then append digits for the rest. The group is the mover's men or, if the mover has a
// bare king, the other side's pawns. Positions with an en-passant capture are numbered in a block
// of their own behind the normal one.
std::uint64_t ReferenceIndex(std::string_view table, int side, const std::int32_t* first, const std::int32_t* second,
                             int enpassant, int flip) {
  // With equal armies, side 1 is side 0 with the lists exchanged and the board turned over. The
  // en-passant square goes through unchanged, since the other flip turns it together with the men.
  if (side == 1 && IsSymmetricPawnTable(table)) return ReferenceIndex(table, 0, second, first, enpassant, 1 - flip);
  const auto [a, b] = ParseTable(table);
  const Army& mover_army = side == 0 ? a : b;
  const Army& other_army = side == 0 ? b : a;
  const std::int32_t* mover = side == 0 ? first : second;
  const std::int32_t* other = side == 0 ? second : first;
  const bool pawns = a.count[1] + b.count[1] > 0;
  const bool two_vs_two = a.men == 2 && b.men == 2;

  if (!pawns) {
    int mask = QUADRANT_MIRROR_MASK[mover[15]];
    int mk = mover[15] ^ mask;
    int ok = other[15] ^ mask;
    // No reflection if the mover's king is in the triangle a1-d1-d4 and either off the diagonal or
    // on it with the other king on or below. Other cases are reflected.
    const bool reflect = !(LOWER_TRIANGLE[mk] && (OFF_DIAGONAL[mk] || ON_OR_BELOW_DIAGONAL[ok]));
    auto frame = [&](int s) { return reflect ? DIAGONAL_REFLECTION[s ^ mask] : s ^ mask; };
    auto framed = [&](std::vector<MenOfType> men) {
      for (MenOfType& m : men)
        for (int& s : m.squares) s = frame(s);
      return men;
    };
    mk = frame(mover[15]);
    ok = frame(other[15]);
    const int pair = KING_PAIR_INDEX_PAWNLESS[mk][ok];
    const auto group = framed(ArmyMen(mover_army, mover, 1, true, true, 0));
    auto rest = framed(ArmyMen(other_army, other, 0, true, true, 0));
    const std::uint64_t g = GroupValue(true, group, pair, mk, ok);
    // Types with fewer men are placed first; equal counts stay in the order Q, R, B, N.
    std::stable_sort(rest.begin(), rest.end(),
                     [](const MenOfType& x, const MenOfType& y) { return x.squares.size() < y.squares.size(); });
    std::vector<int> placed = {mk, ok};
    AddSquares(group, &placed, nullptr, 0);
    const auto digits = PlaceRest(rest, placed, {});
    std::vector<int> order(digits.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // Whatever the order of placing, the digits are put together from the highest type down.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return digits[x].type > digits[y].type; });
    return Assemble(g, digits, order);
  }

  // Pawns rule out turning the ranks or reflecting for symmetry. Only the files are mirrored, to
  // bring the mover's king to a-d, and flip undoes reversed colours.
  const int mask = ((mover[15] & 7) >= 4 ? 7 : 0) ^ (flip ? 56 : 0);
  const bool bare_mover = mover_army.men == 0;
  const bool both_pawns = a.count[1] > 0 && b.count[1] > 0;
  // Group and rest of the normal block.
  std::vector<MenOfType> group = bare_mover ? ArmyMen(other_army, other, 0, true, false, mask)
                                            : ArmyMen(mover_army, mover, 1, true, true, mask);
  // For a bare mover the pawns are already in the group, so only the other side's pieces are left.
  std::vector<MenOfType> rest = ArmyMen(other_army, other, 0, !bare_mover, true, mask);
  bool group_pawns = false;
  for (const MenOfType& m : group) group_pawns = group_pawns || m.type <= 1;
  // On side 1 a group with pawns is numbered upside down, so that Black's pawns move up the board
  // as Allowed expects. This concerns the kings and the group only; the rest is placed in the
  // frame before the reversal.
  const int reverse = side == 1 && group_pawns ? 56 : 0;
  const int mk = mover[15] ^ mask;
  const int ok = other[15] ^ mask;
  std::vector<MenOfType> group_frame = group;
  for (MenOfType& m : group_frame)
    for (int& s : m.squares) s ^= reverse;
  const int pair = KING_PAIR_INDEX_PAWNS[mk ^ reverse][ok ^ reverse];
  const std::uint64_t g = GroupValue(false, group_frame, pair, mk ^ reverse, ok ^ reverse);
  // Rest placement: pawns then Q R B N, or two against two pawns, N, B, R, Q.
  if (two_vs_two) {
    std::stable_sort(rest.begin(), rest.end(), [](const MenOfType& x, const MenOfType& y) { return x.type < y.type; });
  } else {
    std::stable_sort(rest.begin(), rest.end(), [](const MenOfType& x, const MenOfType& y) {
      return (x.type <= 1) > (y.type <= 1);
    });
  }
  std::vector<int> placed = {mk, ok};
  std::vector<int> placed_pawns;
  AddSquares(group, &placed, &placed_pawns, 0);
  const auto digits = PlaceRest(rest, placed, placed_pawns);
  std::vector<int> order(digits.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // The pawns of the rest were placed first but get the lowest digit, through the key -1. Two
  // against two keeps the order of placing.
  if (!two_vs_two) {
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
      const int rx = digits[x].type <= 1 ? -1 : digits[x].type;
      const int ry = digits[y].type <= 1 ? -1 : digits[y].type;
      return rx > ry;
    });
  }
  const std::uint64_t normal = Assemble(g, digits, order);
  if (!both_pawns || enpassant == NO_ENPASSANT_SQUARE) return normal;

  // The size of the normal block is the first index of the en-passant block. The group without
  // reversal will do, as only types and counts matter.
  std::uint64_t normal_size = GroupTotal(false, group);
  for (const RestDigit& d : digits) normal_size *= d.radix;
  // En-passant block, frame without rank reversal.
  const int e = enpassant ^ mask;
  std::vector<int> mover_pawns;
  for (int i = 0; i < mover_army.count[1]; ++i) mover_pawns.push_back(mover[i] ^ mask);
  // If two pawns can capture, the lower square decides, whatever slot it came from. With the
  // target d6 (43), the pawn on c5 is found before the one on e5.
  std::sort(mover_pawns.begin(), mover_pawns.end());
  int capturer = -1;
  int configuration = 0;
  for (int p : mover_pawns) {
    // There are 14 ways to capture: towards the a-file from files b-h gives 0 to 6, towards the
    // h-file from a-g gives 7 to 13. A capture on d6 from c5 is 2 + 7 = 9, from e5 it is 4 - 1 =
    // 3. The file tests keep a step from wrapping round the edge.
    const int file = p & 7;
    if (side == 0 && p + 7 == e && file != 0) configuration = file - 1;
    else if (side == 0 && p + 9 == e && file != 7) configuration = file + 7;
    else if (side == 1 && p - 9 == e && file != 0) configuration = file - 1;
    else if (side == 1 && p - 7 == e && file != 7) configuration = file + 7;
    else continue;
    capturer = p;
    break;
  }
  // An en-passant square that no pawn of the mover can reach leaves the position in the normal
  // block.
  if (capturer < 0) return normal;
  const int captured = side == 0 ? e - 8 : e + 8;
  const int start = side == 0 ? e + 8 : e - 8;
  const auto pieces = ArmyMen(mover_army, mover, 1, false, true, mask);
  const std::uint64_t g_ep = GroupValue(false, pieces, KING_PAIR_INDEX_PAWNS[mk][ok], mk, ok);
  // The double step proves the target and start squares empty, so they count as taken like the two
  // pawns. That leaves 48 - 4 = 44 squares for the first further pawns.
  std::vector<int> fixed = {capturer, captured, e, start};
  std::vector<int> ep_placed = {mk, ok, capturer, captured, e, start};
  AddSquares(pieces, &ep_placed, nullptr, 0);
  std::vector<MenOfType> ep_rest;
  MenOfType mover_rest{1, mover_pawns};
  mover_rest.squares.erase(std::find(mover_rest.squares.begin(), mover_rest.squares.end(), capturer));
  MenOfType other_rest{0, {}};
  for (int i = 0; i < other_army.count[1]; ++i) other_rest.squares.push_back(other[i] ^ mask);
  // Needs the captured pawn to be in the list; MakeRandomPosition puts it there whenever it sets
  // an en-passant square.
  other_rest.squares.erase(std::find(other_rest.squares.begin(), other_rest.squares.end(), captured));
  // A side without further pawns stays in the list with digit 0 and radix 1, which keeps the
  // places 0 and 1 used below fixed.
  ep_rest.push_back(mover_rest);
  ep_rest.push_back(other_rest);
  for (const MenOfType& m : ArmyMen(other_army, other, 0, false, true, mask)) ep_rest.push_back(m);
  const auto ep_digits = PlaceRest(ep_rest, ep_placed, fixed);
  // Digits: pieces (Q, R, B, N) above the other side's pawns above the mover's pawns.
  std::uint64_t index = g_ep;
  for (std::size_t i = 2; i < ep_digits.size(); ++i) index = index * ep_digits[i].radix + ep_digits[i].digit;
  index = index * ep_digits[1].radix + ep_digits[1].digit;
  index = index * ep_digits[0].radix + ep_digits[0].digit;
  // For kpkp with side 0 to move, the normal block has 3838208 numbers and g_ep is the pair
  // number, so this block runs from 3838208 to 3838208 + 1806 * 14 - 1 = 3863491.
  return normal_size + index * 14 + static_cast<std::uint64_t>(configuration);
}

namespace {

std::uint64_t NextRandom(std::uint64_t* seed) {
  *seed = *seed * 6364136223846793005ull + 1442695040888963407ull;
  // The top 31 bits are returned because the low bits of such a generator repeat after short
  // cycles, and the callers take small remainders.
  return *seed >> 33;
}

// Board of letters for the attack test: upper case the first-named side (White).
struct Board {
  char at[64] = {};
};

bool Attacks(const Board& board, int from, int target) {
  const char man = board.at[from];
  const bool white = man >= 'A' && man <= 'Z';
  const char kind = static_cast<char>(white ? man - 'A' + 'a' : man);
  const int df = (target & 7) - (from & 7);
  const int dr = (target >> 3) - (from >> 3);
  // Called only once from and target are known to share a line or diagonal; on other squares the
  // steps would miss the target and run off the board.
  auto clear = [&](int step) {
    for (int q = from + step; q != target; q += step)
      if (board.at[q]) return false;
    return true;
  };
  const int sf = df > 0 ? 1 : df < 0 ? -1 : 0;
  const int sr = dr > 0 ? 8 : dr < 0 ? -8 : 0;
  const bool diagonal = df != 0 && std::abs(df) == std::abs(dr);
  // Exactly one of the two differences is 0, so a man does not attack its own square.
  const bool line = (df == 0) != (dr == 0);
  switch (kind) {
    case 'p': return std::abs(df) == 1 && dr == (white ? 1 : -1);
    case 'n': return (std::abs(df) == 1 && std::abs(dr) == 2) || (std::abs(df) == 2 && std::abs(dr) == 1);
    case 'k': return std::abs(df) <= 1 && std::abs(dr) <= 1;
    case 'b': return diagonal && clear(sf + sr);
    case 'r': return line && clear(sf + sr);
    case 'q': return (diagonal || line) && clear(sf + sr);
    default: return false;
  }
}

bool InCheck(const Board& board, int king, bool by_white) {
  for (int s = 0; s < 64; ++s) {
    const char man = board.at[s];
    if (!man || (man >= 'A' && man <= 'Z') != by_white) continue;
    if (Attacks(board, s, king)) return true;
  }
  return false;
}

// Leaves board and list untouched if the square is taken.
bool Place(Board* board, std::int32_t* list, int slot, char letter, int square) {
  if (board->at[square]) return false;
  board->at[square] = letter;
  list[slot] = square;
  return true;
}

}  // namespace

// Draws whole positions and throws away the illegal ones until one is left, or gives up with false
// after 100000 tries. out is written only on success, and seed moves on in either case, so calls
// in a row give different positions. The side to move may be in check.
bool MakeRandomPosition(std::string_view table, int side, bool enpassant, std::uint64_t* seed, RandomPosition* out) {
  const auto [a, b] = ParseTable(table);
  if (enpassant && (a.count[1] == 0 || b.count[1] == 0)) return false;
  for (int attempt = 0; attempt < 100000; ++attempt) {
    Board board;
    RandomPosition p;
    std::fill(std::begin(p.first), std::end(p.first), 99);
    std::fill(std::begin(p.second), std::end(p.second), 99);
    p.enpassant = NO_ENPASSANT_SQUARE;
    int used[2][6] = {};
    // Each call uses up a slot, so it may be made only for a man that will really be placed. The
    // second bishop gets 6 + 1 = 7.
    auto slot_of = [&](int colour, int type) { return kSlot[type] + used[colour][type]++; };
    bool ok = true;
    if (enpassant) {
      // Side 0: White captures a black pawn that went from rank 7 to rank 5.
      const bool white_moves = side == 0;
      const int file = static_cast<int>(NextRandom(seed) % 8);
      int capturer_file = file + (NextRandom(seed) % 2 ? 1 : -1);
      // Brings a file beyond the edge back to the other neighbour: for file 0, -1 becomes 1, and
      // for file 7, 8 becomes 6.
      if (capturer_file < 0 || capturer_file > 7) capturer_file = file * 2 - capturer_file;
      const int rank = white_moves ? 4 : 3;
      const int e = file + 8 * (white_moves ? 5 : 2);
      const int start = file + 8 * (white_moves ? 6 : 1);
      std::int32_t* mover_list = white_moves ? p.first : p.second;
      std::int32_t* other_list = white_moves ? p.second : p.first;
      ok = Place(&board, mover_list, slot_of(white_moves ? 0 : 1, 1), white_moves ? 'P' : 'p', capturer_file + 8 * rank) &&
           Place(&board, other_list, slot_of(white_moves ? 1 : 0, 1), white_moves ? 'p' : 'P', file + 8 * rank);
      // The dots hold the target and start squares free while the other men are drawn.
      board.at[e] = '.';
      board.at[start] = '.';
      p.enpassant = e;
    }
    for (int colour = 0; colour < 2 && ok; ++colour) {
      const Army& army = colour == 0 ? a : b;
      std::int32_t* list = colour == 0 ? p.first : p.second;
      const char* letters = colour == 0 ? "?PNBRQ" : "?pnbrq";
      for (int type = 1; type <= 5 && ok; ++type) {
        // The two en-passant pawns are already counted in used, so only the remaining men are
        // drawn.
        while (used[colour][type] < army.count[type]) {
          const int square = type == 1 ? 8 + static_cast<int>(NextRandom(seed) % 48) : static_cast<int>(NextRandom(seed) % 64);
          if (board.at[square]) continue;
          Place(&board, list, slot_of(colour, type), letters[type], square);
        }
      }
      int king;
      do king = static_cast<int>(NextRandom(seed) % 64);
      while (board.at[king]);
      Place(&board, list, 15, colour == 0 ? 'K' : 'k', king);
    }
    if (!ok) continue;
    if (enpassant) {
      // The dots must go before the check test, where they would block lines like men.
      board.at[p.enpassant] = 0;
      board.at[side == 0 ? p.enpassant + 8 : p.enpassant - 8] = 0;
    }
    const int fk = p.first[15];
    const int sk = p.second[15];
    if (std::abs((fk & 7) - (sk & 7)) <= 1 && std::abs((fk >> 3) - (sk >> 3)) <= 1) continue;
    // The side not to move must not be in check.
    if (side == 0 ? InCheck(board, sk, true) : InCheck(board, fk, false)) continue;
    *out = p;
    return true;
  }
  return false;
}

// Swaps the lists and turns the ranks, so White's men become Black's and the side to move changes
// with them. The 99 and the marker for no capture are kept, and doing it twice gives the position
// back.
RandomPosition ExchangeColours(const RandomPosition& position) {
  RandomPosition image;
  for (int i = 0; i < 16; ++i) {
    image.first[i] = position.second[i] == 99 ? 99 : position.second[i] ^ 56;
    image.second[i] = position.first[i] == 99 ? 99 : position.first[i] ^ 56;
  }
  image.enpassant = position.enpassant == NO_ENPASSANT_SQUARE ? NO_ENPASSANT_SQUARE : position.enpassant ^ 56;
  return image;
}

}  // namespace tolvex::testing
