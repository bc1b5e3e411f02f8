// Compressed parts written by the test-side writer, read back by the header reader and the
// block decoder: every block form, damaged headers and damaged blocks.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>

#include "block_file_writer.h"
#include "common/file_handle.h"
#include "tablebase/block_decoder.h"
#include "tablebase/compressed_file_header.h"
#include "tablebase_test_support.h"

namespace tolvex::testing {
namespace {

using File = FileHandle;

// The name is fixed, so the tests reopen part.emd after ReadHeader to read the blocks of the bytes
// passed last.
File OpenBytes(const TestDirectory& dir, const std::vector<std::uint8_t>& bytes) {
  const std::string name = dir.File("part.emd");
  WriteBytes(name, bytes);
  return File(std::fopen(name.c_str(), "rb"));
}

// Passes on the reader's fault code and hands the result to the caller's pointer. The raw pointer
// starts as null, so header ends up empty unless the reader sets it; DamagedHeadersGiveTheirCodes
// relies on that.
int ReadHeader(const TestDirectory& dir, const std::vector<std::uint8_t>& bytes,
               std::unique_ptr<CompressedFileHeader>& header) {
  File file = OpenBytes(dir, bytes);
  CompressedFileHeader* read = nullptr;
  const int fault = ReadCompressedFileHeader(&read, file.get());
  header.reset(read);
  return fault;
}

// Bytes that favour a few values, with rare ones that get long codes, runs and repeats.
std::vector<std::uint8_t> SkewedTable(std::size_t size, unsigned seed) {
  // The seed fixes the whole sequence, so a table is the same on every run and a failure can be
  // repeated.
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned r = random();
    // The first 300 bytes of every 4000 hold the number of their stretch; the table of 43853 bytes
    // in EveryBlockFormDecodesToTheTable has such runs of the values 0 to 10.
    if (i % 4000 < 300) {
      bytes[i] = static_cast<std::uint8_t>(i / 4000);  // long runs: long matches at distance 1
    } else if (i >= 64 && r % 5 == 0) {
      bytes[i] = bytes[i - 64];  // short repeats at distance 64
    } else {
      // Each further step halves the chance: v = 0 comes about every second time, v = 3 (byte 15)
      // about once in 16. The limit of 40 keeps v * 5 at 200 or less, so the value fits a byte.
      int v = 0;
      while (v < 40 && (random() & 1)) ++v;  // geometric: lengths up to ~20 bits
      bytes[i] = static_cast<std::uint8_t>(v * 5);
    }
  }
  return bytes;
}

// Decodes every block through the engine's decoder and joins them.
std::vector<std::uint8_t> DecodeAll(const CompressedFileHeader& header, std::FILE* file, int step = 0) {
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> buffer(BLOCK_DATA_BYTES);
  DecodeBlock* context = nullptr;
  EXPECT_EQ(AllocateDecodeBlock(&context), 0);
  for (int k = 0; k < header.block_count; ++k) {
    // The context needs its output buffer before the read, or ReadCompressedBlock returns
    // ERROR_READ_CONTEXT. One buffer serves all blocks, so each block is appended to out before
    // the next one starts.
    InitDecodeBlock(context, buffer.data());
    EXPECT_EQ(ReadCompressedBlock(header, k, context, file), 0);
    // Resumed decoding: stop at several end positions before the whole block.
    for (int end = step; step > 0 && end < context->expected_size; end += step) {
      DecodeBlockData(header, context, buffer.data() + end);
    }
    EXPECT_EQ(CompleteBlockDecode(context->expected_size, header, context), 0) << "block " << k;
    // The size comes from the context, not from the buffer, so a short last block adds just its
    // own bytes and the joined result can equal the table exactly.
    out.insert(out.end(), buffer.begin(), buffer.begin() + context->out_size);
  }
  FreeDecodeBlock(context);
  return out;
}

// Five full blocks and one of 2893 bytes, with block 2 forced to be stored between coded ones, go
// through one file, so the decoder has to switch between the forms.
TEST(CompressedFile, EveryBlockFormDecodesToTheTable) {
  TestDirectory dir;
  const std::vector<std::uint8_t> table = SkewedTable(8192 * 5 + 2893, 7);
  BlockFileOptions options;
  options.stored_blocks = {2};
  const BlockFile written = WriteBlockFile(table, options);
  EXPECT_TRUE(written.stored[2]);
  EXPECT_FALSE(written.stored[0]);
  // Makes sure that the rare values really got long codes; otherwise the decoding below would pass
  // without having met any.
  EXPECT_GT(*std::max_element(written.code_lengths.begin(), written.code_lengths.end()), 13);
  std::unique_ptr<CompressedFileHeader> header;
  ASSERT_EQ(ReadHeader(dir, written.bytes, header), 0);
  EXPECT_EQ(header->block_count, 6);
  EXPECT_EQ(header->block_size, 8192);
  EXPECT_EQ(header->last_block_size, 2893);
  // The loop runs to 6, one past the last block: that offset is the end of block 5 and gives its
  // length.
  for (int k = 0; k <= 6; ++k) EXPECT_EQ(CompressedBlockOffset(*header, k), written.block_offsets[k]) << k;
  File file(std::fopen(dir.File("part.emd").c_str(), "rb"));
  EXPECT_EQ(DecodeAll(*header, file.get()), table);
  // Small steps put stop positions inside the 300-byte runs, so decoding must resume in the middle
  // of a repeat and still give the same bytes as one pass.
  for (int step : {1, 7, 100, 4000}) EXPECT_EQ(DecodeAll(*header, file.get(), step), table) << step;
}

// With matches off, the 16384 nines need one symbol alone, the degenerate code that takes no bits
// in the decode table. The second table has many literals and a last block of 100 bytes.
TEST(CompressedFile, SingleSymbolCodeAndLiteralsOnly) {
  TestDirectory dir;
  BlockFileOptions literals;
  literals.use_matches = false;
  for (const auto& table : {std::vector<std::uint8_t>(8192 * 2, 9), SkewedTable(8192 + 100, 3)}) {
    const BlockFile written = WriteBlockFile(table, literals);
    std::unique_ptr<CompressedFileHeader> header;
    ASSERT_EQ(ReadHeader(dir, written.bytes, header), 0);
    File file(std::fopen(dir.File("part.emd").c_str(), "rb"));
    EXPECT_EQ(DecodeAll(*header, file.get()), table);
  }
}

// Bytes 100 to 110 are eleven sevens among threes. A match at distance 1 overlaps its own output:
// each byte copied must be written before the next one is read, so copying several bytes at once
// from the source would give wrong values.
TEST(CompressedFile, DistanceOneRepeatsTheLastByte) {
  TestDirectory dir;
  std::vector<std::uint8_t> table(8192, 3);
  table[100] = 7;
  for (int i = 101; i < 111; ++i) table[i] = 7;
  const BlockFile written = WriteBlockFile(table);
  std::unique_ptr<CompressedFileHeader> header;
  ASSERT_EQ(ReadHeader(dir, written.bytes, header), 0);
  // The writer's d0 is 1, and the reader holds it negated, as an offset back from the output
  // position.
  EXPECT_EQ(header->distances[0], -1);
  File file(std::fopen(dir.File("part.emd").c_str(), "rb"));
  EXPECT_EQ(DecodeAll(*header, file.get()), table);
}

// Twenty stored blocks: anchors for blocks 0 and 16 and the end; deltas beyond 16 bits.
TEST(CompressedFile, DirectoryOfStoredBlocksKeepsFullOffsets) {
  TestDirectory dir;
  BlockFileOptions options;
  for (int k = 0; k < 20; ++k) options.stored_blocks.insert(k);
  const std::vector<std::uint8_t> table = SkewedTable(8192 * 20, 5);
  const BlockFile written = WriteBlockFile(table, options);
  std::unique_ptr<CompressedFileHeader> header;
  ASSERT_EQ(ReadHeader(dir, written.bytes, header), 0);
  ASSERT_EQ(header->block_anchors.size(), 3u);
  EXPECT_EQ(header->block_anchors[0], written.header_size);
  EXPECT_EQ(header->block_anchors[1], written.block_offsets[16]);
  EXPECT_EQ(header->block_anchors[2], written.block_offsets[20]);
  EXPECT_EQ(header->block_deltas[9], written.block_offsets[16] - written.block_offsets[9]);
  EXPECT_EQ(header->block_deltas[8], 8u * 8192u);  // 65536 needs more than 16 bits
  for (int k = 0; k <= 20; ++k) EXPECT_EQ(CompressedBlockOffset(*header, k), written.block_offsets[k]);
  File file(std::fopen(dir.File("part.emd").c_str(), "rb"));
  EXPECT_EQ(DecodeAll(*header, file.get()), table);
}

// Stores the highest byte first: 83 becomes 00 00 00 53 in hex. The checksum is left as it was, so
// a case that must get past the checksum test calls ResealHeader afterwards.
void PutWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// Puts a code-length stream given as "0"/"1" text (blanks ignored) in place of the file's own
// and drops the blocks.
void ReplaceCodeStream(BlockFile& f, const std::string& bits) {
  const std::uint32_t blocks = (std::uint32_t{f.bytes[72]} << 24) | (f.bytes[73] << 16) | (f.bytes[74] << 8) | f.bytes[75];
  // The code lengths follow 80 fixed bytes, 8 bytes for each block and a run of 13-bit fields
  // rounded up to whole bytes. For three blocks that is 80 + 24 + 46 = 150, as 13 * 28 = 364 bits
  // take 46 bytes.
  const std::size_t code_start = 80 + 8 * blocks + (13 * (blocks + 1 + 24) + 7) / 8;
  f.bytes.resize(code_start);
  int used = 0;
  for (char c : bits) {
    if (c == ' ') continue;
    // A new zero byte starts at every eighth bit, and bits fill it from the top down. Blanks are
    // skipped before this, so they do not shift the position.
    if (used % 8 == 0) f.bytes.push_back(0);
    if (c == '1') f.bytes.back() |= static_cast<std::uint8_t>(0x80 >> (used % 8));
    ++used;
  }
  f.bytes.resize(f.bytes.size() + 4);
  // The new size goes both into the struct and into the word at byte 64 before the reseal, so that
  // the two agree when the checksum is made.
  f.header_size = static_cast<std::uint32_t>(f.bytes.size());
  PutWord(f.bytes, 64, f.header_size);
  ResealHeader(f);
}

TEST(CompressedFile, DamagedHeadersGiveTheirCodes) {
  TestDirectory dir;
  const BlockFile good = WriteBlockFile(SkewedTable(8192 * 3, 11));
  // Cases that change a field without resealing still expect that field's own code, so the reader
  // must test those fields before the checksum. Cases about later contents reseal, or the checksum
  // fault would hide theirs.
  struct Case {
    const char* what;
    // A plain function pointer takes just lambdas without captures, so each damage works on the
    // copy it is given and cannot touch good.
    void (*damage)(BlockFile&);
    int fault;
  } cases[] = {
      {"short", [](BlockFile& f) { f.bytes.resize(79); }, ERROR_SHORT_FIXED_HEADER},
      {"identification", [](BlockFile& f) { f.bytes[3] ^= 1; }, ERROR_IDENTIFICATION},
      {"block log", [](BlockFile& f) { f.bytes[70] = 17; }, ERROR_HEADER_GEOMETRY},
      {"H 83", [](BlockFile& f) { PutWord(f.bytes, 64, 83); }, ERROR_HEADER_GEOMETRY},
      {"distances", [](BlockFile& f) { f.bytes[71] = 23; }, ERROR_DISTANCE_COUNT},
      {"format", [](BlockFile& f) { f.bytes[79] = 0xF4; }, ERROR_FORMAT_WORD},
      {"blocks beyond the section",
       [](BlockFile& f) {
         // At 8 bytes for each block this count asks for 2^31 bytes, far beyond the section and
         // past the range of a signed 32-bit product.
         PutWord(f.bytes, 72, 0x10000000);
         ResealHeader(f);
       },
       ERROR_HEADER_GEOMETRY},
      {"section beyond the file", [](BlockFile& f) { PutWord(f.bytes, 64, 0xFFFFFFF0u); }, ERROR_SHORT_SECTION},
      {"checksum", [](BlockFile& f) { f.bytes[f.header_size - 6] ^= 0x40; }, ERROR_HEADER_CHECKSUM},
      {"code run too long",
       [](BlockFile& f) {
         // Flat width 1: 127 lengths of 1, then a 0 whose run of 1 passes the last symbol.
         ReplaceCodeStream(f, "0 0 00001 " + std::string(127, '1') + " 0 0001");
       },
       ERROR_CODE_LENGTHS},
      {"code not buildable",
       [](BlockFile& f) {
         // Alphabet A: symbols 0 and 1 of length 1; then three main lengths of 1.
         std::string zeros;
         // A 0 followed by four bits n stands for n + 1 zero lengths. After the two ones come
         // seven groups of 16 and one of 14 (1101 is 13): 2 + 112 + 14 = 128 symbols.
         for (int group = 0; group < 7; ++group) zeros += " 0 1111";
         // In the main part a 1 gives length 1 and a 0 gives length 0, so 3 + 1021 bits fill all
         // 1024 symbols. Three codes of one bit cannot exist together, and the table build must
         // refuse them.
         ReplaceCodeStream(f, "0 0 00001 1 1" + zeros + " 0 1101 111" + std::string(1021, '0'));
       },
       ERROR_CODE_TABLE},
  };
  for (const Case& c : cases) {
    BlockFile damaged = good;
    c.damage(damaged);
    std::unique_ptr<CompressedFileHeader> header;
    EXPECT_EQ(ReadHeader(dir, damaged.bytes, header), c.fault) << c.what;
    EXPECT_EQ(header, nullptr) << c.what;
  }
  // The undamaged file must still read, which shows that the codes above come from the damage. The
  // call with two null pointers expects the fault for the missing result place, so that is tested
  // before the file is used.
  std::unique_ptr<CompressedFileHeader> header;
  EXPECT_EQ(ReadHeader(dir, good.bytes, header), 0);
  EXPECT_EQ(ReadCompressedFileHeader(nullptr, nullptr), ERROR_NO_RESULT_PLACE);
}

// 84 is the smallest section size the geometry test accepts. Neither write is resealed, so 84
// moves the failure on to the checksum while 83 stops earlier.
TEST(CompressedFile, HeaderSectionOfEightyFourBytesPassesTheGeometryTest) {
  TestDirectory dir;
  std::vector<std::uint8_t> bytes = WriteBlockFile(SkewedTable(100, 1)).bytes;
  std::unique_ptr<CompressedFileHeader> header;
  PutWord(bytes, 64, 84);
  EXPECT_EQ(ReadHeader(dir, bytes, header), ERROR_HEADER_CHECKSUM);  // got past the geometry test
  PutWord(bytes, 64, 83);
  EXPECT_EQ(ReadHeader(dir, bytes, header), ERROR_HEADER_GEOMETRY);
}

// A damaged coded block never reads outside its data or copies from before the output.
TEST(CompressedFile, DamagedBlocksFailWithoutLeavingTheirBuffers) {
  TestDirectory dir;
  const std::vector<std::uint8_t> table = SkewedTable(8192 * 3, 9);
  const BlockFile good = WriteBlockFile(table);
  std::mt19937 random(17);
  int failures = 0;
  for (int trial = 0; trial < 200; ++trial) {
    BlockFile damaged = good;
    // Block 1 is the middle one of three, so its data has other blocks on both sides in the file.
    const std::uint32_t begin = damaged.block_offsets[1];
    const std::uint32_t size = damaged.block_offsets[2] - begin;
    if (trial % 2 == 0) {
      // The mask is 1 to 255, never 0, so the chosen byte always changes.
      damaged.bytes[begin + random() % size] ^= static_cast<std::uint8_t>(1 + random() % 255);
    } else {
      std::fill(damaged.bytes.begin() + begin + random() % size, damaged.bytes.begin() + begin + size, 0xFF);
    }
    std::unique_ptr<CompressedFileHeader> header;
    // The header and the block read must both still succeed; damage inside a block shows up in
    // decoding alone.
    ASSERT_EQ(ReadHeader(dir, damaged.bytes, header), 0);
    File file(std::fopen(dir.File("part.emd").c_str(), "rb"));
    std::vector<std::uint8_t> buffer(BLOCK_DATA_BYTES);
    DecodeBlock* context = nullptr;
    ASSERT_EQ(AllocateDecodeBlock(&context), 0);
    InitDecodeBlock(context, buffer.data());
    ASSERT_EQ(ReadCompressedBlock(*header, 1, context, file.get()), 0);
    // Counts the trials that end in ERROR_BLOCK_DATA. Changed bits may also decode to other
    // well-formed data, so a single trial need not fail, but some of the 200 must.
    failures += CompleteBlockDecode(8192, *header, context) == ERROR_BLOCK_DATA;
    FreeDecodeBlock(context);
  }
  EXPECT_GT(failures, 0);
}

TEST(BlockDecoder, ContextErrors) {
  DecodeBlock* context = nullptr;
  EXPECT_EQ(AllocateDecodeBlock(nullptr), ERROR_ALLOCATE_NO_PLACE);
  EXPECT_EQ(InitDecodeBlock(nullptr, nullptr), ERROR_INIT_NO_CONTEXT);
  ASSERT_EQ(AllocateDecodeBlock(&context), 0);
  // Blocks are numbered 0 and 1 here, so 2 is the first number out of range. The file is null
  // throughout, so the expected faults must be found before anything is read.
  CompressedFileHeader header{};
  header.block_count = 2;
  header.block_anchors = {100, 200, 200};
  header.block_deltas = {0, 50, 100};
  std::vector<std::uint8_t> buffer(BLOCK_DATA_BYTES);
  EXPECT_EQ(ReadCompressedBlock(header, 0, context, nullptr), ERROR_READ_CONTEXT);  // no output yet
  InitDecodeBlock(context, buffer.data());
  EXPECT_EQ(ReadCompressedBlock(header, 2, context, nullptr), ERROR_READ_BLOCK_NUMBER);
  // No block was read, so the size is set by hand; it makes 1 to 8192 the accepted lengths, and 0
  // and 8193 lie just outside.
  context->expected_size = 8192;
  EXPECT_EQ(CompleteBlockDecode(0, header, context), ERROR_COMPLETE_LENGTH);
  EXPECT_EQ(CompleteBlockDecode(8193, header, context), ERROR_COMPLETE_LENGTH);
  context->decode_marker = 0;
  // Length 1 is in range, so the fault can come from the cleared marker alone.
  EXPECT_EQ(CompleteBlockDecode(1, header, context), ERROR_COMPLETE_CONTEXT);
  EXPECT_EQ(ReadCompressedBlock(header, 0, context, nullptr), ERROR_READ_CONTEXT);
  FreeDecodeBlock(context);
}

}  // namespace
}  // namespace tolvex::testing
