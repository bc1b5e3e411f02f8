// The "perft" command, which counts the leaves of the legal-move tree of the game position,
// and "perf", the raw speed of the move generator and of making and unmaking moves.
#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstdint>

#include "board/make_move.h"
#include "board/move_generation.h"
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

// "perf" repeats each measurement this many times.
constexpr int PERF_ROUNDS = 4000000;

std::uint64_t WaitForProcessClockChange() {
  const std::uint64_t first = ReadProcessMilliseconds();
  std::uint64_t now = first;
  while (now == first) now = ReadProcessMilliseconds();
  return now;
}

// The moves of the game position's side, generated into the list of ply 1.
int GenerateRootMoves(SmpBlock* root, int wtm) {
  MoveWord* const list = root->ply_list_start[1];
  return static_cast<int>(ListAllMoves(root, 1, wtm, list) - list);
}

// The two lines of one measurement: the total and the rate, in 32-bit counts.
void ReportSpeed(const char* what, int moves, int rounds, std::uint64_t milliseconds) {
  const long long total = static_cast<long long>(moves) * rounds;
  const double seconds = static_cast<double>(std::max<std::uint64_t>(milliseconds, 1)) / 1000.0;
  const double rate = std::min(static_cast<double>(total) / seconds, static_cast<double>(INT_MAX));
  WriteDirect("%s %d moves, time=%.2f seconds\n", what, static_cast<int>(std::min<long long>(total, INT_MAX)),
              static_cast<double>(milliseconds) / 1000.0);
  WriteDirect("%s %d moves per second\n", what, static_cast<int>(rate));
}

}  // namespace

void MeasureMoveSpeed(SmpBlock* root, int rounds) {
  const int wtm = game_wtm;
  // Moves are made at ply 1 so that the status the generator reads there stays the game's.
  root->ply_status[1] = root->ply_status[0];
  root->ply_list_start[1] = root->move_store;
  int count = 0;
  std::uint64_t start = WaitForProcessClockChange();
  for (int i = 0; i < rounds; ++i) count = GenerateRootMoves(root, wtm);
  ReportSpeed("generated", count, rounds, ReadProcessMilliseconds() - start);
  const MoveWord* const list = root->ply_list_start[1];
  start = WaitForProcessClockChange();
  for (int i = 0; i < rounds; ++i) {
    count = GenerateRootMoves(root, wtm);
    for (int m = 0; m < count; ++m) {
      ApplyMove(root, list[m], 1, wtm);
      RetractMove(root, list[m], 1, wtm);
    }
  }
  ReportSpeed("generated/made/unmade", count, rounds, ReadProcessMilliseconds() - start);
}

int HandlePerf(SmpBlock* root) {
  MeasureMoveSpeed(root, PERF_ROUNDS);
  return CMD_DONE;
}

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
