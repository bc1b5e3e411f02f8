// Decoding one block of a compressed tablebase part into its table bytes.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>

#include "tablebase/compressed_file_header.h"

namespace tolvex {

constexpr int TB_BLOCK_SIZE = 8192;
// Room behind a block in a cache node's data area; the decoder itself never writes past the
// end position it is given.
constexpr int BLOCK_OVERRUN_ROOM = 36;
constexpr int BLOCK_DATA_BYTES = TB_BLOCK_SIZE + BLOCK_OVERRUN_ROOM;
constexpr std::uint32_t DECODE_BLOCK_MARKER = 0x79A3F29D;
constexpr int DECODE_POOL_SIZE = 64;

constexpr int ERROR_INIT_NO_CONTEXT = 0x36007;
constexpr int ERROR_ALLOCATE_NO_PLACE = 0x37107;
constexpr int ERROR_ALLOCATE_MEMORY = 0x37405;
constexpr int ERROR_ALLOCATE_INIT = 0x37707;
constexpr int ERROR_READ_CONTEXT = 0x38607;
constexpr int ERROR_READ_BLOCK_NUMBER = 0x38907;
constexpr int ERROR_READ_SEEK = 0x39402;
constexpr int ERROR_READ_SHORT = 0x39602;
constexpr int ERROR_COMPLETE_CONTEXT = 0x3AE07;
constexpr int ERROR_COMPLETE_LENGTH = 0x3B107;
// A coded block that reads past its data or copies from before its start.
constexpr int ERROR_BLOCK_DATA = 0x3B406;

struct DecodeBlock {
  std::uint8_t* out_start;
  std::int32_t out_produced;
  std::int32_t out_size;
  std::int32_t out_block;
  std::uint8_t* output_buffer;
  std::int32_t expected_size;
  std::uint8_t* block_input;
  std::int32_t compressed_size;
  std::uint8_t* write_ptr;
  const std::uint8_t* copy_source;
  std::int32_t copy_pending;
  BitReader bits;
  bool data_fault;  // the coded data left its block
  std::int32_t block_index;
  std::uint32_t decode_marker;
  std::array<std::uint8_t, TB_BLOCK_SIZE> input_area;
};

// Contexts free to take; null while in use. Guarded by decode_pool_lock.
extern DecodeBlock* decode_block_pool[DECODE_POOL_SIZE];
extern std::atomic<std::int32_t> decode_pool_lock;

int AllocateDecodeBlock(DecodeBlock** context);
void FreeDecodeBlock(DecodeBlock* context);
int InitDecodeBlock(DecodeBlock* context, std::uint8_t* output_buffer);
int ReadCompressedBlock(const CompressedFileHeader& header, std::int64_t block, DecodeBlock* context,
                        std::FILE* file);
// Decodes until write_ptr reaches end; may be called again with a later end.
void DecodeBlockData(const CompressedFileHeader& header, DecodeBlock* context, std::uint8_t* end);
int CompleteBlockDecode(int wanted, const CompressedFileHeader& header, DecodeBlock* context);

DecodeBlock* TakePooledDecodeBlock();
void ReturnPooledDecodeBlock(DecodeBlock* context);

}  // namespace tolvex
