/*
 * Builds the process-wide state that search tests run on and puts it back to a known start between
 * tests. EnsureSearchProcess has to run first, because resetting the settings and loading a
 * position both work through control_block and the root block held in it; later calls find the
 * pointers set and allocate nothing. A test then resets, loads a position and searches, and
 * MaskSearchTimes makes the captured text comparable by blotting out the clock values.
 */
#include "tests/search/search_harness.h"

#include <algorithm>
#include <iterator>
#include <regex>
#include <string>

#include "board/lookup_tables.h"
#include "board/position_setup.h"
#include "common/words.h"
#include "search/hash_sizing.h"
#include "search/search_settings.h"
#include "search/split_blocks.h"
#include "search/transposition_table.h"

namespace tolvex::testing {

void EnsureSearchProcess() {
  if (control_block == nullptr) {
    control_block = new ControlBlock{};
    SmpBlock* root = new SmpBlock{};
    root->in_use = 1;
    root->split_ply = 1;
    control_block->block_table[0] = root;
    BuildBoardTables();
  }
  if (hash_memory == nullptr) AllocateHashTablesAtStartup();
}

void EnsureBoardTables() { EnsureSearchProcess(); }

void ResetSearchSettings() {
  // The split blocks handed to threads stay theirs; everything else starts afresh.
  SmpBlock* blocks[BLOCK_TABLE_SIZE];
  // Parked in a local array across SetControlDefaults, so that RootBlock() further down still
  // finds the block stored in slot 0.
  std::copy(std::begin(control_block->block_table), std::end(control_block->block_table), blocks);
  SetControlDefaults();
  std::copy(std::begin(blocks), std::end(blocks), control_block->block_table);
  ponder_enabled = 1;
  usage_percent = 0;
  tournament_on = 0;
  analyzing = 0;
  annotating = 0;
  post_thinking = 0;
  kibitz_level = 0;
  ics_mode = 0;
  ics_channel = 0;
  depth_limit = 0;
  node_limit = 0;
  drawscore = 1;
  previous_pv = {};
  previous_score = 0;
  last_mate_score = 0;
  root_move_filter = 0;
  prior_opponent_move = 0;
  solution_count = 0;
  solutions_avoid = 0;
  test_exit_count = 99;
  trojan_check_previous = 0;
  check_extension = 4;
  onerep_extension = 3;
  mate_extension = 3;
  null_depth_min = 12;
  null_depth_max = 16;
  reduce_mindepth = 4;
  reduce_value = 4;
  split_blocks_handed_out = 0;
  SmpBlock* root = RootBlock();
  for (auto& killers : root->killer_moves) killers = {};
  root->node_count = 0;
  root->stop_requested = 0;
  root->owner_thread = 0;
  // Entries left by an earlier search would change the node counts and perhaps the move of the
  // next one.
  WipeHashTables();
}

void LoadTestPosition(const std::string& fen) {
  EnsureBoardTables();
  WordBuffers buffers;
  const int count = BreakLineIntoWords(fen.c_str(), " ", buffers.words);
  SmpBlock* root = RootBlock();
  LoadPositionFromFen(root->ply_status, count, buffers.words, 0);
  // The FEN is loaded into ply 0, while moves are parsed and made from ply 1, which therefore
  // needs its own copy.
  root->ply_status[1] = root->ply_status[0];
  root->repetition_count = 0;
}

std::string MaskSearchTimes(const std::string& text) {
  // Group 1 keeps the margin, depth and arrow; the six characters after it are the time. "10->
  // 12.34   0.35" becomes "10-> TTTTTT   0.35".
  static const std::regex search_line(R"(^(               [ 0-9]\d(   |-> ))(......))");
  static const std::regex named(R"((time=|elap=|nps=|time limit |time surplus )[^ \n]+)");
  static const std::regex limit(R"(\(([0-9.:]+)\))");
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool newline = end != std::string::npos;
    if (!newline) end = text.size();
    std::string line = text.substr(start, end - start);
    line = std::regex_replace(line, search_line, "$1TTTTTT");
    line = std::regex_replace(line, named, "$1T");
    // Turns "(1:30)" into "(T)"; "(+0.00)" stays, as the plus sign is outside the character class.
    if (line.find("time limit") != std::string::npos) line = std::regex_replace(line, limit, "(T)");
    out += line;
    if (newline) out += '\n';
    start = end + 1;
  }
  return out;
}

}  // namespace tolvex::testing
