// A test-side writer of compressed tablebase parts, written apart from the engine's reader.
#include "block_file_writer.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <queue>
#include <stdexcept>

namespace tolvex::testing {

namespace {

// Packs a table into a compressed part. The table is cut into blocks of 8192 bytes, and each
// becomes a list of literals and back references. Symbol counts over all blocks give one shared
// canonical Huffman code, so tokenizing has to finish before any block is written as bits. The
// header, with block sizes, distances and code lengths, is sealed by a checksum and followed by
// the blocks, coded or raw.
constexpr int BLOCK = 8192;
// Symbols 0 to 255 are literal bytes. Matches start at (0 + 8) << 5 = 256 and end at (31 << 5) |
// 31 = 1023, with 24 distance slots of 32 length codes.
constexpr int SYMBOLS = 1024;
constexpr int MAX_MATCH = BLOCK;
const char IDENTIFICATION[] = "Tolvex endgame table blocks, canonical code, 24 distances.\r\n";

// Bits go in from the high end of each byte: Put(5, 3) on an empty writer gives 0xA0. Unused low
// bits of the last byte stay zero, and a width of 0 writes nothing, which one-symbol codes and
// tokens without extra bits rely on.
class BitWriter {
 public:
  void Put(std::uint64_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() |= static_cast<std::uint8_t>(0x80 >> (used_ % 8));
      ++used_;
    }
  }
  std::vector<std::uint8_t> Take() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint64_t used_ = 0;
};

// Huffman lengths by repeatedly joining the two rarest trees; one used symbol gets length 1.
std::vector<int> HuffmanLengths(const std::vector<std::uint64_t>& freq) {
  std::vector<int> lengths(freq.size(), 0);
  using Tree = std::pair<std::uint64_t, std::vector<int>>;
  // The comparison is turned round because a priority queue keeps its largest element on top.
  auto rarer = [](const Tree& a, const Tree& b) { return a.first > b.first; };
  std::priority_queue<Tree, std::vector<Tree>, decltype(rarer)> heap(rarer);
  for (std::size_t s = 0; s < freq.size(); ++s)
    if (freq[s] > 0) heap.push({freq[s], {static_cast<int>(s)}});
  // A lone symbol is never joined, so without this case its length would stay 0, which means
  // unused.
  if (heap.size() == 1) {
    lengths[heap.top().second[0]] = 1;
    return lengths;
  }
  while (heap.size() > 1) {
    Tree a = heap.top();
    heap.pop();
    Tree b = heap.top();
    heap.pop();
    // Each join puts every leaf of both trees one level deeper. Counts 1, 1, 2 end with lengths 2,
    // 2, 1.
    for (int s : a.second) ++lengths[s];
    for (int s : b.second) ++lengths[s];
    a.second.insert(a.second.end(), b.second.begin(), b.second.end());
    heap.push({a.first + b.first, a.second});
  }
  // Lengths are written in 5-bit fields and also offset by 32 in a 64-symbol alphabet, so 31 is
  // the longest that fits.
  if (*std::max_element(lengths.begin(), lengths.end()) > 31) throw std::runtime_error("code too long");
  return lengths;
}

struct Code {
  std::uint32_t value;
  int length;  // bits written; 0 for the only symbol of a one-symbol code
};

// Codes are numbered in order of length, then symbol, so the lengths alone are enough to rebuild
// them. Lengths 2, 2, 1 for symbols 0 to 2 give symbol 2 the code 0, symbol 0 the code 10 and
// symbol 1 the code 11.
std::vector<Code> CanonicalCodes(const std::vector<int>& lengths) {
  std::vector<Code> codes(lengths.size(), {0, 0});
  const int used = static_cast<int>(std::count_if(lengths.begin(), lengths.end(), [](int l) { return l > 0; }));
  if (used == 1) return codes;
  std::vector<std::pair<int, int>> order;
  for (std::size_t s = 0; s < lengths.size(); ++s)
    if (lengths[s] > 0) order.push_back({lengths[s], static_cast<int>(s)});
  std::sort(order.begin(), order.end());
  std::uint32_t value = 0;
  int length = order.empty() ? 0 : order[0].first;
  for (const auto& [l, s] : order) {
    value <<= (l - length);
    length = l;
    codes[s] = {value, l};
    ++value;
  }
  return codes;
}

struct Token {
  int symbol;
  int extra_bits;
  std::uint32_t extra;
};

// Lengths up to 15 fit in the symbol; longer ones pick a power-of-two range and add extra bits.
// Length 20 in slot 0 gives l = 16, symbol 272 and two extra bits holding 20 - 4 - 14 = 2.
Token MatchToken(int slot, int length) {
  if (length <= 15) return {((slot + 8) << 5) | (length - 1), 0, 0};
  int l = 15;
  while ((1 << (l - 13)) + 14 <= length) ++l;
  return {((slot + 8) << 5) | l, l - 14, static_cast<std::uint32_t>(length - (1 << (l - 14)) - 14)};
}

std::vector<Token> Tokenize(const std::uint8_t* data, int size, const BlockFileOptions& options) {
  std::vector<Token> tokens;
  for (int at = 0; at < size;) {
    int best_length = 0;
    int best_slot = 0;
    for (int slot = 0; options.use_matches && slot < 24; ++slot) {
      const int d = options.distances[slot];
      // A distance beyond the current position would reach before the block, and blocks have to
      // decode on their own.
      if (d <= 0 || d > at) continue;
      // The source may overlap the bytes being matched, so distance 1 covers a run of one repeated
      // byte.
      int length = 0;
      while (at + length < size && length < MAX_MATCH && data[at + length] == data[at + length - d]) ++length;
      // On equal lengths the lower slot wins.
      if (length > best_length) best_length = length, best_slot = slot;
    }
    if (best_length >= options.min_match) {
      tokens.push_back(MatchToken(best_slot, best_length));
      at += best_length;
    } else {
      tokens.push_back({data[at++], 0, 0});
    }
  }
  return tokens;
}

// Runs of one length: A symbol 32 + length, then B symbol b for the count (b + 2 up to 33,
// 2^(b-32) + x + 33 above).
void WriteCodeLengths(BitWriter& out, const std::array<std::uint8_t, SYMBOLS>& lengths) {
  struct Item {
    int a;
    // -1 marks a single length, which has no run count after it.
    int b = -1;
    int extra_bits = 0;
    std::uint32_t extra = 0;
  };
  std::vector<Item> items;
  for (int s = 0; s < SYMBOLS;) {
    int run = 1;
    while (s + run < SYMBOLS && lengths[s + run] == lengths[s]) ++run;
    if (run < 2) {
      items.push_back({lengths[s]});
      ++s;
      continue;
    }
    if (run <= 33) {
      items.push_back({32 + lengths[s], run - 2});
    } else {
      // A run of 100 leaves 67 after taking off 33, so b becomes 38 with six extra bits holding 67
      // - 64 = 3.
      int b = 32;
      while ((1 << (b - 31)) <= run - 33) ++b;
      items.push_back({32 + lengths[s], b, b - 32, static_cast<std::uint32_t>(run - 33 - (1 << (b - 32)))});
    }
    s += run;
  }
  std::vector<std::uint64_t> fa(64, 0), fb(64, 0);
  for (const Item& item : items) {
    ++fa[item.a];
    if (item.b >= 0) ++fb[item.b];
  }
  const std::vector<int> la = HuffmanLengths(fa);
  const std::vector<int> lb = HuffmanLengths(fb);
  // The 128 small lengths, flat form: flag 0, width 5, a zero followed by a 4-bit run.
  out.Put(0, 1);
  out.Put(0, 1);
  out.Put(5, 5);
  std::vector<int> small(la);
  small.insert(small.end(), lb.begin(), lb.end());
  for (std::size_t s = 0; s < small.size();) {
    out.Put(small[s], 5);
    ++s;
    if (small[s - 1] != 0) continue;
    // Each written zero is followed by the number of further zeros, 15 at most. Twenty zeros
    // become 0, 15, 0, 3.
    int run = 0;
    while (s + run < small.size() && small[s + run] == 0 && run < 15) ++run;
    out.Put(run, 4);
    s += run;
  }
  const std::vector<Code> ca = CanonicalCodes(la);
  const std::vector<Code> cb = CanonicalCodes(lb);
  for (const Item& item : items) {
    out.Put(ca[item.a].value, ca[item.a].length);
    if (item.b < 0) continue;
    out.Put(cb[item.b].value, cb[item.b].length);
    out.Put(item.extra, item.extra_bits);
  }
}

void PutBigEndian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

}  // namespace

// The polynomial is mixed in when the outgoing bit is 0, starting from 0 and with no final
// inversion, so a stock CRC-32 routine cannot take its place.
std::uint32_t BitwiseBlockChecksum(const std::uint8_t* bytes, std::size_t length) {
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < length; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? crc >> 1 : (crc >> 1) ^ 0xEDB88320u;
  }
  return crc;
}

BlockFile WriteBlockFile(const std::vector<std::uint8_t>& table, const BlockFileOptions& options) {
  const int n = static_cast<int>((table.size() + BLOCK - 1) / BLOCK);
  std::vector<std::vector<Token>> tokens(n);
  std::vector<std::uint64_t> freq(SYMBOLS, 0);
  for (int k = 0; k < n; ++k) {
    const int size = static_cast<int>(std::min<std::size_t>(BLOCK, table.size() - std::size_t(k) * BLOCK));
    tokens[k] = Tokenize(table.data() + std::size_t(k) * BLOCK, size, options);
    for (const Token& t : tokens[k]) ++freq[t.symbol];
  }
  BlockFile file;
  const std::vector<int> lengths = HuffmanLengths(freq);
  for (int s = 0; s < SYMBOLS; ++s) file.code_lengths[s] = static_cast<std::uint8_t>(lengths[s]);
  const std::vector<Code> codes = CanonicalCodes(lengths);
  std::vector<std::vector<std::uint8_t>> blocks(n);
  for (int k = 0; k < n; ++k) {
    const int size = static_cast<int>(std::min<std::size_t>(BLOCK, table.size() - std::size_t(k) * BLOCK));
    BitWriter out;
    for (const Token& t : tokens[k]) {
      out.Put(codes[t.symbol].value, codes[t.symbol].length);
      out.Put(t.extra, t.extra_bits);
    }
    blocks[k] = out.Take();
    // A block made of the only symbol of a one-symbol code produces no bits at all. One zero byte
    // keeps its size above 0.
    if (blocks[k].empty()) blocks[k].push_back(0);
    // A block is also kept raw when coding it saves nothing.
    const bool store = options.stored_blocks.count(k) || static_cast<int>(blocks[k].size()) >= size;
    if (store) blocks[k].assign(table.begin() + std::size_t(k) * BLOCK, table.begin() + std::size_t(k) * BLOCK + size);
    file.stored.push_back(store);
  }
  BitWriter directory;
  const int field = options.block_log;
  const std::uint32_t field_mask = (1u << field) - 1;
  // With 13-bit fields the mask is 8191, so a full raw block of 8192 bytes is recorded as 0.
  for (int k = 0; k < n; ++k) directory.Put(blocks[k].size() & field_mask, field);
  const int last = static_cast<int>(table.size() - std::size_t(n - 1) * BLOCK);
  directory.Put(static_cast<std::uint32_t>(last) & field_mask, field);
  for (int d : options.distances) directory.Put(static_cast<std::uint32_t>(d) & field_mask, field);
  BitWriter code;
  WriteCodeLengths(code, file.code_lengths);
  std::vector<std::uint8_t>& bytes = file.bytes;
  // The fixed part takes 80 bytes, followed by eight zero bytes for each block.
  bytes.assign(80 + 8 * std::size_t(n), 0);
  std::copy(IDENTIFICATION, IDENTIFICATION + 60, bytes.begin());
  bytes[70] = static_cast<std::uint8_t>(options.block_log);
  bytes[71] = 24;
  PutBigEndian(bytes, 72, static_cast<std::uint32_t>(n));
  bytes[76] = 0x00, bytes[77] = 0x40, bytes[78] = 0x01, bytes[79] = 0xF5;
  // Each part comes from its own writer and so starts on a whole byte.
  for (const auto& part : {directory.Take(), code.Take()}) bytes.insert(bytes.end(), part.begin(), part.end());
  bytes.resize(bytes.size() + 4);
  file.header_size = static_cast<std::uint32_t>(bytes.size());
  // The header size lies inside the summed range, so it has to be in place before the header is
  // sealed.
  PutBigEndian(bytes, 64, file.header_size);
  ResealHeader(file);
  for (const auto& block : blocks) {
    file.block_offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
    bytes.insert(bytes.end(), block.begin(), block.end());
  }
  // One more offset than there are blocks lets a caller take block k as the range from offset k to
  // offset k + 1.
  file.block_offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
  return file;
}

// Call this again after changing header bytes. The sum leaves out its own four bytes and does not
// cover the blocks.
void ResealHeader(BlockFile& file) {
  const std::size_t summed = file.header_size - 4;
  PutBigEndian(file.bytes, summed, BitwiseBlockChecksum(file.bytes.data(), summed));
}

void SaveBlockFile(const BlockFile& file, const std::string& name) {
  std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(file.bytes.data()),
                                              static_cast<std::streamsize>(file.bytes.size()));
}

}  // namespace tolvex::testing
