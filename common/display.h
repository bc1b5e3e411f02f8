// The board diagram written to the console or the log.
#pragma once

#include "common/board_state.h"

namespace tolvex {

enum class DiagramTarget { kConsole, kLog };

// The console copy goes out unmasked and unlogged; the log copy only when a log is open.
void RenderBoardDiagram(DiagramTarget target, const BoardState& position);

}  // namespace tolvex
