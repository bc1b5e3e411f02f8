// The book tests' layout writer and key helper.
#include "tests/book/book_fixture.h"

#include <algorithm>
#include <bit>
#include <map>

#include "board/hash_keys.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "book/book_learning.h"
#include "book/book_settings.h"
#include "tests/control/transcript_support.h"

namespace tolvex::testing {

namespace {

// Writes and reads book files byte by byte, works out the keys of moves and resets the engine's
// book state around each test. A book here is an index of 32768 four-byte slots, then clusters
// made of a count and 16-byte records, then a version word, with numbers stored low byte first.
// LayOutBook and ClustersOf are each other's inverse on this layout, while KeyOfMove and LineKeys
// work on the engine's root block. BookTest opens such files through the engine's own global
// handles.
void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

void Append32(std::string& bytes, std::uint32_t value) {
  bytes.resize(bytes.size() + 4);
  Put32(bytes, bytes.size() - 4, value);
}

}  // namespace

std::string LayOutBook(std::vector<FixtureRecord> records, std::int32_t version) {
  // The slot is the top 15 bits of the key, so sorting by the whole key also puts the records in
  // order within their cluster.
  std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
  std::map<int, std::vector<FixtureRecord>> clusters;
  for (const auto& record : records) clusters[static_cast<int>(record.key >> 49)].push_back(record);
  // Filling with 0xff makes an unused slot read as -1.
  std::string bytes(131072, '\xff');
  for (const auto& [slot, members] : clusters) {
    // The offset is taken before anything is appended, so it points at the count word; the first
    // cluster lands at 131072.
    Put32(bytes, 4 * static_cast<std::size_t>(slot), static_cast<std::uint32_t>(bytes.size()));
    Append32(bytes, static_cast<std::uint32_t>(members.size()));
    for (const auto& r : members) {
      Append32(bytes, static_cast<std::uint32_t>(r.key));
      Append32(bytes, static_cast<std::uint32_t>(r.key >> 32));
      // The count has the low 24 bits and the flags the top byte: 9 games with 0xA0 give
      // 0xA0000009. A count above 0xFFFFFF would run into the flags.
      Append32(bytes, static_cast<std::uint32_t>(r.play_count) | static_cast<std::uint32_t>(r.flags) << 24);
      Append32(bytes, std::bit_cast<std::uint32_t>(r.learned));
    }
  }
  Append32(bytes, static_cast<std::uint32_t>(version));
  return bytes;
}

std::uint64_t KeyOfMove(const char* move_text, int wtm) {
  SmpBlock* root = RootBlock();
  const MoveWord move = ParseMoveText(root, 1, move_text, wtm, SILENT_ILLEGAL, GENERATED_MOVES);
  EXPECT_NE(move, 0u) << move_text;
  const std::uint64_t before = root->board_state.hash_key;
  ApplyMove(root, move, 1, wtm);
  const std::uint64_t after = root->board_state.hash_key ^ key_side_to_move[wtm];
  RetractMove(root, move, 1, wtm);
  // The top 16 bits come from the position before the move and the rest from the one after it. All
  // moves from one position thus share a slot, and one cluster holds them together.
  return (after & 0x0000FFFFFFFFFFFFull) | (before & 0xFFFF000000000000ull);
}

std::vector<std::uint64_t> LineKeys(const std::string& fen, const std::vector<std::string>& moves) {
  LoadTestPosition(fen);
  SmpBlock* root = RootBlock();
  int wtm = fen.find(" b ") == std::string::npos;
  std::vector<std::uint64_t> keys;
  for (const std::string& text : moves) {
    keys.push_back(KeyOfMove(text.c_str(), wtm));
    const MoveWord move = ParseMoveText(root, 1, text.c_str(), wtm, SILENT_ILLEGAL, GENERATED_MOVES);
    ApplyMove(root, move, 1, wtm);
    // ApplyMove leaves the new state at ply 2; copying it back lets the next move be parsed and
    // applied at ply 1 again.
    root->ply_status[1] = root->ply_status[2];
    wtm = !wtm;
  }
  // The moves were not taken back, so the start position is loaded afresh, and a caller's own
  // position is lost.
  LoadTestPosition(START_FEN);
  return keys;
}

namespace {

std::uint32_t Get32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // Without the unsigned cast a byte such as 0x80 could be sign-extended and overwrite the higher
  // bits.
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

}  // namespace

std::vector<ReadCluster> ClustersOf(const std::string& bytes) {
  std::vector<ReadCluster> clusters;
  if (bytes.size() < 131072 + 4) return clusters;
  for (std::size_t slot = 0; slot < 32768; ++slot) {
    const auto offset = static_cast<std::int32_t>(Get32(bytes, 4 * slot));
    if (offset <= 0) continue;
    ReadCluster cluster{offset, {}};
    const std::uint32_t count = Get32(bytes, static_cast<std::size_t>(offset));
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t at = static_cast<std::size_t>(offset) + 4 + 16 * i;
      const std::uint64_t key = Get32(bytes, at) | static_cast<std::uint64_t>(Get32(bytes, at + 4)) << 32;
      const std::uint32_t status = Get32(bytes, at + 8);
      cluster.records.push_back({key, static_cast<int>(status & 0xFFFFFF), static_cast<int>(status >> 24),
                                 std::bit_cast<float>(Get32(bytes, at + 12))});
    }
    clusters.push_back(cluster);
  }
  return clusters;
}

FixtureRecord RecordOf(const std::string& bytes, std::uint64_t key) {
  for (const ReadCluster& cluster : ClustersOf(bytes))
    for (const FixtureRecord& record : cluster.records)
      if (record.key == key) return record;
  // A stored count lies between 0 and 0xFFFFFF, so -1 cannot be mistaken for one.
  return {key, -1, 0, 0};
}

void BookTest::SetUp() {
  SearchRecordTest::SetUp();
  LoadTestPosition(START_FEN);
  CloseBookFiles();
  ClearLearningRecord();
  // These are globals that single tests change freely; setting them here keeps one test's choice
  // from reaching the next.
  book_width = 5;
  book_accept_mask = 0xFFFFFFFC;
  book_reject_mask = 3;
  book_selection_mode = 1;
  book_trigger = 20;
  learning_flags = 7;
  frequency_weight = learn_weight = 1.0f;
  evaluation_weight = 0.1f;
  show_book_statistics = 0;
  engine_rating = opponent_rating = 0;
}

void BookTest::TearDown() { CloseBookFiles(); }

std::FILE* BookTest::OpenBook(const std::string& name, const std::string& bytes, std::FILE*& handle) {
  // The file is opened for update because learning writes into it. A handle that is still open has
  // to be closed by the caller first, as it is simply overwritten.
  WriteWholeFile(directory_.File(name), bytes);
  handle = std::fopen(directory_.File(name).c_str(), "rb+");
  return handle;
}

std::string BookTest::ReadBack(const std::string& name) const {
  // Learned values may still sit in the stream's buffer, where a separate read of the file would
  // miss them.
  if (book_bin_stream != nullptr) std::fflush(book_bin_stream);
  return ReadWholeFile(directory_.File(name));
}

}  // namespace tolvex::testing
