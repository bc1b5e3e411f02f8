#include "control/game_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "board/position_setup.h"
#include "book/book_files.h"
#include "book/book_learning.h"
#include "book/book_settings.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "common/print.h"
#include "common/search_hooks.h"
#include "control/saved_game_settings.h"
#include "control/server_lines.h"
#include "platform/file_identity.h"
#include "search/transposition_table.h"

namespace tolvex {

namespace {

// Nine characters of text plus a newline, so record 3 starts at byte 30. The format in
// WriteGameRecord must keep exactly this length.
constexpr int RECORD_SIZE = 10;

// The game's records as the file holds them. The file is a copy: a full disk or a size
// limit must not lose a move that history, take-backs and savegame need.
std::string record_bytes;
// The current file stopped taking writes: it is left alone until the next one is opened.
bool file_write_failed = false;

// The link itself is examined, not its target, so a link that points nowhere still counts as a
// taken name.
bool FileExists(const char* name) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(name, error));
}

// The pointer is cleared so that a second close does nothing and the null checks in the record
// routines hold.
void CloseStream(std::FILE*& stream) {
  if (stream != nullptr) std::fclose(stream);
  stream = nullptr;
}

void NoteFileWriteFailure() {
  if (file_write_failed) return;
  file_write_failed = true;
  EmitMessage(SHOW_ALWAYS, "ERROR!  the game file %s cannot be written; moves are kept in memory.\n",
              game_file_name);
}

// Copies bytes [offset, offset + count) of the records into the file.
void CopyRecordsToFile(std::size_t offset, std::size_t count) {
  if (game_history_stream == nullptr || file_write_failed || count == 0) return;
  const bool written = std::fseek(game_history_stream, static_cast<long>(offset), SEEK_SET) == 0 &&
                       std::fwrite(record_bytes.data() + offset, 1, count, game_history_stream) == count &&
                       std::fflush(game_history_stream) == 0;
  if (!written) NoteFileWriteFailure();
}

}  // namespace

int ChooseLogFileNumber() {
  int number = log_number > 0 ? log_number : 1;
  char log_name[PATH_SIZE + 32];
  char game_name[PATH_SIZE + 32];
  for (;; ++number) {
    std::snprintf(log_name, sizeof(log_name), "%s/log.%03d", logpath, number);
    std::snprintf(game_name, sizeof(game_name), "%s/game.%03d", logpath, number);
    if (!FileExists(log_name) && !FileExists(game_name)) break;
  }
  log_number = number + 1;
  return number;
}

// On success game_history_stream is open, but log_stream may be null: a log that fails for a
// reason other than EEXIST does not stop the game.
int ClaimGameFilePair(int number) {
  for (;; ++number) {
    std::snprintf(log_file_name, sizeof(log_file_name), "%s/log.%03d", logpath, number);
    std::snprintf(game_file_name, sizeof(game_file_name), "%s/game.%03d", logpath, number);
    // Exclusive creation claims the number: another engine in the same directory that
    // tested the same number gets EEXIST and goes on to the next, and nothing is truncated.
    game_history_stream = std::fopen(game_file_name, "w+x");
    if (game_history_stream == nullptr) {
      if (errno == EEXIST) continue;
      return -1;
    }
    log_stream = std::fopen(log_file_name, "wx");
    if (log_stream != nullptr || errno != EEXIST) return number;
    // A log of this number appeared after all: the pair goes to the next number.
    CloseStream(game_history_stream);
    // Without this an empty game file would stay behind under a number that was given up.
    std::remove(game_file_name);
  }
}

void OpenNextGameFiles() {
  CloseStream(log_stream);
  CloseStream(game_history_stream);
  const int number = ClaimGameFilePair(ChooseLogFileNumber());
  if (number < 0) {
    WriteDirect("ERROR, unable to open game history file, exiting\n");
    control_block->stop_search = 1;
    control_block->threads_exit = 1;
    std::exit(1);
  }
  log_number = number + 1;
  file_write_failed = false;
  CopyRecordsToFile(0, record_bytes.size());
}

bool WriteGameRecord(long index, const char* text) {
  if (index < 0 || index >= GAME_RECORD_LIMIT) return false;
  const std::size_t offset = static_cast<std::size_t>(index) * RECORD_SIZE;
  // A jump in move numbers leaves a hole of zero bytes, as it would in the file.
  if (record_bytes.size() < offset + RECORD_SIZE) record_bytes.resize(offset + RECORD_SIZE, '\0');
  char record[RECORD_SIZE + 1];
  std::snprintf(record, sizeof(record), "%9.9s\n", text);
  record_bytes.replace(offset, RECORD_SIZE, record, RECORD_SIZE);
  CopyRecordsToFile(offset, RECORD_SIZE);
  return true;
}

void RecordGameMove(int move_number, int wtm, const char* text) {
  WriteGameRecord(GameRecordIndex(move_number, wtm), text);
}

bool ReadGameRecord(long index, char* word, int size) {
  word[0] = 0;
  if (index < 0 || index >= GAME_RECORD_LIMIT || size < 2) return false;
  const std::size_t offset = static_cast<std::size_t>(index) * RECORD_SIZE;
  if (offset >= record_bytes.size()) return false;
  char record[RECORD_SIZE + 1];
  const std::size_t count = record_bytes.copy(record, RECORD_SIZE, offset);
  record[count] = 0;
  // The hole a jump in move numbers leaves holds no word.
  const char* start = record + std::strspn(record, " \n");
  const std::size_t length = std::strcspn(start, " \n");
  if (length == 0) return false;
  const std::size_t kept = length < static_cast<std::size_t>(size - 1) ? length : static_cast<std::size_t>(size - 1);
  std::memcpy(word, start, kept);
  word[kept] = 0;
  return true;
}

bool IsMoveRecord(long index) {
  char word[RECORD_SIZE + 1];
  return ReadGameRecord(index, word, sizeof(word)) && std::strcmp(word, "pass") != 0;
}

bool IsPassRecord(long index) {
  char word[RECORD_SIZE + 1];
  return ReadGameRecord(index, word, sizeof(word)) && std::strcmp(word, "pass") == 0;
}

void StartGameRecordAfresh() { record_bytes.clear(); }

std::string KeptGameRecords() { return record_bytes; }

void PutBackGameRecords(const std::string& records) {
  record_bytes = records;
  CopyRecordsToFile(0, record_bytes.size());
}

void TogglePassRecord() {
  const long index = GameRecordIndex(control_block->game_move_number, game_wtm);
  if (index > 0 && IsPassRecord(index - 1)) {
    if (game_wtm) control_block->game_move_number -= 1;
  } else {
    WriteGameRecord(index, "pass");
    if (!game_wtm) control_block->game_move_number += 1;
  }
  game_wtm = !game_wtm;
}

void StartFreshGame() {
  ControlBlock* control = control_block;
  SmpBlock* root = RootBlock();
  new_game_pending = 0;
  if ((learning_flags & LEARN_BOOK) && control->moves_since_book != 0) {
    const int white_view = control->engine_plays_white ? played_move_score : -played_move_score;
    LearnBook(white_view, 0, 0, LEARN_AT_GAME_END);
  }
  if (ics_mode) WriteDirect("*whisper Hello from Tolvex v%s !\n", version_text);
  if (xboard_mode)
    WriteDirect("%stellicsnoalias set 1 Tolvex v%s (%d cpus)\n", ServerLinePrefix(), version_text,
                control->thread_count > 1 ? control->thread_count : 1);
  control->moves_since_book = 0;
  game_finished = 0;
  game_over_result = nullptr;
  ClearLearningRecord();
  ponder_move = 0;
  played_move_score = 0;
  previous_pv.pathl = 0;
  previous_pv.path_depth = 0;
  start_fen[0] = 0;
  // The players' tags stay for the next game; its result is not known yet.
  std::snprintf(tag_result, TAG_SIZE, "%s", "*");
  SetUpStartPosition(&root->ply_status[0]);
  WipeHashTables();
  game_wtm = 1;
  control->game_move_number = 1;
  control->own_clock = control->control_time;
  control->opponent_clock = control->control_time;
  force_mode = 0;
  control->trojan_check_on = 0;
  control->opponent_is_computer = 0;
  ReviewBooksAtNewGame();
  active_books_stream = books_bin_file;
  control->draw_value[0] = 0;
  control->draw_value[1] = 0;
  control->moves_to_control = control->control_moves;
  StartGameRecordAfresh();
  if (game_has_moves) OpenNextGameFiles();
  RestoreSavedGameSettings();
  control->best_move_depth = 0;
  root->node_count = 0;
  root->cutoff_count = 0;
  root->first_move_cutoff_count = 0;
  game_has_moves = 0;
  resign_streak = 0;
  draw_streak = 0;
  usage_percent = 0;
  predicted_count = 0;
  control->pv_text[0] = 0;
}

bool RefuseOwnGameFile(const char* name) {
  if (!NamesOpenFile(name, log_stream) && !NamesOpenFile(name, game_history_stream)) return false;
  EmitMessage(SHOW_ALWAYS, "ERROR!  %s is the log or game file being written; it is not read.\n", name);
  return true;
}

}  // namespace tolvex
