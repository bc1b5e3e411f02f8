// Tablebase access speed: warm-cache probes per second at 1, 4 and 8 threads, and block
// decoding in megabytes per second: build/bench/tablebase [seconds per figure, default 1].
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "../tests/tablebase/block_file_writer.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "tablebase/block_cache.h"
#include "tablebase/block_decoder.h"
#include "tablebase/tablebase_descriptor.h"
#include "tablebase/tablebase_probe.h"
#include "tablebase/tablebase_registry.h"

namespace {

using namespace tolvex;
using Clock = std::chrono::steady_clock;

constexpr int POSITIONS_PER_THREAD = 4096;
// These are indexes into tablebase_descriptors, so they have to follow the order of that array.
constexpr int KRK = 4;
constexpr int KQK = 5;

// The remainder plus one gives values from 1 to 126. The seed makes the contents repeatable.
std::vector<std::uint8_t> RandomTable(std::uint64_t entries, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(entries);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random() % 126 + 1);  // never "unknown"
  return bytes;
}

void WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(name.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// Kings need a distance of at least two in file or rank. Squares 0 and 9 differ by one in both and
// are refused; squares 0 and 2 are two files apart and pass.
bool KingsApart(int a, int b) { return std::abs((a & 7) - (b & 7)) > 1 || std::abs((a >> 3) - (b >> 3)) > 1; }

// King and queen or rook against a king, either colour stronger; the probes all hit.
std::vector<BoardState> RandomPositions(unsigned seed) {
  std::mt19937 random(seed);
  std::vector<BoardState> positions;
  while (positions.size() < POSITIONS_PER_THREAD) {
    const int wk = random() % 64, bk = random() % 64, piece = random() % 64;
    // A bad draw is thrown away as a whole and all three squares are drawn again, until the vector
    // is full.
    if (wk == bk || piece == wk || piece == bk || !KingsApart(wk, bk)) continue;
    BoardState b{};
    b.white_king = static_cast<std::int8_t>(wk);
    b.black_king = static_cast<std::int8_t>(bk);
    // Two random bits choose colour and piece, so each of the four sets gets about a quarter of
    // the positions. The king squares and this one set are all that is filled in; the other fields
    // of the board keep their initial values.
    Bitboard& set = random() % 2 ? (random() % 2 ? b.w_queen : b.w_rook) : (random() % 2 ? b.b_queen : b.b_rook);
    set = SquareSet(piece);
    positions.push_back(b);
  }
  return positions;
}

// Runs the workers for the given time and returns their combined probes per second. Each worker
// has its own block and its own positions, seeded from its number, so the threads share nothing
// here but the stop flag and the totals.
double ProbesPerSecond(int threads, double seconds) {
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> total{0};
  std::atomic<std::uint64_t> found_total{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      auto block = std::make_unique<SmpBlock>();
      const std::vector<BoardState> positions = RandomPositions(1000 + t);
      std::uint64_t probes = 0;
      std::uint64_t found = 0;
      // The flag is read once per pass over 4096 positions and the counts are kept in locals,
      // which keeps traffic on shared variables out of the inner loop.
      while (!stop.load(std::memory_order_relaxed)) {
        for (const BoardState& position : positions) {
          block->board_state = position;
          int score = 0;
          // The side to move alternates from probe to probe. As a pass has an even number of
          // positions, a given position is probed with the same side in every pass.
          found += LookUpTablebaseScore(block.get(), 1, static_cast<int>(probes & 1), score);
          ++probes;
        }
      }
      total += probes;
      found_total += found;
    });
  }
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  // The workers add their counts on leaving, so the totals are complete only after the joins. The
  // elapsed time below is likewise read after them and covers the last passes.
  for (auto& worker : workers) worker.join();
  // Random placements include illegal ones (the side not to move in check), which no table holds.
  if (found_total.load() * 2 < total.load()) std::fprintf(stderr, "most probes found nothing\n");
  return static_cast<double>(total.load()) / std::chrono::duration<double>(Clock::now() - start).count();
}

// Writes a compressible table to a block file, then decodes its blocks round and round until the
// time is up.
double DecodeMegabytesPerSecond(const std::string& directory, double seconds) {
  const std::vector<std::uint8_t> table = RandomTable(1563735, 99);
  // Values drawn from a few, with repeats, as real tables are: something to compress.
  std::vector<std::uint8_t> skewed(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    // From entry 17 on, a value divisible by 3 repeats the byte 17 places back; the others are
    // reduced to 0 to 8. So 30 copies an earlier byte and 31 becomes 4.
    skewed[i] = i >= 17 && table[i] % 3 == 0 ? skewed[i - 17] : static_cast<std::uint8_t>(table[i] % 9);
  }
  const std::string name = directory + "/decode.emd";
  testing::SaveBlockFile(testing::WriteBlockFile(skewed), name);
  std::FILE* file = std::fopen(name.c_str(), "rb");
  CompressedFileHeader* header = nullptr;
  if (ReadCompressedFileHeader(&header, file) != 0) return 0;
  DecodeBlock* context = nullptr;
  AllocateDecodeBlock(&context);
  std::vector<std::uint8_t> output(BLOCK_DATA_BYTES);
  std::uint64_t bytes = 0;
  const auto start = Clock::now();
  double elapsed = 0;
  // The index wraps at the block count, so a small file can fill any measuring time.
  for (int k = 0; elapsed < seconds; k = (k + 1) % header->block_count) {
    // The order matters: the context is prepared with the output buffer, the block is read into
    // it, and expected_size is taken from it for the decoding step.
    InitDecodeBlock(context, output.data());
    ReadCompressedBlock(*header, k, context, file);
    CompleteBlockDecode(context->expected_size, *header, context);
    bytes += static_cast<std::uint64_t>(context->expected_size);
    // The clock is read at blocks 0, 64, 128 and so on, to keep its cost out of the figure. The
    // loop can therefore run somewhat past the wanted time, and the result is computed from a
    // fresh reading.
    if ((k & 63) == 0) elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  }
  std::fclose(file);
  return static_cast<double>(bytes) / 1e6 / std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
  const std::filesystem::path directory = std::filesystem::temp_directory_path() / "tolvex-tablebase-bench";
  std::filesystem::create_directories(directory);
  for (int id : {KRK, KQK}) {
    for (int side = 0; side < 2; ++side) {
      // Side 0 gets the suffix .nbw and side 1 .nbb. The seeds id * 2 + side come to 8, 9, 10 and
      // 11, so the four files differ.
      const std::string name = std::string(tablebase_descriptors[id].table_name) + (side ? ".nbb" : ".nbw");
      WriteFile((directory / name).string(), RandomTable(tablebase_descriptors[id].entries[side], id * 2 + side));
    }
  }
  control_block = new ControlBlock{};
  // The table files and the path must be in place before SetUpTablebases looks for tables. A path
  // longer than the buffer is cut but still terminated.
  std::snprintf(tbpath, sizeof(tbpath), "%s", directory.string().c_str());
  SetUpTablebases();
  AllocateTablebaseCacheBuffer(egtb_cache_size);
  SizeTablebaseCache();
  for (int threads : {1, 4, 8}) std::printf("warm-cache probes, %d thread(s): %.2f M/s\n", threads, ProbesPerSecond(threads, seconds) / 1e6);
  std::printf("block decoding: %.1f MB/s\n", DecodeMegabytesPerSecond(directory.string(), seconds));
  std::filesystem::remove_all(directory);
  return 0;
}
