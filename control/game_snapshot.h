// What commands that set up other positions on the root block give back to the game when
// they are done.
#pragma once

#include <array>
#include <string>

#include "board/position_setup.h"
#include "common/game_state.h"
#include "common/smp_block.h"

namespace tolvex {

// The game's position with the repetition list, root side, book count, mate score and
// remembered line: a command that rates other positions leaves the game where it stood.
class GamePositionSnapshot {
 public:
  explicit GamePositionSnapshot(const SmpBlock* root);
  void Restore(SmpBlock* root) const;

 private:
  RootPositionSnapshot position_;
  int root_side_;
  int moves_since_book_;
  int last_mate_score_;
  PvLine previous_pv_;
};

// The PGN tag fields as the game's own tags left them.
class TagSnapshot {
 public:
  TagSnapshot();
  void Restore() const;

 private:
  static constexpr std::size_t TAG_COUNT = 9;
  std::array<std::array<char, TAG_SIZE>, TAG_COUNT> saved_;
};

// The whole game: position, move number, record, start position, tags and the end of a
// finished game, for a command that reads other games (their FEN tags set up positions).
class GameSnapshot {
 public:
  explicit GameSnapshot(const SmpBlock* root);
  void Restore(SmpBlock* root) const;

 private:
  GamePositionSnapshot position_;
  TagSnapshot tags_;
  int move_number_;
  std::string records_;
  std::array<char, START_FEN_SIZE> start_fen_;
  int game_finished_;
  const char* game_over_result_;
};

}  // namespace tolvex
