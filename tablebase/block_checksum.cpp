// The checksum of compressed tablebase files: a reflected CRC-32 with a shifted table.
#include "tablebase/block_checksum.h"

#include <array>

namespace tolvex {

namespace {

constexpr std::uint32_t CRC32_POLYNOMIAL = 0xEDB88320u;

// The standard table built with the low-bit test inverted: every entry is the standard one
// exclusive-ored with the standard entry 255.
constexpr std::array<std::uint32_t, 256> MakeChecksumTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) == 0 ? CRC32_POLYNOMIAL ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> block_checksum_table = MakeChecksumTable();

}  // namespace

std::uint32_t ComputeBlockChecksum(const std::uint8_t* bytes, std::size_t length) {
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < length; ++i) crc = (crc >> 8) ^ block_checksum_table[(crc ^ bytes[i]) & 0xFF];
  return crc;
}

}  // namespace tolvex
