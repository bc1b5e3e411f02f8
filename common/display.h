// The board diagram written to the log and the console.
#pragma once

#include <cstdio>

#include "common/board_state.h"

namespace tolvex {

void RenderBoardDiagram(std::FILE* stream, BoardState position);

}  // namespace tolvex
