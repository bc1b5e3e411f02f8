// The "perft" command: counts the leaves of the legal-move tree of the game position.
#include <cinttypes>
#include <cstdint>

#include "common/control_block.h"
#include "common/game_state.h"
#include "common/print.h"
#include "control/command_handlers.h"
#include "control/command_support.h"
#include "control/interpreter.h"
#include "platform/clock.h"
#include "tools/perft.h"

namespace tolvex {

namespace {

// Each ply of the count uses one slice of the root block's move lists and one status
// entry; deeper counts would run past them.
constexpr int PERFT_DEPTH_LIMIT = MAX_SEARCH_PLY;

// The start of the count on a fresh tick, so that the time is not short by part of one.
std::uint32_t WaitForTickChange() {
  const std::uint32_t first = ReadTickMilliseconds();
  std::uint32_t now = first;
  while (now == first) now = ReadTickMilliseconds();
  return now;
}

}  // namespace

int HandlePerft(SmpBlock* root) {
  const std::uint32_t start = WaitForTickChange();
  if (command_word_count < 2) {
    WriteDirect("usage:  perftest <depth>\n");
    return CMD_DONE;
  }
  root->ply_status[1] = root->ply_status[0];
  root->ply_list_start[1] = root->move_store;
  const int depth = WordToInteger(command_words[1]);
  if (depth < 1 || depth > PERFT_DEPTH_LIMIT) {
    EmitMessage(SHOW_GENERAL, "usage:  perft <maxply>\n");
    return CMD_DONE;
  }
  perft_total = 0;
  CountPerftLeaves(root, 1, depth, game_wtm);
  const std::uint32_t end = ReadTickMilliseconds();
  WriteDirect("total moves=%" PRIu64 "  time=%.2f\n", perft_total, (end - start) * 0.001);
  return CMD_DONE;
}

}  // namespace tolvex
