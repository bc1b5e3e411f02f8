/*
 * Reads, checks and applies new values for the rows of eval_terms, and prints or writes those rows
 * as text. A command goes from RunEvaluationCommand to ChangeEvalTerm, which checks the row, the
 * value count and the values before it stores them and calls ApplyEvalTermChange to refresh what
 * depends on them. Both file writers share WriteTermValues, whose lines have the same word order
 * that ChangeEvalTerm takes. Square tables are entered and written rank 8 first but stored rank 1
 * first, and StorageIndex converts between the two.
 */
#include "eval/term_editing.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/control_block.h"
#include "common/format.h"
#include "common/game_state.h"
#include "common/pending_file.h"
#include "common/piece_values.h"
#include "common/print.h"
#include "eval/eval_terms.h"

namespace tolvex {

namespace {

// The standard decimal conversion (text that is no number is 0), kept inside 32 bits.
int ReadNumber(const char* word) {
  errno = 0;
  const long value = std::strtol(word, nullptr, 10);
  // Without the limits a huge row number could wrap into a valid one where long has 64 bits:
  // 4294967297 would become 1, but here it becomes INT_MAX and is refused as a row.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// A term value by the same conversion, refused (with its error line) outside the range a
// score may take.
bool ReadTermValue(const char* word, int& value) {
  // A successful conversion leaves errno alone, so an old ERANGE would refuse a good value. On
  // refusal the caller's value stays unchanged.
  errno = 0;
  const long long read = std::strtoll(word, nullptr, 10);
  if (errno == ERANGE || read < -MAX_SCORE_SETTING || read > MAX_SCORE_SETTING) {
    EmitMessage(SHOW_ALWAYS, "ERROR.  evaluation value %s is outside %d .. %d\n", word, -MAX_SCORE_SETTING,
                MAX_SCORE_SETTING);
    return false;
  }
  value = static_cast<int>(read);
  return true;
}

// A code of 0 gives 1 value, 8 gives 8 and -64 gives 64.
int ValueCount(const EvalTermRow& row) {
  return row.size_code == 0 ? 1 : row.size_code < 0 ? -row.size_code : row.size_code;
}

// The storage index of the i-th value as it is entered, printed and saved: square tables
// run rank 8 first.
int StorageIndex(const EvalTermRow& row, int i) {
  if (row.size_code != EVAL_TERM_SQUARE_TABLE) return i;
  // Mirrors the rank and keeps the file: entry 0 is stored at 56 (a8), entry 10 at 50 and entry 63
  // at 7 (h1).
  return (7 - i / 8) * 8 + i % 8;
}

// Writes no line end, because one caller adds just a newline and the other adds the title first.
void WriteTermValues(std::FILE* file, const EvalTermRow& row, int number) {
  if (row.size_code == 0) {
    std::fprintf(file, "evaluation %3d %7d", number, row.values[0]);
    return;
  }
  std::fprintf(file, "evaluation %3d ", number);
  for (int i = 0; i < ValueCount(row); ++i) std::fprintf(file, "%d ", row.values[StorageIndex(row, i)]);
}

void ShowTermValues(const EvalTermRow& row) { ShowIntegerTable(row.values, row.size_code); }

}  // namespace

// The root board holds its material as a stored sum, which would keep the old piece values until
// recounted. Positive codes add and negative ones subtract; nothing happens while there is no root
// block.
void RederiveGameMaterial() {
  if (control_block == nullptr || RootBlock() == nullptr) return;
  BoardState& b = RootBlock()->board_state;
  int material = 0;
  for (int s = 0; s < 64; ++s) {
    const int code = b.board[s];
    if (code > 0) material += MaterialValueOfCode(code);
    if (code < 0) material -= MaterialValueOfCode(-code);
  }
  b.material_evaluation = material;
}

void ApplyEvalTermChange(int row) {
  RebuildDerivedEvalTables();
  // Records scored with the old values must not match again; 0 is kept for cleared ones.
  if (++pawn_term_generation == 0) pawn_term_generation = 1;
  if (row >= 1 && row <= 5) RederiveGameMaterial();
}

int ChangeEvalTerm(int word_count, char** words) {
  const int number = word_count > 1 ? ReadNumber(words[1]) : 0;
  // The range test must come first, since it guards the table access. A missing or non-numeric row
  // word reads as row 0.
  if (number < 0 || number >= EVAL_TERM_ROWS || eval_terms[number].values == nullptr) {
    EmitMessage(SHOW_ALWAYS, "ERROR.  evaluation term %d is not defined\n", number);
    return 0;
  }
  const EvalTermRow& row = eval_terms[number];
  if (row.size_code == 0) {
    if (word_count != 3) {
      WriteDirect("this eval term requires exactly 1 value.\n");
      return 0;
    }
    int value = 0;
    if (!ReadTermValue(words[2], value)) return 0;
    if (!loading_personality) EmitMessage(SHOW_GENERAL, "%s old:%d  new:%d\n", row.term_title, row.values[0], value);
    row.values[0] = value;
  } else {
    const int count = ValueCount(row);
    // The two extra words are the command and the row number, so a square table needs 66 words.
    if (word_count != count + 2) {
      WriteDirect("this eval term (%s [%d]) requires exactly %d values.\n", row.term_title, number, count);
      return 0;
    }
    int value = 0;
    // A first pass only checks, so that a bad value late in the list cannot leave the row half
    // changed. The second pass converts the same words into their storage places.
    for (int i = 0; i < count; ++i)
      if (!ReadTermValue(words[i + 2], value)) return 0;
    if (!loading_personality) {
      WriteDirect("%2d  %s\n", number, row.term_title);
      WriteDirect("old:\n");
      ShowTermValues(row);
    }
    for (int i = 0; i < count; ++i) ReadTermValue(words[i + 2], row.values[StorageIndex(row, i)]);
    if (!loading_personality) {
      WriteDirect("new:\n");
      ShowTermValues(row);
    }
  }
  ApplyEvalTermChange(number);
  return 1;
}

void ListEvalTerms() {
  for (int number = 0; number < EVAL_TERM_ROWS; ++number) {
    const EvalTermRow& row = eval_terms[number];
    // A row without a title is empty and is skipped; one with a title but no values is a group
    // heading.
    if (row.term_title == nullptr) continue;
    if (row.values == nullptr) {
      WriteDirect("------------%s\n", row.term_title);
    } else if (row.size_code == 0) {
      WriteDirect("%3d  %s %7d\n", number, row.term_title, row.values[0]);
    } else {
      WriteDirect("%3d  %s\n", number, row.term_title);
      ShowTermValues(row);
    }
  }
  WriteDirect("\n");
}

int SaveEvalTermFile(const char* name) {
  char path[PATH_SIZE + 8];
  std::snprintf(path, sizeof(path), "%s.prs", name);
  // The name must stay below PATH_SIZE so that the suffix fits in the 8 spare bytes; a longer one
  // would have been cut by snprintf and is refused before any file is opened.
  if (std::strlen(name) >= PATH_SIZE) {
    WriteDirect("ERROR.  Unable to open %s for writing\n", name);
    return 0;
  }
  // Written beside the old file, which is replaced only once every term is on disk.
  PendingFile file(path);
  if (file.get() == nullptr) {
    WriteDirect("ERROR.  Unable to open %s for writing\n", name);
    return 0;
  }
  WriteDirect("saving to file \"%s\"\n", path);
  for (int number = 0; number < EVAL_TERM_ROWS; ++number) {
    const EvalTermRow& row = eval_terms[number];
    if (row.values == nullptr) continue;
    WriteTermValues(file.get(), row, number);
    std::fputc('\n', file.get());
  }
  std::fputs("exit", file.get());
  if (!file.Commit()) {
    WriteDirect("ERROR!  unable to write %s.\n", path);
    return 0;
  }
  return 1;
}

void WritePersonalityTermLines(std::FILE* file) {
  for (int number = 0; number < EVAL_TERM_ROWS; ++number) {
    const EvalTermRow& row = eval_terms[number];
    if (row.values == nullptr) continue;
    WriteTermValues(file, row, number);
    std::fprintf(file, "  -> %s\n", row.term_title);
  }
}

int TakePersonalityLine(std::FILE* file, char* line, int capacity) {
  int length = 0, c = 0;
  bool any = false;
  while ((c = std::fgetc(file)) != EOF) {
    any = true;
    if (c == '\n') break;
    // Characters beyond the capacity are still read but dropped, so the next call starts at the
    // next line.
    if (length < capacity - 1) line[length++] = static_cast<char>(c == '\r' ? ' ' : c);
  }
  line[length] = 0;
  // A blank line has read its newline and returns 1 with empty text; only a call that reads
  // nothing returns 0. A last line without a newline still counts.
  if (!any) return 0;
  if (char* arrow = std::strstr(line, "->")) *arrow = 0;
  return 1;
}

void RunEvaluationCommand(int word_count, char** words) {
  if (word_count == 2 && std::strcmp(words[1], "list") == 0) {
    ListEvalTerms();
  } else if (word_count == 3 && std::strcmp(words[1], "save") == 0) {
    SaveEvalTermFile(words[2]);
  } else {
    // "list" or "save" with the wrong number of words also lands here, where the word reads as row
    // 0.
    ChangeEvalTerm(word_count, words);
  }
}

}  // namespace tolvex
