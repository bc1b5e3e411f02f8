/*
 * Feeds test positions to the engine's search and scores its first move against listed solutions;
 * a separate run prints a mobility term without searching. EPD lines and the title format differ
 * only in how a position and its solutions are read: both fill the global solution list, then
 * share the search and judging steps, which add to one SuiteTotals for the closing summary. A
 * position has to be on the root block before its solution words are read, because they are parsed
 * as moves of game_wtm there. The solution list outlives a suite, so every way out of a suite run
 * passes through EndTestRun.
 */
#include "tools/test_suites.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "board/move_text.h"
#include "board/position_setup.h"
#include "common/book_hooks.h"
#include "common/control_block.h"
#include "common/display.h"
#include "common/file_handle.h"
#include "common/input_file.h"
#include "common/format.h"
#include "common/game_state.h"
#include "common/print.h"
#include "common/search_hooks.h"
#include "common/words.h"
#include "eval/slider_mobility.h"
#include "tools/position_search.h"
#include "search/iterative_deepening.h"
#include "search/transposition_table.h"

namespace tolvex {

namespace {

// Line buffers are one larger than this, for the terminating zero.
constexpr int TEST_LINE_LIMIT = 511;
constexpr int BOX_WIDTH = 69;
constexpr int TITLE_TEXT_LIMIT = 65;

struct SuiteTotals {
  int right = 0;
  int wrong = 0;
  std::uint64_t nodes = 0;
  std::int64_t centiseconds = 0;
  double depth_sum = 0;
};

// One line of at most 511 characters (the rest of a longer one is dropped), the first
// carriage return a blank. False at the end of the file.
bool ReadTestLine(std::FILE* file, char* line) {
  // The character is kept as an int so that EOF stays distinct from every byte value.
  int length = 0, c = 0;
  bool any = false;
  while ((c = std::fgetc(file)) != EOF) {
    // Set even for a bare newline, so a blank line gives an empty string and true, and a last line
    // without a newline is still delivered.
    any = true;
    if (c == '\n') break;
    if (length < TEST_LINE_LIMIT) line[length++] = static_cast<char>(c);
  }
  line[length] = 0;
  if (char* carriage = std::strchr(line, '\r')) *carriage = ' ';
  return any;
}

// Callers test the handle itself for null; the flag only decides whether the message is shown.
FileHandle OpenTestFile(const char* file_name) {
  bool missing = false;
  FileHandle file(OpenInputFile(file_name, missing));
  if (missing) WriteDirect("file %s does not exist.\n", file_name);
  return file;
}

void PrintRule() {
  EmitMessage(SHOW_ALWAYS, "======================================================================\n");
}

void PrintIdBox(const char* id) {
  // The closing mark lands in column 70: for an id of 10 characters, 2 for the opening, 10 and a
  // blank, then 56 of padding make 69. A longer id gets no padding and pushes the mark out.
  const int padding = 66 - static_cast<int>(std::strlen(id));
  PrintRule();
  EmitMessage(SHOW_ALWAYS, "! ");
  EmitMessage(SHOW_ALWAYS, "%s ", id);
  WriteDirect("%*s", padding > 0 ? padding : 0, "");
  EmitMessage(SHOW_ALWAYS, "!\n");
  PrintRule();
}

void PrintTitleBox(int word_count, char** words) {
  PrintRule();
  EmitMessage(SHOW_ALWAYS, "! ");
  int length = 0;
  // Word 0 is the keyword "title" itself. The length is tested before a word is printed, so the
  // last one may run past the limit; the padding is then held at 0, since printf takes a negative
  // width as left-justified padding of that size.
  for (int i = 1; i < word_count && length <= TITLE_TEXT_LIMIT; ++i) {
    EmitMessage(SHOW_ALWAYS, "%s ", words[i]);
    length += static_cast<int>(std::strlen(words[i])) + 1;
  }
  const int padding = BOX_WIDTH - 2 - length;
  WriteDirect("%*s", padding > 0 ? padding : 0, "");
  EmitMessage(SHOW_ALWAYS, "!\n");
  PrintRule();
}

// No book move may answer a test position: the book is closed for good before the first.
void CloseBookForTests(const SuiteTotals& totals) {
  // The counts grow only in JudgeTestPosition, after the search, so a sum of zero means no
  // position has been judged yet.
  if (totals.right + totals.wrong == 0 && BookIsOpen()) CloseBookFiles();
}

// A legal move joins the solutions and is shown; anything else is shown with the board.
void TakeSolutionWord(SmpBlock* root, const char* word) {
  const MoveWord move = ParseMoveText(root, 0, word, game_wtm, REPORT_ILLEGAL, GENERATED_MOVES);
  if (move == 0) {
    RenderBoardDiagram(DiagramTarget::kConsole, root->board_state);
    return;
  }
  // Once the list is full, further legal moves are neither stored nor shown.
  if (solution_count >= MAX_SOLUTIONS) return;
  solution_moves[solution_count++] = move;
  EmitMessage(SHOW_ALWAYS, "%d. %s", solution_count, RenderMoveText(root, move, 0, game_wtm));
  EmitMessage(SHOW_ALWAYS, solutions_avoid ? "? " : "  ");
}

// The depth, node count and times are read straight after the search, before the next position's
// search replaces them.
void SearchTestPosition(SmpBlock* root, SuiteTotals& totals) {
  ControlBlock* cb = control_block;
  EmitMessage(SHOW_ALWAYS, "\n");
  CloseBookForTests(totals);
  SearchPositionAfresh(root);
  totals.depth_sum += cb->search_iteration;
  totals.nodes += root->node_count;
  // A root without moves ends before the display time is taken: it took no time.
  const auto elapsed = static_cast<std::int32_t>(cb->display_time - cb->search_start_time);
  if (elapsed > 0) totals.centiseconds += elapsed;
}

void JudgeTestPosition(const SmpBlock* root, SuiteTotals& totals) {
  // Only the first move of the line found counts. Both sides of the comparison are masked, so bits
  // outside MOVE_WHOLE_MASK cannot make equal moves differ. With an empty list nothing matches: a
  // "bm" position then counts as wrong and an "am" position as right.
  const MoveWord first = root->pv_lines[0].path_moves[1];
  bool listed = false;
  for (int i = 0; i < solution_count; ++i) {
    if ((solution_moves[i] & MOVE_WHOLE_MASK) == (first & MOVE_WHOLE_MASK)) listed = true;
  }
  const bool right = solutions_avoid ? !listed : listed;
  if (right) {
    ++totals.right;
  } else {
    ++totals.wrong;
  }
  EmitMessage(SHOW_ALWAYS, right ? "----------------------> solution correct (%d/%d).\n"
                                 : "----------------------> solution incorrect (%d/%d).\n",
              totals.right, totals.right + totals.wrong);
}

void PrintSummary(const SuiteTotals& totals) {
  const int total = totals.right + totals.wrong;
  // Leaving here also keeps the percentages and the average below from dividing by zero.
  if (total == 0) return;
  // A suite too quick to time is reported over one centisecond rather than divided by zero.
  const std::int64_t centiseconds = totals.centiseconds > 0 ? totals.centiseconds : 1;
  // Multiplying first keeps the precision: 5000000 nodes in 250 centiseconds give 2000000 per
  // second.
  const auto speed = static_cast<std::int64_t>(totals.nodes * 100 / static_cast<std::uint64_t>(centiseconds));
  EmitMessage(SHOW_ALWAYS, "\n\n\n");
  EmitMessage(SHOW_ALWAYS, "test results summary:\n\n");
  EmitMessage(SHOW_ALWAYS, "total positions searched..........%12d\n", total);
  EmitMessage(SHOW_ALWAYS, "number right......................%12d\n", totals.right);
  EmitMessage(SHOW_ALWAYS, "number wrong......................%12d\n", totals.wrong);
  // Both percentages are rounded down, so they need not add up to 100: 2 right of 3 print as 66
  // and 33.
  EmitMessage(SHOW_ALWAYS, "percentage right..................%12d\n", totals.right * 100 / total);
  EmitMessage(SHOW_ALWAYS, "percentage wrong..................%12d\n", totals.wrong * 100 / total);
  EmitMessage(SHOW_ALWAYS, "total nodes searched..............%12" PRIu64 "\n", totals.nodes);
  EmitMessage(SHOW_ALWAYS, "average search depth..............%12.1f\n", totals.depth_sum / total);
  EmitMessage(SHOW_ALWAYS, "nodes per second..................%12" PRId64 "\n", speed);
  // This is the measured sum, which can be 0 even where the speed was worked out over 1.
  EmitMessage(SHOW_ALWAYS, "total time........................%12s\n",
              FormatSearchTime(static_cast<std::uint32_t>(totals.centiseconds)));
}

// The id of an EPD line: the text between the first two quotes after "id", else the rest.
void CutEpdId(char* id_start, char* id, std::size_t size) {
  const char* text = id_start + 2;
  const char* open = std::strchr(text, '"');
  const char* close = open ? std::strchr(open + 1, '"') : nullptr;
  if (open && close) {
    // The precision leaves out both quotes: in id "A.1" they stand at offsets 3 and 7, so 7 - 3 -
    // 1 = 3 characters are copied.
    std::snprintf(id, size, "%.*s", static_cast<int>(close - open - 1), open + 1);
  } else {
    while (*text == ' ' || *text == '\t') ++text;
    std::snprintf(id, size, "%s", text);
  }
  *id_start = 0;
}

void RunEpdLine(SmpBlock* root, char* line, WordBuffers& buffers, SuiteTotals& totals) {
  // "am" is looked for only when the line has no "bm".
  char* opcode = std::strstr(line, " bm ");
  if (opcode == nullptr) opcode = std::strstr(line, " am ");
  if (opcode == nullptr) {
    EmitMessage(SHOW_ALWAYS, "Error am/bm field missing, input string follows\n%s\n", line);
    return;
  }
  *opcode = 0;
  // The blank before the opcode has become the end of the position text, so the operations start
  // with "bm" or "am" itself, which is word 0 after the split below.
  char* operations = opcode + 1;
  if (char* id_start = std::strstr(operations, "id")) {
    char id[TEST_LINE_LIMIT + 1];
    // The call also ends the operations where the id starts, so neither the id nor anything behind
    // it is taken for a solution move.
    CutEpdId(id_start, id, sizeof(id));
    PrintIdBox(id);
  }
  // The position goes to the set-up and nowhere else, whatever the field holds.
  char setboard[TEST_LINE_LIMIT + 16];
  // The prefix takes 9 characters, so even a full line of 511 fits with its terminator.
  std::snprintf(setboard, sizeof(setboard), "setboard %s", line);
  RunCommandLine(root, setboard);

  // Splitting at blanks and semicolons turns "bm Nf3 Qd4;" into three words, of which the last two
  // are solutions.
  const int count = BreakLineIntoWords(operations, " ;", buffers.words);
  solutions_avoid = std::strcmp(buffers.words[0], "am") == 0;
  solution_count = 0;
  EmitMessage(SHOW_ALWAYS, "solution ");
  for (int i = 1; i < count; ++i) TakeSolutionWord(root, buffers.words[i]);
  SearchTestPosition(root, totals);
  JudgeTestPosition(root, totals);
}

// One flag serves the whole list, so the last mark read decides for all the moves: "Nf3? e4" makes
// both moves to avoid. The mark is cut off before the word is parsed as a move.
void RunSolutionLine(SmpBlock* root, int count, char** words, SuiteTotals& totals) {
  solution_count = 0;
  solutions_avoid = 0;
  EmitMessage(SHOW_ALWAYS, "solution ");
  for (int i = 1; i < count; ++i) {
    char* word = words[i];
    const std::size_t length = std::strlen(word);
    if (length > 0 && word[length - 1] == '?') {
      solutions_avoid = 1;
      word[length - 1] = 0;
    } else if (length > 0 && word[length - 1] == '!') {
      solutions_avoid = 0;
      word[length - 1] = 0;
    }
    TakeSolutionWord(root, word);
  }
  SearchTestPosition(root, totals);
  JudgeTestPosition(root, totals);
}

// The title format from the line already read: set-up and setting lines run as commands,
// each "solution" line searches the position they made.
void RunTitleSuite(SmpBlock* root, std::FILE* file, char* line) {
  auto buffers = std::make_unique<WordBuffers>();
  SuiteTotals totals;
  do {
    const int count = BreakLineIntoWords(line, " ;", buffers->words);
    // In a do-while loop this jumps to the condition, so the next line is still read.
    if (count == 0) continue;
    const char* first = buffers->words[0];
    if (std::strcmp(first, "end") == 0) break;
    if (std::strcmp(first, "title") == 0) {
      PrintTitleBox(count, buffers->words);
    } else if (std::strcmp(first, "solution") == 0) {
      RunSolutionLine(root, count, buffers->words, totals);
    } else {
      RunCommandLine(root, line);
    }
  } while (ReadTestLine(file, line));
  PrintSummary(totals);
}

// The game's own searches must never be judged against a test's solutions or stop early
// by its exit count, also after a suite that could not be read.
void EndTestRun() {
  test_exit_count = 99;
  solution_count = 0;
  solutions_avoid = 0;
}

}  // namespace

void RunPositionTestFile(const char* file_name) {
  FileHandle file = OpenTestFile(file_name);
  if (file == nullptr) {
    EndTestRun();
    return;
  }
  EmitMessage(SHOW_ALWAYS, "\n");
  char line[TEST_LINE_LIMIT + 1];
  // An empty file leaves an empty string here, goes the EPD way and ends without a summary.
  ReadTestLine(file.get(), line);
  if (std::strstr(line, "title") == nullptr) {
    // The EPD run opens the file again by name, so the line just read, which may already be a
    // position, is read a second time from the start.
    file.reset();
    RunEpdSuite(file_name);
    return;
  }
  RunTitleSuite(RootBlock(), file.get(), line);
  EndTestRun();
}

// A blank line is not skipped here: it has no opcode and brings up the error message, without
// counting as a position.
void RunEpdSuite(const char* file_name) {
  FileHandle file = OpenTestFile(file_name);
  if (file == nullptr) {
    EndTestRun();
    return;
  }
  SmpBlock* root = RootBlock();
  auto buffers = std::make_unique<WordBuffers>();
  SuiteTotals totals;
  char line[TEST_LINE_LIMIT + 1];
  while (ReadTestLine(file.get(), line)) RunEpdLine(root, line, *buffers, totals);
  PrintSummary(totals);
  EndTestRun();
}

void RunMobilityTest(const char* file_name) {
  FileHandle file = OpenTestFile(file_name);
  if (file == nullptr) return;
  SmpBlock* root = RootBlock();
  auto buffers = std::make_unique<WordBuffers>();
  char line[TEST_LINE_LIMIT + 1];
  while (ReadTestLine(file.get(), line)) {
    const int count = BreakLineIntoWords(line, " ;", buffers->words);
    if (count == 0) continue;
    if (std::strcmp(buffers->words[0], "end") == 0) break;
    // The position ends before an "id" word: with four position fields in front of it, the count
    // passed on is 4. The first two words are never tested.
    int position_words = count;
    for (int i = 2; i < count; ++i) {
      if (std::strcmp(buffers->words[i], "id") == 0) {
        position_words = i;
        break;
      }
    }
    LoadPositionFromFen(&root->ply_status[0], position_words, buffers->words, 0);
    // The mobility ignores castling; the position's key follows the rights it drops, so the
    // game position stays one the validator accepts.
    root->ply_status[0].white_castling = 0;
    root->ply_status[0].black_castling = 0;
    RederiveBoardState(&root->ply_status[0]);
    // Copied only after the castling rights are gone and the state is rebuilt, so both plies
    // describe the same position.
    root->ply_status[1] = root->ply_status[0];
    control_block->root_side = game_wtm;
    RefreshTrojanCheck(root);
    // An emptied record keeps pawn data of the previous line's position out of this rating.
    root->pawn_record = PawnHashRecord{};
    WriteDirect("Mobility = %d\n", RateSliderMobility(root));
  }
}

}  // namespace tolvex
