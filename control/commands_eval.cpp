// The evaluation-term and personality commands, and "input", which reads back the term
// files that "evaluation save" writes.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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
#include "eval/term_editing.h"
#include "search/search_settings.h"

namespace tolvex {

namespace {

constexpr int PERSONALITY_PATH_SIZE = PATH_SIZE + COMMAND_WORD_SIZE + 8;

// A name with '/' stands as typed; any other is looked for in the personality directory.
void BuildPersonalityPath(char* path, const char* name, bool add_extension) {
  if (std::strchr(name, '/') != nullptr) {
    std::snprintf(path, PERSONALITY_PATH_SIZE, "%s", name);
  } else {
    std::snprintf(path, PERSONALITY_PATH_SIZE, "%s/%s", perspath, name);
  }
  if (add_extension && std::strstr(name, ".prs") == nullptr) {
    const std::size_t length = std::strlen(path);
    std::snprintf(path + length, PERSONALITY_PATH_SIZE - length, ".prs");
  }
}

void SavePersonality(const char* name) {
  char path[PERSONALITY_PATH_SIZE];
  BuildPersonalityPath(path, name, true);
  PendingFile file(path);
  if (file.get() == nullptr) {
    EmitMessage(SHOW_ALWAYS, "ERROR.  Unable to open personality file %s for writing\n", name);
    return;
  }
  WriteDirect("saving personality to file \"%s\"\n", path);
  std::FILE* out = file.get();
  std::fprintf(out, "# Tolvex v%s personality file\n", version_text);
  std::fprintf(out, "extension/onerep      %4.2f\n", onerep_extension / 4.0);
  std::fprintf(out, "extension/check       %4.2f\n", check_extension / 4.0);
  std::fprintf(out, "extension/mate        %4.2f\n", mate_extension / 4.0);
  std::fprintf(out, "selective             %d %d\n", null_depth_min / 4 - 1, null_depth_max / 4 - 1);
  WritePersonalityTermLines(out);
  if (!file.Commit()) EmitMessage(SHOW_ALWAYS, "ERROR!  unable to write %s.\n", path);
}

// An "exit" line would close the command file that is being read around this load; in a
// personality file (a term file loaded as one ends so) it ends the file instead.
bool EndsPersonalityFile(const char* line) {
  WordBuffers words;
  const char* keyword = KeywordOfLine(line, words);
  return keyword != nullptr && std::strcmp(keyword, "exit") == 0;
}

// The files being loaded, outermost first. A file that loads itself (or one that loads it)
// twice would run without end; such a load is refused.
constexpr int PERSONALITY_NESTING = 16;
std::vector<std::string> loading_paths;

bool PersonalityLoadAllowed(const char* path) {
  if (static_cast<int>(loading_paths.size()) >= PERSONALITY_NESTING) return false;
  for (const std::string& open : loading_paths)
    if (open == path) return false;
  return true;
}

void LoadPersonality(SmpBlock* root, const char* name) {
  char path[PERSONALITY_PATH_SIZE];
  BuildPersonalityPath(path, name, false);
  EmitMessage(SHOW_GENERAL, "Loading personality file %s\n", path);
  if (!PersonalityLoadAllowed(path)) {
    EmitMessage(SHOW_ALWAYS, "ERROR.  personality file %s is already being loaded\n", path);
    return;
  }
  if (RefuseOwnGameFile(path)) return;
  FileHandle file(OpenReportedInputFile(path));
  if (file == nullptr) return;
  // The program writes lines far longer than a typed line; each must arrive whole.
  std::vector<char> line(COMMAND_LINE_SIZE);
  loading_paths.emplace_back(path);
  loading_personality = 1;
  while (TakePersonalityLine(file.get(), line.data(), COMMAND_LINE_SIZE)) {
    if (EndsPersonalityFile(line.data())) break;
    RunCommandLine(root, line.data());
  }
  loading_personality = 0;
  loading_paths.pop_back();
}

}  // namespace

int HandleEvaluation(SmpBlock*) {
  // The file name of "save" keeps its '/'.
  if (std::strcmp(command_words[1], "save") == 0)
    command_word_count = BreakLineIntoWords(command_line, " \t;=", command_words);
  RunEvaluationCommand(command_word_count, command_words);
  return CMD_DONE;
}

int HandlePersonality(SmpBlock* root) {
  command_word_count = BreakLineIntoWords(command_line, " \t;=", command_words);
  // Without a name there is no file to name: nothing, as for any other use of the command.
  if (command_word_count < 3) return CMD_DONE;
  char name[COMMAND_WORD_SIZE];
  CopyBounded(name, sizeof(name), command_words[2]);
  if (std::strcmp(command_words[1], "save") == 0) {
    SavePersonality(name);
  } else if (std::strcmp(command_words[1], "load") == 0) {
    LoadPersonality(root, name);
  }
  return CMD_DONE;
}

int HandleInput(SmpBlock*) {
  command_word_count = BreakLineIntoWords(command_line, " \t=", command_words);
  if (command_word_count < 2) {
    WriteDirect("usage:  input <filename>\n");
    return CMD_DONE;
  }
  const char* name = command_words[1];
  if (RefuseOwnGameFile(name)) return CMD_DONE;
  // A file that inputs itself would open again at each of its "input" lines.
  if (CommandFileBeingRead(name)) {
    EmitMessage(SHOW_ALWAYS, "ERROR!  %s is already being read.\n", name);
    return CMD_DONE;
  }
  bool missing = false;
  std::FILE* stream = OpenInputFile(name, missing);
  if (stream != nullptr)
    PushCommandStream(stream, 1, FileEnd::kResumesOpener);
  else if (missing)
    EmitMessage(SHOW_ALWAYS, "file does not exist.\n");
  return CMD_DONE;
}

}  // namespace tolvex
