// The one shared control record of the process: what every search thread reads.
#pragma once

#include <atomic>
#include <cstdint>

#include "common/smp_block.h"
#include "common/types.h"

namespace tolvex {

constexpr int ROOT_MOVE_CAPACITY = 33024;
constexpr int BLOCK_TABLE_SIZE = 1 + CPUS * SPLIT_BLOCKS_PER_THREAD;

struct RootMoveEntry {
  std::uint64_t node_count;
  MoveWord entry_move;
  std::uint8_t flags;
};

// Output categories: the bits of display_mask.
constexpr int SHOW_TIME = 0x1;
constexpr int SHOW_CHANGES = 0x2;
constexpr int SHOW_VARIATION = 0x4;
constexpr int SHOW_STATS = 0x8;
constexpr int SHOW_EXTSTATS = 0x10;
constexpr int SHOW_MOVES = 0x20;
constexpr int SHOW_MOVENUM = 0x40;
constexpr int SHOW_GENERAL = 0x80;
constexpr int SHOW_NODES = 0x100;
constexpr int SHOW_PLY1 = 0x200;
constexpr int SHOW_SEARCH_HEAD = 6;
constexpr int SHOW_ALWAYS = 0xfff;
// At start-up everything shows but the node counts and the ply-one move list.
constexpr int SHOW_DEFAULT = SHOW_ALWAYS & ~(SHOW_NODES | SHOW_PLY1);

struct ControlBlock {
  std::atomic<std::int32_t> time_stop_count{};
  std::atomic<std::int32_t> stop_search{};
  std::int32_t search_iteration{};
  std::int32_t root_window_low{};
  std::int32_t root_window_high{};
  std::int32_t root_best_score{};
  std::int32_t root_side{};
  std::int32_t last_iteration_score{};
  // The root writes its entries after every root move; the stop words above are read at
  // every node, so the list starts on a cache line of its own.
  alignas(64) RootMoveEntry root_move_list[ROOT_MOVE_CAPACITY]{};
  std::int32_t root_move_count{};
  std::int32_t easy_move_flag{};
  std::int32_t target_time = 100;
  std::int32_t hard_time_limit{};
  std::int32_t fixed_move_time{};
  std::int32_t next_status_time{};
  std::atomic<std::int32_t> threads_exit{};
  std::uint32_t wait_start_time{};
  std::uint32_t command_time{};
  std::uint32_t move_start_time{};
  std::uint32_t move_end_time{};
  std::uint32_t search_start_time{};
  std::uint32_t display_time{};
  std::uint32_t stats_start_time{};
  std::uint32_t search_elapsed{};
  SmpBlock* block_table[BLOCK_TABLE_SIZE]{};
  // Each group below is written by several threads at splits and merges: a cache line
  // apiece, so no thread's write evicts what another reads at every node.
  alignas(64) std::atomic<SmpBlock*> thread_work[CPUS]{};
  alignas(64) std::atomic<std::int32_t> smp_lock{};
  alignas(64) std::atomic<std::int32_t> output_lock{};
  std::atomic<std::int32_t> root_lock{};
  alignas(64) std::atomic<std::int32_t> split_count{};
  std::atomic<std::int32_t> split_abort_count{};
  std::atomic<std::int32_t> blocks_in_use_peak{};
  // Read after every move of every node that may split.
  alignas(64) std::atomic<std::int32_t> idle_thread_count{};
  alignas(64) std::int32_t helper_threads_started{};
  std::atomic<std::int32_t> threads_ready{};
  std::int32_t engine_plays_white{};
  std::int32_t average_nps{};
  std::int32_t time_check_interval = 1000000;
  std::int32_t current_nps = 1000000;
  // Thread 0 counts this down at every node: a cache line of its own, away from what the
  // other threads read at every node.
  alignas(64) std::int32_t time_check_countdown{};
  alignas(64) std::int32_t hash_age{};
  std::atomic<std::int32_t> own_move_search{};
  std::atomic<std::int32_t> ponder_search{};
  std::atomic<std::int32_t> puzzle_search{};
  std::atomic<std::int32_t> book_search{};
  std::int32_t trojan_check_on{};
  std::int32_t opponent_is_computer{};
  std::int32_t display_mask = SHOW_DEFAULT;
  std::int32_t thread_count{};
  std::int32_t smp_min_depth_percent = 40;
  std::int32_t smp_group_limit = 4;
  std::int32_t smp_root_split = 1;
  std::int32_t noise_threshold = 200000;
  std::int32_t control_moves = 60;
  std::int32_t control_time = 180000;
  std::int32_t own_clock = 180000;
  std::int32_t opponent_clock = 180000;
  std::int32_t moves_to_control = 60;
  std::int32_t secondary_control_moves = 30;
  std::int32_t secondary_control_time = 90000;
  std::int32_t time_increment{};
  std::int32_t control_mode{};
  std::int32_t operator_time{};
  std::int32_t surplus_threshold{};
  std::int32_t draw_value[2]{};
  char pv_text[512]{};
  std::int32_t best_move_depth{};
  std::int32_t game_move_number = 1;
  std::int32_t noise_passed{};
  std::int32_t moves_since_book{};
  std::int32_t timebook_percent{};
  std::int32_t timebook_span{};
};

// Reached afresh by every user; allocated once by Main (or a test fixture) and never freed.
extern ControlBlock* control_block;

// The main thread's root block: block_table[0].
inline SmpBlock* RootBlock() { return control_block->block_table[0]; }

}  // namespace tolvex

namespace tolvex {

// Clears the root block's 65 killer pairs and its repetition list (not the count).
void ClearKillersAndRepetitions();
// Fills the shared record with its start-up values, keeping block_table[0].
void SetControlDefaults();

}  // namespace tolvex
