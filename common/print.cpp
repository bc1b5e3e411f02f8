/*
 * Sends printf-style text to standard output, the log or both, flushing after each write so that
 * output is not held back in a buffer.
 */
#include "common/print.h"

#include <cstdarg>
#include <cstdio>

#include "common/control_block.h"
#include "common/game_state.h"

namespace tolvex {

namespace {

bool CopiesToLog(int category) {
  if (category == SHOW_ALWAYS) return true;
  if (control_block == nullptr) return false;
  return control_block->target_time > 99 || control_block->own_clock > 6000;
}

}  // namespace

void EmitMessage(int category, const char* format, ...) {
  // Without a control block the mask is 0: nothing reaches standard output, though SHOW_ALWAYS
  // text still goes to an open log.
  const int mask = control_block ? control_block->display_mask : 0;
  if (mask & category) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
  }
  std::fflush(stdout);
  if (log_stream != nullptr && CopiesToLog(category)) {
    // The first vfprintf may have used up its argument list, so the log copy starts a fresh one.
    va_list args;
    va_start(args, format);
    std::vfprintf(log_stream, format, args);
    va_end(args);
    std::fflush(log_stream);
  }
}

void WriteDirect(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stdout, format, args);
  va_end(args);
  std::fflush(stdout);
}

void WriteToLog(const char* format, ...) {
  if (log_stream == nullptr) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(log_stream, format, args);
  va_end(args);
  std::fflush(log_stream);
}

}  // namespace tolvex
