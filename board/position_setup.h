// Establishing a position from outside: the start position, FEN, re-derivation, set-up rules.
#pragma once

#include <cstdint>

#include "common/board_state.h"
#include "common/smp_block.h"

namespace tolvex {

void SetUpStartPosition(PlyStatus* status);
void LoadPositionFromFen(PlyStatus* status, int word_count, char** words, int keep);

// What became of a FEN: taken, its placement unreadable, or read but illegal.
enum class FenLoad { kLoaded, kUnread, kIllegal };
// LoadPositionFromFen without the fallback: a FEN that is not taken leaves the position,
// its status and the side to move as they were.
FenLoad ReadFenPosition(PlyStatus* status, int word_count, char** words, int keep);
void RederiveBoardState(PlyStatus* status);

// What a set-up replaces at the root: the position, its status, the side to move and the
// repetition list, kept so that a position that is not taken can be put back whole.
class RootPositionSnapshot {
 public:
  explicit RootPositionSnapshot(const SmpBlock* root);
  void Restore(SmpBlock* root) const;

 private:
  BoardState board_;
  PlyStatus status_;
  int wtm_;
  std::int32_t repetition_count_;
  decltype(SmpBlock::repetition_keys) repetition_keys_;
};
int ReportSetUpFaults(const BoardState* position);

}  // namespace tolvex
