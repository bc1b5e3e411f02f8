// Line input from the console and from command files, and the poll for waiting input.
#include <cstdlib>
#include <cstring>

#include "common/control_block.h"
#include "common/game_state.h"
#include "common/input.h"
#include "common/print.h"
#include "platform/console_input.h"
#include "platform/file_identity.h"

namespace tolvex {

namespace {

constexpr int REFILL_BYTES = 512;
constexpr int LINE_LIMIT = COMMAND_LINE_SIZE - 1;
// Room for the longest line kept plus one refill, so a refill never meets a full buffer.
constexpr int PENDING_SIZE = LINE_LIMIT + REFILL_BYTES + 1;

// Each source keeps its own pending text, so the lines a file has already buffered are
// neither lost nor mixed into the file it opens.
struct InputSource {
  std::FILE* stream;
  int shell_allowed;
  FileEnd end_rule;
  int ended;       // the stream is at its end; its last unterminated line may still be pending
  int discarding;  // dropping the rest of a line that was too long
  int length;
  char pending[PENDING_SIZE];
};

InputSource sources[COMMAND_FILE_DEPTH + 1] = {};
int source_depth = 0;
char shell_line[COMMAND_LINE_SIZE] = "";
int shell_permission = 0;

void ResetSource(InputSource& source, std::FILE* stream, int shell_allowed, FileEnd end_rule) {
  source.stream = stream;
  source.shell_allowed = shell_allowed;
  source.end_rule = end_rule;
  source.ended = 0;
  source.discarding = 0;
  source.length = 0;
  source.pending[0] = 0;
}

// Code that sets command_source itself, as the single-stream design had it, replaces the
// file being read (or, with standard input, closes every file); lines of the file it sets
// never reach the shell.
void AdoptAssignedSource() {
  if (source_depth == 0) {
    sources[0].stream = stdin;
    sources[0].shell_allowed = 1;
  }
  std::FILE* assigned = command_source;
  if (assigned == nullptr || assigned == sources[source_depth].stream) return;
  if (assigned == stdin) {
    // The top file was closed by whoever assigned; the ones it had opened are still ours.
    sources[source_depth].stream = nullptr;
    while (source_depth > 0) {
      if (sources[source_depth].stream != nullptr) std::fclose(sources[source_depth].stream);
      ResetSource(sources[source_depth--], nullptr, 0, FileEnd::kReported);
    }
    return;
  }
  if (source_depth == 0) ++source_depth;
  ResetSource(sources[source_depth], assigned, 0, FileEnd::kReported);
}

InputSource& Current() {
  AdoptAssignedSource();
  return sources[source_depth];
}

void SyncCommandSource() { command_source = sources[source_depth].stream; }

void DropFront(InputSource& source, int count) {
  std::memmove(source.pending, source.pending + count, static_cast<std::size_t>(source.length - count));
  source.length -= count;
  source.pending[source.length] = 0;
}

void DropDiscardedTail(InputSource& source) {
  if (!source.discarding) return;
  const void* newline = std::memchr(source.pending, '\n', static_cast<std::size_t>(source.length));
  if (newline == nullptr) {
    source.length = 0;
    source.pending[0] = 0;
    return;
  }
  DropFront(source, static_cast<int>(static_cast<const char*>(newline) - source.pending) + 1);
  source.discarding = 0;
}

void PopSource() {
  InputSource& source = sources[source_depth];
  if (source_depth > 0) {
    if (source.stream != nullptr) std::fclose(source.stream);
    source.stream = nullptr;
    --source_depth;
  }
  source.length = 0;
  source.pending[0] = 0;
  source.ended = 0;
  source.discarding = 0;
  SyncCommandSource();
}

// Hands out the first count bytes as a line and drops them (and skip more) from the front.
void HandOut(InputSource& source, char* destination, int count, int skip) {
  const int kept = count < LINE_LIMIT ? count : LINE_LIMIT;
  std::memcpy(destination, source.pending, static_cast<std::size_t>(kept));
  destination[kept] = 0;
  if (char* carriage = std::strchr(destination, '\r')) *carriage = ' ';
  DropFront(source, count + skip);
  shell_permission = source.shell_allowed;
  if (shell_permission) std::memcpy(shell_line, destination, static_cast<std::size_t>(kept) + 1);
}

// A whole line from the current source's pending text, if there is one.
bool CutPendingLine(InputSource& source, char* destination) {
  DropDiscardedTail(source);
  const void* newline = std::memchr(source.pending, '\n', static_cast<std::size_t>(source.length));
  if (newline != nullptr) {
    HandOut(source, destination, static_cast<int>(static_cast<const char*>(newline) - source.pending), 1);
    return true;
  }
  if (source.length >= LINE_LIMIT) {
    HandOut(source, destination, LINE_LIMIT, 0);
    source.discarding = 1;
    return true;
  }
  if (source.ended && source.length > 0) {
    HandOut(source, destination, source.length, 0);
    return true;
  }
  return false;
}

// Someone can type while a search runs: at a terminal, or an interface in xboard or server
// mode; "batch on" keeps such searches from looking.
bool InputCanInterruptSearch() {
  return (xboard_mode || ics_mode || StandardInputIsTerminal()) && !batch_flag;
}

bool HasWholeLine(const InputSource& source) {
  return std::memchr(source.pending, '\n', static_cast<std::size_t>(source.length)) != nullptr ||
         (source.ended && source.length > 0);
}

}  // namespace

bool RefillInputBuffer() {
  InputSource& source = Current();
  if (source.ended) return false;
  int room = PENDING_SIZE - 1 - source.length;
  if (room > REFILL_BYTES) room = REFILL_BYTES;
  if (room <= 0) return true;
  const long count = ReadStreamBytes(source.stream, source.pending + source.length, static_cast<std::size_t>(room));
  if (count < 0) {
    EmitMessage(SHOW_ALWAYS, "ERROR!  input I/O stream is unreadable, exiting.\n");
    if (control_block != nullptr) {
      control_block->stop_search = 1;
      control_block->threads_exit = 1;
    }
    std::exit(1);
  }
  if (count == 0) {
    // Remembered, also for standard input: a terminal's end (Ctrl-D) is read only once, and
    // whoever reads next must still meet it.
    source.ended = 1;
    return false;
  }
  source.length += static_cast<int>(count);
  source.pending[source.length] = 0;
  return true;
}

int TakeInputLine(char* destination, int wait) {
  destination[0] = 0;
  for (;;) {
    InputSource& source = Current();
    if (CutPendingLine(source, destination)) return 1;
    if (source.ended) {
      // A command file hands reading back to the source that opened it. The end of standard
      // input, or of a file whose reader waits for its end, is reported once, to a waiting
      // call; a poll leaves it for that call.
      if (source_depth > 0 && source.end_rule == FileEnd::kResumesOpener) {
        PopSource();
        continue;
      }
      if (!wait) return 0;
      PopSource();
      return -1;
    }
    if (!wait) {
      if (PollPendingInput() == 0) return 0;
      RefillInputBuffer();
      if (CutPendingLine(Current(), destination)) return 1;
      if (!Current().ended) return 0;
      continue;
    }
    RefillInputBuffer();
  }
}

int PollPendingInput() {
  InputSource& source = Current();
  // A search for a move ends by itself; it sees input only where someone can type during it,
  // and never the next lines of a command file. Analysis and pondering end only by input,
  // so they, and the check before pondering, see it whatever the input is.
  const bool own_search = control_block != nullptr && control_block->own_move_search.load() != 0;
  if (own_search && (source_depth > 0 || !InputCanInterruptSearch())) return 0;
  if (source.ended || source_depth > 0 || HasWholeLine(source)) return 1;
  return CountWaitingInputBytes();
}

int PushCommandStream(std::FILE* stream, int shell_allowed, FileEnd end_rule) {
  Current();
  if (source_depth >= COMMAND_FILE_DEPTH) {
    std::fclose(stream);
    EmitMessage(SHOW_ALWAYS, "ERROR!  command files nested more than %d deep\n", COMMAND_FILE_DEPTH);
    return 0;
  }
  ResetSource(sources[++source_depth], stream, shell_allowed, end_rule);
  SyncCommandSource();
  return 1;
}

bool CommandFileBeingRead(const char* name) {
  Current();
  for (int depth = 1; depth <= source_depth; ++depth)
    if (NamesOpenFile(name, sources[depth].stream)) return true;
  return false;
}

void CloseCommandFile() {
  Current();
  if (source_depth > 0) PopSource();
}

int ReadingStandardInput() {
  Current();
  return source_depth == 0;
}

int TakeShellPermission(const char* line) {
  const int allowed = shell_permission && std::strcmp(line, shell_line) == 0;
  shell_permission = 0;
  return allowed;
}

}  // namespace tolvex
