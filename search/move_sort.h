// The stable exchange sort of a move list by score, highest first.
#pragma once

#include <utility>

#include "common/types.h"

namespace tolvex {

// Equal scores keep their list order, which the search's behaviour depends on.
inline void SortMovesByScore(MoveWord* moves, int* scores, int count) {
  for (bool swapped = count > 1; swapped;) {
    swapped = false;
    for (int i = 0; i + 1 < count; ++i) {
      if (scores[i] < scores[i + 1]) {
        std::swap(scores[i], scores[i + 1]);
        std::swap(moves[i], moves[i + 1]);
        swapped = true;
      }
    }
  }
}

}  // namespace tolvex
