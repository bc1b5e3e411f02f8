// The log and help files and the directories: "log", "help", "bookpath", "perspath",
// "logpath" and "tbpath".
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "common/control_block.h"
#include "common/file_handle.h"
#include "common/game_state.h"
#include "common/input.h"
#include "common/input_file.h"
#include "common/pending_file.h"
#include "common/print.h"
#include "common/words.h"
#include "control/command_handlers.h"
#include "control/command_support.h"
#include "control/game_files.h"
#include "control/interpreter.h"
#include "control/number_words.h"
#include "platform/file_access.h"

namespace tolvex {

namespace {

constexpr const char* HELP_FILE_NAME = "tolvex.hlp";
constexpr const char* HELP_TOPIC_END = "<end>";
constexpr int HELP_LINE_SIZE = 128;
constexpr int HELP_PAGE_LINES = 23;
constexpr int LOG_LINE_SIZE = 512;
// Log numbers count up from the one set here: far from the end of an int.
constexpr std::int64_t MAX_LOG_NUMBER = 1000000;

// A new numbered log and game history file; the game's records go on in the new one (the
// file is filled from the records kept in memory as it opens).
void StartNewLog() { OpenNextGameFiles(); }

// Only a log this process opened (its creation is exclusive) and has just closed is
// deleted.
void StopLog() {
  if (log_stream == nullptr) return;
  std::fclose(log_stream);
  log_stream = nullptr;
  std::remove(log_file_name);
}

// The last count lines of the current log, to standard output or to a new file.
void ShowLogTail(int count, const char* output_name) {
  if (count <= 0) return;
  FileHandle log(std::fopen(log_file_name, "r"));
  if (!log) return;
  std::deque<std::string> lines;
  std::string line;
  char piece[LOG_LINE_SIZE];
  while (std::fgets(piece, sizeof(piece), log.get()) != nullptr) {
    line += piece;
    if (line.back() != '\n') continue;
    line.pop_back();
    if (const auto carriage = line.find('\r'); carriage != std::string::npos) line[carriage] = ' ';
    lines.push_back(line);
    if (lines.size() > static_cast<std::size_t>(count)) lines.pop_front();
    line.clear();
  }
  if (!line.empty()) lines.push_back(line);
  if (lines.size() > static_cast<std::size_t>(count)) lines.pop_front();
  if (output_name == nullptr) {
    for (const std::string& text : lines) WriteDirect("%s\n", text.c_str());
    return;
  }
  PendingFile output(output_name);
  if (output.get() == nullptr) return;
  for (const std::string& text : lines) std::fprintf(output.get(), "%s\n", text.c_str());
  output.Commit();
}

bool ReadHelpLine(std::FILE* file, char* line) {
  if (std::fgets(line, HELP_LINE_SIZE, file) == nullptr) return false;
  line[std::strcspn(line, "\r\n")] = 0;
  return true;
}

// Waits for a line after every page; the end of input ends the paging.
bool PauseAfterPage() {
  static char reply[COMMAND_LINE_SIZE];
  WriteDirect("<return> for more...");
  return TakeInputLine(reply, 1) >= 0;
}

struct DirectoryTarget {
  const char* keyword;
  char* field;
};
const DirectoryTarget directory_targets[] = {
    {"bookpath", bookpath}, {"perspath", perspath}, {"logpath", logpath}, {"tbpath", tbpath}};

// keyword the directory command the line is (whatever form was typed), value the
// directory, several_paths for the "(a;b)" form.
void StoreDirectory(const char* keyword, const char* value, bool several_paths) {
  for (const DirectoryTarget& target : directory_targets) {
    if (several_paths && target.field == perspath) continue;
    if (std::strcmp(keyword, target.keyword) != 0) continue;
    // Start-up cannot go on without its log and game files: a folder that cannot take
    // them is refused, and the one set before is kept.
    if (target.field == logpath && !DirectoryIsWritable(value)) {
      EmitMessage(SHOW_ALWAYS, "ERROR!  %s is not a folder that can be written; logpath stays %s.\n", value,
                  logpath);
      return;
    }
    CopyBounded(target.field, PATH_SIZE, value);
    return;
  }
}

}  // namespace

int HandleLog(SmpBlock*) {
  // The file name of the tail keeps its '/' and ';'.
  command_word_count = BreakLineIntoWords(command_line, " \t=", command_words);
  if (command_word_count < 2) {
    WriteDirect("usage:  log on|off|n [filename]\n");
    return CMD_DONE;
  }
  const char* word = command_words[1];
  if (std::strcmp(word, "on") == 0) {
    StartNewLog();
  } else if (std::strcmp(word, "off") == 0) {
    StopLog();
  } else if (word[0] >= '0' && word[0] <= '9') {
    std::int64_t number = 0;
    if (!ReadIntegerWord(word, 0, MAX_LOG_NUMBER, number)) {
      WriteDirect("usage:  log on|off|n [filename]\n");
    } else if (log_number == 0) {
      log_number = static_cast<int>(number);
    }
  } else {
    ShowLogTail(WordToInteger(word), command_word_count > 2 ? command_words[2] : nullptr);
  }
  return CMD_DONE;
}

int HandleHelp(SmpBlock*) {
  bool missing = false;
  FileHandle file(OpenInputFile(HELP_FILE_NAME, missing));
  if (!file) {
    if (missing) EmitMessage(SHOW_ALWAYS, "ERROR.  Unable to open \"%s\" -- help unavailable\n", HELP_FILE_NAME);
    return CMD_DONE;
  }
  char line[HELP_LINE_SIZE];
  if (command_word_count > 1) {
    const char* topic = command_words[1];
    bool found = false;
    // The end marker of a topic is no topic, though "end" and its abbreviations are in it.
    while (!found && ReadHelpLine(file.get(), line))
      found = line[0] == '<' && std::strcmp(line, HELP_TOPIC_END) != 0 && std::strstr(line, topic) != nullptr;
    if (!found) {
      WriteDirect("Sorry, no help available for \"%s\"\n", topic);
      return CMD_DONE;
    }
  }
  // Waiting for a key inside a search would hold the search while its clock runs and take
  // the next line typed (the opponent's move) as the key: under a search the text comes whole.
  const bool paged = !SearchIsRunning();
  int since_pause = 0;
  while (ReadHelpLine(file.get(), line) && std::strcmp(line, HELP_TOPIC_END) != 0) {
    WriteDirect("%s\n", line);
    if (!paged || ++since_pause < HELP_PAGE_LINES) continue;
    since_pause = 0;
    if (!PauseAfterPage()) break;
  }
  return CMD_DONE;
}

bool IsDirectoryKeyword(const char* keyword) {
  for (const DirectoryTarget& target : directory_targets)
    if (std::strcmp(keyword, target.keyword) == 0) return true;
  return false;
}

int HandleDirectory(SmpBlock*) {
  // The row that chose this handler, taken before the line is split again.
  const char* keyword = MatchCommandKeyword(command_words[0], command_words[1]);
  const bool log_or_book = std::strcmp(keyword, "logpath") == 0 || std::strcmp(keyword, "bookpath") == 0;
  // Once start-up has opened the files, a new folder would only break what opens later.
  if (log_or_book && (log_stream != nullptr || game_history_stream != nullptr)) {
    EmitMessage(SHOW_ALWAYS, "ERROR -- this must be used on command line only\n");
    return CMD_DONE;
  }
  // ';' and '/' stay inside the directory.
  command_word_count = BreakLineIntoWords(command_line, " \t=", command_words);
  if (command_word_count < 2) {
    WriteDirect("usage:  bookpath|perspath|logpath|tbpath <path>\n");
    return CMD_DONE;
  }
  const char* value = command_words[1];
  const char* open = std::strchr(value, '(');
  if (open == nullptr) {
    StoreDirectory(keyword, value, false);
    return CMD_DONE;
  }
  const char* close = std::strchr(open + 1, ')');
  if (close == nullptr) {
    EmitMessage(SHOW_ALWAYS, "ERROR multiple paths must be enclosed in ( and )\n");
    return CMD_DONE;
  }
  const std::string list(open + 1, close);
  StoreDirectory(keyword, list.c_str(), true);
  return CMD_DONE;
}

}  // namespace tolvex
