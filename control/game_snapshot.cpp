/*
 * Copies the game's state out of the root block and the globals when a snapshot is constructed,
 * and writes it back on Restore. The whole-game snapshot is built from the position and tag
 * snapshots and adds the fields they leave out. Restore leaves the snapshot unchanged, so it can
 * be repeated.
 */
#include "control/game_snapshot.h"

#include <cstring>

#include "common/control_block.h"
#include "control/game_files.h"
#include "search/iterative_deepening.h"

namespace tolvex {

namespace {

constexpr std::array<char*, 9> tag_fields = {tag_event, tag_site,  tag_date,      tag_round,    tag_white,
                                             tag_black, tag_result, tag_white_elo, tag_black_elo};

}  // namespace

GamePositionSnapshot::GamePositionSnapshot(const SmpBlock* root)
    : position_(root),
      root_side_(control_block->root_side),
      moves_since_book_(control_block->moves_since_book),
      last_mate_score_(last_mate_score),
      previous_pv_(previous_pv) {}

void GamePositionSnapshot::Restore(SmpBlock* root) const {
  position_.Restore(root);
  // Ply 1 may still hold the status of another position, so it becomes a copy of the restored ply
  // 0.
  root->ply_status[1] = root->ply_status[0];
  control_block->root_side = root_side_;
  control_block->moves_since_book = moves_since_book_;
  last_mate_score = last_mate_score_;
  previous_pv = previous_pv_;
  // The record may describe the pawns of a position set up in between, so it is emptied.
  root->pawn_record = PawnHashRecord{};
  RefreshTrojanCheck(root);
}

TagSnapshot::TagSnapshot() {
  static_assert(tag_fields.size() == TAG_COUNT);
  for (std::size_t i = 0; i < TAG_COUNT; ++i) std::memcpy(saved_[i].data(), tag_fields[i], TAG_SIZE);
}

void TagSnapshot::Restore() const {
  for (std::size_t i = 0; i < TAG_COUNT; ++i) std::memcpy(tag_fields[i], saved_[i].data(), TAG_SIZE);
}

GameSnapshot::GameSnapshot(const SmpBlock* root)
    : position_(root),
      move_number_(control_block->game_move_number),
      records_(KeptGameRecords()),
      game_finished_(game_finished),
      game_over_result_(game_over_result) {
  std::memcpy(start_fen_.data(), start_fen, START_FEN_SIZE);
}

void GameSnapshot::Restore(SmpBlock* root) const {
  position_.Restore(root);
  tags_.Restore();
  control_block->game_move_number = move_number_;
  PutBackGameRecords(records_);
  std::memcpy(start_fen, start_fen_.data(), START_FEN_SIZE);
  game_finished = game_finished_;
  // Only the pointer was kept, so the text it names has to outlive the snapshot.
  game_over_result = game_over_result_;
}

}  // namespace tolvex
