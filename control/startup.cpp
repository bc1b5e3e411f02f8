#include "control/startup.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "board/lookup_tables.h"
#include "board/position_setup.h"
#include "book/book_files.h"
#include "book/book_settings.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "common/input.h"
#include "common/input_file.h"
#include "common/numa_layout.h"
#include "common/print.h"
#include "common/words.h"
#include "eval/eval_terms.h"
#include "control/command_handlers.h"
#include "control/game_files.h"
#include "control/game_loop.h"
#include "control/saved_game_settings.h"
#include "control/interpreter.h"
#include "platform/file_access.h"
#include "platform/page_memory.h"
#include "platform/shell.h"
#include "search/hash_sizing.h"

namespace tolvex {

namespace {

char command_word_storage[COMMAND_WORD_COUNT][COMMAND_WORD_SIZE];

// destination must hold PATH_SIZE bytes; an unset variable leaves its present value alone.
void CopyEnvironment(const char* variable, char* destination) {
  const char* value = std::getenv(variable);
  if (value != nullptr) std::snprintf(destination, PATH_SIZE, "%s", value);
}

SmpBlock* AllocateRootBlock() {
  auto* memory = static_cast<unsigned char*>(AllocatePages(sizeof(SmpBlock) + 127));
  const auto address = reinterpret_cast<std::uintptr_t>(memory);
  // The 127 spare bytes leave room to start on a multiple of 128: an address with remainder 40
  // moves up by 88. The outer remainder turns a shift of 128 into 0 when the memory is already
  // aligned.
  auto* block = new (memory + ((128 - address % 128) % 128)) SmpBlock();
  block->in_use = 1;
  block->stop_requested = 0;
  block->split_ply = 1;
  block->active_helpers = 0;
  block->owner_thread = 0;
  return block;
}

// command_words holds only pointers, so this has to run before the first line is broken into
// words.
void AllocateCommandWords() {
  for (int i = 0; i < COMMAND_WORD_COUNT; ++i) {
    command_word_storage[i][0] = 0;
    command_words[i] = command_word_storage[i];
  }
}

// The interpreter reads command_line, so the line is copied there first. Only an unknown command
// is reported here; other results go back to the caller. unknown_format must contain exactly one
// %s.
int RunStartupLine(const char* line, const char* unknown_format) {
  std::snprintf(command_line, COMMAND_LINE_SIZE, "%s", line);
  const int result = InterpretCommand(RootBlock());
  if (result == CMD_NOT_COMMAND) WriteDirect(unknown_format, line);
  return result;
}

void RunArgumentPass(int argc, char** argv, bool before_startup) {
  for (int i = 1; i < argc; ++i) {
    const char* word = argv[i];
    // Chosen by the command the word is, in any form the keyword table takes for it.
    const bool early = RunsBeforeStartup(word);
    bool runs;
    if (before_startup)
      runs = early;
    else
      runs = std::strcmp(word, "c") != 0 && !early;
    if (runs) RunStartupLine(word, "ERROR \"%s\" is unknown command-line option\n");
  }
  display_board_state = RootBlock()->board_state;
}

void RunRcPass(bool before_startup) {
  char name[PATH_SIZE + 16];
  std::snprintf(name, sizeof(name), "%s/tolvex.rc", rcfile_path);
  // Read twice, the file is reported once.
  bool missing = false;
  std::FILE* rc = before_startup ? OpenInputFile(name, missing) : OpenRegularFileForReading(name).stream;
  if (rc != nullptr && PushCommandStream(rc, 0)) {
    char line[COMMAND_LINE_SIZE];
    while (TakeInputLine(line, 1) > 0) {
      const bool early = SetsDirectory(line);
      if (early != before_startup) continue;
      RunStartupLine(line, "ERROR \"%s\" is unknown rc-file option\n");
      if (ReadingStandardInput()) break;
    }
  }
  // The game begins at the console, whatever a start-up line opened.
  if (!before_startup)
    while (!ReadingStandardInput()) CloseCommandFile();
}

void RememberGameDefaults() {
  RememberSavedGameSettings();
  new_game_pending = 0;
}

// Looked for where "personality load" reads it, in the personality folder; its absence is
// no fault.
void LoadDefaultPersonality() {
  char path[PATH_SIZE + 16];
  std::snprintf(path, sizeof(path), "%s/tolvex.prs", perspath);
  bool missing = false;
  std::FILE* personality = OpenInputFile(path, missing);
  if (personality == nullptr) return;
  std::fclose(personality);
  EmitMessage(SHOW_ALWAYS, "using default personality file \"tolvex.prs\"\n");
  std::snprintf(command_line, COMMAND_LINE_SIZE, "%s", "personality load tolvex.prs");
  InterpretCommand(RootBlock());
}


}  // namespace

bool RunsBeforeStartup(const char* line) {
  static WordBuffers words;
  const char* keyword = KeywordOfLine(line, words);
  if (keyword == nullptr) return false;
  // "log" with a number picks the first files' number; any other "log" opens or removes
  // files, which only makes sense once start-up has opened its own.
  if (std::strcmp(keyword, "log") == 0) return std::isdigit(static_cast<unsigned char>(words.words[1][0])) != 0;
  return IsDirectoryKeyword(keyword);
}

bool SetsDirectory(const char* line) {
  static WordBuffers words;
  const char* keyword = KeywordOfLine(line, words);
  return keyword != nullptr && IsDirectoryKeyword(keyword);
}

// Needs the root block and the path settings in place. The board tables are built before the start
// position is set up.
void PrepareEngineAtStartup() {
  SetControlDefaults();
  BuildBoardTables();
  SmpBlock* root = RootBlock();
  root->split_point_lock = 0;
  // Cleared first: setting up the position stores its key as the list's first entry.
  ClearKillersAndRepetitions();
  SetUpStartPosition(&root->ply_status[0]);
  // A ply's list ends where the next one starts, so equal starts leave ply 1 with an empty list.
  root->ply_list_start[1] = root->move_store;
  root->ply_list_start[2] = root->move_store;
  OpenBookFilesAtStartup();
  OpenNextGameFiles();
  // "score" and the test suites need the tables before any search; thread 0's split
  // blocks come with the parallel search.
  AllocateHashTablesAtStartup();
  RebuildDerivedEvalTables();
  control_block->threads_ready += 1;
}

int Main(int argc, char** argv) {
  // A log or game file that reaches the size limit stops being written; the game goes on.
  IgnoreFileSizeSignal();
  const char* book_directory = std::getenv("TOLVEX_BOOK_PATH");
  DiscoverNumaNodes();
  control_block = new (AllocatePages(sizeof(ControlBlock))) ControlBlock();
  if (book_directory != nullptr) std::snprintf(bookpath, PATH_SIZE, "%s", book_directory);
  CopyEnvironment("TOLVEX_LOG_PATH", logpath);
  CopyEnvironment("TOLVEX_TB_PATH", tbpath);
  CopyEnvironment("TOLVEX_RC_PATH", rcfile_path);
  if (std::getenv("TOLVEX_XBOARD") != nullptr || (argc > 1 && std::strcmp(argv[1], "xboard") == 0)) {
    WriteDirect("feature done=0\n");
    features_sent = 0;
  }
  control_block->block_table[0] = AllocateRootBlock();
  command_source = stdin;
  AllocateCommandWords();
  RunArgumentPass(argc, argv, true);
  RunRcPass(true);
  PrepareEngineAtStartup();
  RunArgumentPass(argc, argv, false);
  game_has_moves = 0;
  RunRcPass(false);
  const int cpus = control_block->thread_count > 1 ? control_block->thread_count : 1;
  EmitMessage(SHOW_GENERAL, "\nTolvex v%s (%d cpus)\n\n", version_text, cpus);
  if (ics_mode) WriteDirect("*whisper Hello from Tolvex v%s! (%d cpus)\n", version_text, cpus);
  RememberGameDefaults();
  LoadDefaultPersonality();
  RunGameLoop();
  return 0;
}

}  // namespace tolvex
