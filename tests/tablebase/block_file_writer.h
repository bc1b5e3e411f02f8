// A test-side writer of compressed tablebase parts, written apart from the engine's reader: its
// own bit writer, checksum, Huffman construction and canonical codes.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace tolvex::testing {

struct BlockFileOptions {
  // Match distances d0..d23 in bytes.
  std::array<int, 24> distances = {1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 24, 32,
                                   48, 64, 96, 128, 256, 512, 1024, 2048, 3000, 4096, 6000, 8000};
  bool use_matches = true;
  std::set<int> stored_blocks;  // written as they are, whatever coding would give
  int min_match = 3;
  int block_log = 13;  // written as B; the blocks themselves stay 8192 bytes
};

struct BlockFile {
  std::vector<std::uint8_t> bytes;
  std::uint32_t header_size = 0;
  std::vector<std::uint32_t> block_offsets;  // file offset of every block, and the end
  std::vector<bool> stored;                  // block written as it is
  std::array<std::uint8_t, 1024> code_lengths{};
};

// The table bytes in blocks of 8192, coded with one code for the whole file.
BlockFile WriteBlockFile(const std::vector<std::uint8_t>& table, const BlockFileOptions& options = {});

// The file's checksum of a byte range, computed bit by bit.
std::uint32_t BitwiseBlockChecksum(const std::uint8_t* bytes, std::size_t length);
// Writes the header checksum again after a test changed header bytes.
void ResealHeader(BlockFile& file);

void SaveBlockFile(const BlockFile& file, const std::string& name);

}  // namespace tolvex::testing
