// Small books for the book tests: a layout writer independent of the engine's creation code,
// keys of moves from a position, and a fixture that points the book handles at such files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "book/book_files.h"
#include "tests/control/test_directory.h"
#include "tests/search/search_harness.h"

namespace tolvex::testing {

struct FixtureRecord {
  std::uint64_t key;
  int play_count;
  int flags;
  float learned;
};

// The bytes of a book holding the records: index, clusters in slot order, version word.
std::string LayOutBook(std::vector<FixtureRecord> records, std::int32_t version = BOOK_VERSION);

// The book key of the move (text) by the side to move from the root block's position.
std::uint64_t KeyOfMove(const char* move_text, int wtm);
// The keys of a line of moves played from the position (white to move unless it says "b").
std::vector<std::uint64_t> LineKeys(const std::string& fen, const std::vector<std::string>& moves);

struct ReadCluster {
  std::int32_t offset;
  std::vector<FixtureRecord> records;
};
// Every cluster of a book file's bytes, read without the engine's reader.
std::vector<ReadCluster> ClustersOf(const std::string& bytes);
// The record of key in a book's bytes; play_count -1 when it is missing.
FixtureRecord RecordOf(const std::string& bytes, std::uint64_t key);

inline const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
constexpr int BOTH_RESULTS = 0xA0;  // won by white and by black

class BookTest : public SearchRecordTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes the bytes as name in the test directory and opens it "rb+" as the handle.
  std::FILE* OpenBook(const std::string& name, const std::string& bytes, std::FILE*& handle);
  std::string ReadBack(const std::string& name) const;
  TestDirectory directory_;
};

}  // namespace tolvex::testing
