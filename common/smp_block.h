// The per-thread search record (an "SMP block") and the small records it is made of.
#pragma once

#include <atomic>
#include <cstdint>

#include "common/board_state.h"
#include "common/pawn_record.h"
#include "common/types.h"

namespace tolvex {

constexpr int SPLIT_BLOCKS_PER_THREAD = 64;

// No side of a legal position has more than 9 queens, 2 rooks, 2 bishops, 2 knights and a
// king: 9*27 + 2*14 + 2*13 + 2*8 + 8 + 2 castlings = 323 pseudo-legal moves at most, so a
// slice of this size per ply can never overflow.
constexpr int MAX_MOVES_PER_POSITION = 328;
// One slice per ply 1..64, one spare, and the scratch list of the mate test last.
constexpr int MATE_TEST_SCRATCH = (MAX_SEARCH_PLY + 1) * MAX_MOVES_PER_POSITION;
constexpr int MOVE_STORE_SIZE = MATE_TEST_SCRATCH + MAX_MOVES_PER_POSITION;

// How a principal variation ends: at a searched leaf, at a hash table hit, at a tablebase hit.
enum PathEndKind : std::uint8_t { PATH_END_SEARCHED = 0, PATH_END_HASH_HIT = 1, PATH_END_TABLEBASE_HIT = 2 };

struct PvLine {
  MoveWord path_moves[MAX_SEARCH_PLY + 1];
  std::uint8_t path_end_kind;  // a PathEndKind
  std::uint8_t pathl;
  std::uint8_t path_depth;
};

struct KillerPair {
  MoveWord first;
  MoveWord second;
};

struct MovePickState {
  std::int32_t phase;
  std::int32_t good_captures_left;
  MoveWord* cursor;
};

struct alignas(128) SmpBlock {
  BoardState board_state;
  std::uint64_t hash_key_before[67];
  std::uint64_t repetition_keys[256];
  std::uint64_t both_pawns;
  std::uint64_t node_count;
  std::uint64_t pawn_hash_key_before[67];
  PawnHashRecord pawn_record;
  PlyStatus ply_status[67];
  MovePickState next_status[MAX_SEARCH_PLY + 1];
  PvLine pv_lines[MAX_SEARCH_PLY + 1];
  std::int32_t repetition_count;
  MoveWord current_move[MAX_SEARCH_PLY + 1];
  MoveWord hash_table_move[MAX_SEARCH_PLY + 1];
  MoveWord* ply_list_start[MAX_SEARCH_PLY + 2];
  std::int32_t futile_move;
  std::int32_t single_reply;
  std::uint64_t cutoff_count;
  std::uint64_t first_move_cutoff_count;
  std::uint64_t eval_count;
  std::uint64_t tb_probe_count;
  std::uint64_t tb_hit_count;
  std::uint64_t check_ext_count;
  std::uint64_t onerep_ext_count;
  std::uint64_t mate_ext_count;
  std::uint64_t pp_ext_count;
  std::uint64_t reduce_try_count;
  std::uint64_t reduce_done_count;
  KillerPair killer_moves[MAX_SEARCH_PLY + 1];
  MoveWord move_store[MOVE_STORE_SIZE];
  std::int32_t move_scores[MAX_MOVES_PER_POSITION];
  std::uint8_t ply_in_check[MAX_SEARCH_PLY + 1];
  std::uint8_t move_phase[MAX_SEARCH_PLY + 1];
  std::int32_t split_best_value;
  std::int32_t white_king_defects;
  std::int32_t black_king_defects;
  std::int32_t black_king_tropism;
  std::int32_t white_king_tropism;
  std::int32_t endgame_flag;
  std::int32_t white_attacking;
  std::int32_t black_attacking;
  std::int32_t root_move_slot;
  std::atomic<std::int32_t> split_point_lock;
  std::int32_t owner_thread;
  std::atomic<std::uint8_t> stop_requested;
  char current_root_san[16];
  char root_progress_text[19];
  SmpBlock* helper_blocks[CPUS];
  SmpBlock* parent_block;
  std::atomic<std::int32_t> active_helpers;  // read by the owner spinning at its split
  std::int32_t split_alpha;
  std::int32_t split_beta;
  std::int32_t split_start_value;
  std::int32_t split_wtm;
  std::int32_t split_depth;
  std::int32_t split_ply;
  std::int32_t split_mate_threat;
  std::int32_t in_use;
};

}  // namespace tolvex
