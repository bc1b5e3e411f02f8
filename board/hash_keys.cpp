/*
 * Produces the random keys that identify pieces on squares, castling rights, en passant squares
 * and the side to move. A private generator seeds itself on the first draw, and FillHashKeyTables
 * then takes keys from it in one fixed sequence. The values depend on the order and number of
 * draws, so an added, removed or moved draw changes the keys that follow.
 */
#include "board/hash_keys.h"

#include "common/types.h"

namespace tolvex {

std::uint64_t key_white_pawn[64];
std::uint64_t key_black_pawn[64];
std::uint64_t key_white_knight[64];
std::uint64_t key_black_knight[64];
std::uint64_t key_white_bishop[64];
std::uint64_t key_black_bishop[64];
std::uint64_t key_white_rook[64];
std::uint64_t key_black_rook[64];
std::uint64_t key_white_queen[64];
std::uint64_t key_black_queen[64];
std::uint64_t key_white_king[64];
std::uint64_t key_black_king[64];
std::uint64_t key_white_castle[2];
std::uint64_t key_black_castle[2];
std::uint64_t key_enpassant[65];
// No key of the side to move enters the position key; the book's keys use it.
std::uint64_t key_side_to_move[2];

namespace {

constexpr std::uint32_t random_seed_words[55] = {
    0x5414D5F4, 0xB3935330, 0xD0773E27, 0xAC62A182, 0x5DB20C92, 0xC1E618AC, 0xD003926A,
    0x171FA3B3, 0x9AD12101, 0x762172C1, 0xBC5D9DC3, 0x07B72A70, 0x6E5AC890, 0xF7BE54D1,
    0x0D6332FA, 0x56BA8FBE, 0xEBA585EC, 0x571421C5, 0x96B3C079, 0x12EB9B92, 0xC07C0978,
    0x0700C5BD, 0x31A43513, 0x74EBA4AA, 0x4EC55DB5, 0x2C91C2E9, 0x208771F6, 0x304EE204,
    0x1E004673, 0xF3AC22F9, 0xA8561FEB, 0xDED13435, 0xD03E7513, 0xDAE66BC2, 0x01C20BE1,
    0x46638997, 0xFB26CE62, 0x01F87FC3, 0xC0016099, 0x44429270, 0xB04F4481, 0xF31B8AD7,
    0x86DD7A46, 0x03E72091, 0x96A22589, 0x74DCB7D4, 0x12D0FC03, 0x474A16E8, 0x2FF5717C,
    0x54BDED92, 0x783A9487, 0xE767978C, 0x3052D5CD, 0x16ECA191, 0x8EAF6D15};

// The generator's last 55 words, used as a ring. It is shared by all callers without locking, so
// draws from several threads would disturb the sequence.
std::uint32_t random_state[55];
int random_taps[2];  // i, j
bool random_unseeded = true;

}  // namespace

// Additive lagged Fibonacci generator, lags 24 and 55.
std::uint32_t DrawRandomWord() {
  if (random_unseeded) {
    for (int k = 0; k < 55; ++k) random_state[k] = random_seed_words[k];
    random_unseeded = false;
    random_taps[0] = 23;
    random_taps[1] = 54;
  }
  int& i = random_taps[0];
  int& j = random_taps[1];
  // Unsigned addition wraps at 32 bits by design. The first draw adds words 23 and 54, 0x74EBA4AA
  // and 0x8EAF6D15, and keeps 0x039B11BF. The sum replaces the word at j, which is the oldest in
  // the ring.
  random_state[j] += random_state[i];
  const std::uint32_t result = random_state[j];
  // Both positions step down and wrap separately, so they stay 31 places apart around the ring.
  if (--i < 0) i = 54;
  if (--j < 0) j = 54;
  return result;
}

std::uint64_t DrawRandomKey() {
  // Two statements fix which draw becomes the low half; inside one expression the order of the
  // calls would be unspecified.
  const std::uint64_t low = DrawRandomWord();
  const std::uint64_t high = DrawRandomWord();
  return low | (high << 32);
}

// For each square one key is drawn for all twelve tables before the next square, so the loops
// can't be swapped. The total is 768 + 4 + 64 + 2 = 838 keys, or 1676 words. A second call would
// carry on the sequence and fill the tables with different keys.
void FillHashKeyTables() {
  std::uint64_t* const per_square[12] = {
      key_white_pawn, key_black_pawn, key_white_knight, key_black_knight, key_white_bishop, key_black_bishop,
      key_white_rook, key_black_rook, key_white_queen,  key_black_queen,  key_white_king,   key_black_king};
  for (int square = 0; square < 64; ++square)
    for (std::uint64_t* table : per_square) table[square] = DrawRandomKey();
  for (int k = 0; k < 2; ++k) {
    key_white_castle[k] = DrawRandomKey();
    key_black_castle[k] = DrawRandomKey();
  }
  // A zero key leaves a hash unchanged under XOR, so square 0 can stand for no en passant. It
  // takes no draw.
  key_enpassant[0] = 0;
  for (int square = 1; square <= 64; ++square) key_enpassant[square] = DrawRandomKey();
  key_side_to_move[0] = DrawRandomKey();
  key_side_to_move[1] = DrawRandomKey();
}

// Negative codes are black. Codes 0, 4 and -4 fall to the default, but the square is not checked
// and must be 0 to 63.
std::uint64_t PieceKey(int code, int square) {
  switch (code) {
    case PIECE_PAWN: return key_white_pawn[square];
    case PIECE_KNIGHT: return key_white_knight[square];
    case PIECE_KING: return key_white_king[square];
    case PIECE_BISHOP: return key_white_bishop[square];
    case PIECE_ROOK: return key_white_rook[square];
    case PIECE_QUEEN: return key_white_queen[square];
    case -PIECE_PAWN: return key_black_pawn[square];
    case -PIECE_KNIGHT: return key_black_knight[square];
    case -PIECE_KING: return key_black_king[square];
    case -PIECE_BISHOP: return key_black_bishop[square];
    case -PIECE_ROOK: return key_black_rook[square];
    case -PIECE_QUEEN: return key_black_queen[square];
    default: return 0;
  }
}

}  // namespace tolvex
