// Decoding one block of a compressed tablebase part: read, decode literals and matches, and
// resume where an earlier call stopped.
#include "tablebase/block_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/spin_lock.h"

namespace tolvex {

// Turns one compressed block into table bytes in steps, stopping at the byte the caller needs.
// ReadCompressedBlock loads the block and resets the decode state; CompleteBlockDecode then drives
// DecodeBlockData up to the wanted length and may be called again with a larger one. The bit
// position, the write position and any unfinished match stay in the DecodeBlock between calls, so
// a context must not be shared by two decodes at once. Idle contexts wait in a pool guarded by a
// spin lock.
DecodeBlock* decode_block_pool[DECODE_POOL_SIZE];
std::atomic<std::int32_t> decode_pool_lock{0};

namespace {

constexpr int LITERAL_SYMBOLS = 256;
constexpr int FIRST_MATCH_SLOT = 8;  // symbol >> 5 of the first match symbol
constexpr int SHORT_MATCH_LIMIT = 14;
constexpr int LONG_MATCH_BASE = 14;

bool Valid(const DecodeBlock* context) { return context != nullptr && context->decode_marker == DECODE_BLOCK_MARKER; }

// Copies up to the end position; the rest stays pending for the next call.
void CopyMatch(DecodeBlock* c, const std::uint8_t* source, std::int64_t length, const std::uint8_t* end) {
  const std::int64_t room = end - c->write_ptr;
  const std::int64_t now = std::min(length, room);
  // Copies byte by byte in ascending order because source and destination may overlap: at distance
  // 1 each copied byte is the source of the next, which repeats one value. A block copy would
  // break this.
  for (std::int64_t i = 0; i < now; ++i) *c->write_ptr++ = *source++;
  c->copy_source = source;
  c->copy_pending = static_cast<std::int32_t>(length - now);
}

// Codes 0 to 14 mean lengths 1 to 15. Above that the ranges join without gaps: code 15 takes one
// extra bit for 16 or 17, code 16 takes two for 18 to 21.
std::int64_t MatchLength(BitReader& bits, int code) {
  if (code <= SHORT_MATCH_LIMIT) return code + 1;
  const int extra = code - LONG_MATCH_BASE;
  return (std::int64_t{1} << extra) + TakeBits(bits, extra) + LONG_MATCH_BASE;
}

}  // namespace

int AllocateDecodeBlock(DecodeBlock** context) {
  if (context == nullptr) return ERROR_ALLOCATE_NO_PLACE;
  auto* fresh = new (std::nothrow) DecodeBlock{};
  if (fresh == nullptr) return ERROR_ALLOCATE_MEMORY;
  // The context starts without an output buffer, and ReadCompressedBlock refuses it until a later
  // InitDecodeBlock supplies one.
  if (InitDecodeBlock(fresh, nullptr) != 0) {
    delete fresh;
    return ERROR_ALLOCATE_INIT;
  }
  tb_decoder_bytes += static_cast<std::int64_t>(sizeof(DecodeBlock));
  *context = fresh;
  return 0;
}

void FreeDecodeBlock(DecodeBlock* context) { delete context; }

int InitDecodeBlock(DecodeBlock* context, std::uint8_t* output_buffer) {
  if (context == nullptr) return ERROR_INIT_NO_CONTEXT;
  context->output_buffer = output_buffer;
  context->block_input = context->input_area.data();
  context->out_start = nullptr;
  context->out_produced = context->out_size = context->out_block = context->block_index = -1;
  context->copy_pending = 0;
  context->data_fault = false;
  context->decode_marker = DECODE_BLOCK_MARKER;
  return 0;
}

int ReadCompressedBlock(const CompressedFileHeader& header, std::int64_t block, DecodeBlock* context,
                        std::FILE* file) {
  if (!Valid(context) || context->output_buffer == nullptr) return ERROR_READ_CONTEXT;
  if (block < 0 || block >= header.block_count) return ERROR_READ_BLOCK_NUMBER;
  context->block_index = static_cast<std::int32_t>(block);
  // The final block may be shorter than the others, so its decoded size is kept separately in the
  // header.
  context->expected_size = block == header.block_count - 1 ? header.last_block_size : header.block_size;
  const std::uint64_t offset = CompressedBlockOffset(header, block);
  const std::uint64_t length = CompressedBlockOffset(header, block + 1) - offset;
  if (length > context->input_area.size() || context->expected_size > TB_BLOCK_SIZE) return ERROR_READ_SHORT;
  context->compressed_size = static_cast<std::int32_t>(length);
  static_assert(sizeof(long) >= sizeof(std::int64_t), "file offsets need 64 bits");
  if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return ERROR_READ_SEEK;
  if (std::fread(context->block_input, 1, length, file) != length) return ERROR_READ_SHORT;
  context->write_ptr = context->output_buffer;
  context->out_produced = 0;
  // Equal sizes mark a block stored uncoded. Moving write_ptr to its end makes DecodeBlockData
  // return at its first test, so the raw bytes are not read as codes.
  if (context->compressed_size == context->expected_size) {
    std::memcpy(context->output_buffer, context->block_input, length);
    context->write_ptr += length;
    context->out_produced = static_cast<std::int32_t>(length);
  }
  context->copy_pending = 0;
  context->data_fault = false;
  context->out_block = context->block_index;
  context->out_start = context->output_buffer;
  context->out_size = context->expected_size;
  return 0;
}

void DecodeBlockData(const CompressedFileHeader& header, DecodeBlock* c, std::uint8_t* end) {
  if (c->write_ptr >= end || c->data_fault) return;
  // Nothing written yet means the bit reader must be started; otherwise it goes on from its saved
  // position, after the rest of a match that the previous end cut off.
  if (c->write_ptr == c->output_buffer) {
    StartBitReader(c->bits, c->block_input, c->block_input + c->compressed_size);
  } else if (c->copy_pending != 0) {
    CopyMatch(c, c->copy_source, c->copy_pending, end);
  }
  BitReader& bits = c->bits;
  while (c->write_ptr < end) {
    const int symbol = DecodeSymbol(bits, header.decode_table.data(), CODE_INDEX_BITS);
    if (symbol < LITERAL_SYMBOLS) {
      *c->write_ptr++ = static_cast<std::uint8_t>(symbol);
    } else {
      // A match symbol holds the distance slot above its low five bits: 303 >> 5 is 9, giving slot
      // 1, and 303 & 31 gives length code 15.
      const int slot = (symbol >> 5) - FIRST_MATCH_SLOT;
      const std::int64_t length = MatchLength(bits, symbol & 31);
      const std::int64_t distance = -std::int64_t{header.distances[slot]};
      // Distances are stored negated. One that is zero or reaches before the output buffer fails
      // here, before CopyMatch can read from it.
      if (distance <= 0 || distance > c->write_ptr - c->output_buffer) bits.failed = true;
      if (bits.failed) break;
      CopyMatch(c, c->write_ptr - distance, length, end);
    }
    if (bits.failed) break;
  }
  // The fault persists until the next read or init, so a later call cannot resume from a broken
  // bit position.
  if (bits.failed) c->data_fault = true;
}

int CompleteBlockDecode(int wanted, const CompressedFileHeader& header, DecodeBlock* context) {
  if (!Valid(context)) return ERROR_COMPLETE_CONTEXT;
  // The wanted length counts from the start of the block, not from the last call; one already
  // covered decodes nothing more.
  if (wanted <= 0 || wanted > context->expected_size) return ERROR_COMPLETE_LENGTH;
  DecodeBlockData(header, context, context->output_buffer + wanted);
  if (context->data_fault) return ERROR_BLOCK_DATA;
  context->out_start = context->output_buffer;
  context->out_size = context->expected_size;
  return 0;
}

DecodeBlock* TakePooledDecodeBlock() {
  SpinLockGuard guard(decode_pool_lock);
  for (DecodeBlock*& slot : decode_block_pool) {
    if (slot != nullptr) {
      DecodeBlock* taken = slot;
      slot = nullptr;
      return taken;
    }
  }
  return nullptr;
}

void ReturnPooledDecodeBlock(DecodeBlock* context) {
  SpinLockGuard guard(decode_pool_lock);
  for (DecodeBlock*& slot : decode_block_pool) {
    // The first empty slot is used, so the pool keeps no order among its contexts.
    if (slot == nullptr) {
      slot = context;
      return;
    }
  }
}

}  // namespace tolvex
