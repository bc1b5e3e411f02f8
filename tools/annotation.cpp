// Game annotation: the games of a PGN file replayed, the selected moves searched, and the
// annotated copy written under a temporary name that replaces the output once the run ends.
#include "tools/annotation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "board/make_move.h"
#include "board/move_text.h"
#include "board/position_setup.h"
#include "common/book_hooks.h"
#include "common/control_block.h"
#include "common/file_handle.h"
#include "common/format.h"
#include "common/game_state.h"
#include "common/input_file.h"
#include "common/pending_file.h"
#include "common/pgn_header.h"
#include "common/piece_values.h"
#include "common/print.h"
#include "common/search_hooks.h"
#include "common/words.h"
#include "search/iterative_deepening.h"
#include "search/root_search.h"
#include "search/time_control.h"
#include "search/transposition_table.h"
#include "tools/pgn_reader.h"

namespace tolvex {

namespace {

constexpr int ANNOTATE_WORDS = 6;
constexpr int DEFAULT_FIRST_MOVE = 1;
constexpr int DEFAULT_LAST_MOVE = 999;
constexpr int NO_MOVE_ANNOTATED = -1;
constexpr int COLOR_CODE_LENGTH = 2;  // a longer color word is a player name
constexpr int NO_PLAYED_VALUE = -999999;
constexpr int LATER_SEARCH_TIME_FACTOR = 3;
constexpr int CENTISECONDS_PER_SECOND = 100;
// Long enough for a thousand seconds a move times three, short enough never to overflow.
constexpr double MAX_TIME_SECONDS = 1000000.0;
// No position has more moves than this; a margin beyond this many pawns means "always".
constexpr long MAX_SEARCHES_PER_MOVE = 999;
constexpr double MAX_MARGIN_PAWNS = 1000.0;
constexpr int VARIATION_TEXT_SIZE = 4096;
constexpr const char* ANNOTATE_DELIMITERS = " \t;";

// The command's words in parsed form. The times are in centiseconds and the margin is in the units
// of pawn_value, so both can be compared with search results and time limits directly.
struct AnnotationRequest {
  AnnotationForm form = AnnotationForm::kPgn;
  std::string pgn_name;
  // Holds either a color code of at most two characters or part of a player's name; the player
  // flag tells which.
  std::string color;
  bool player = false;
  int first = DEFAULT_FIRST_MOVE;
  int last = DEFAULT_LAST_MOVE;
  int margin = 0;
  int time = 0;
  // The magnitude is the number of searches of all moves, and the sign picks the stopping rule: a
  // positive count may stop early once the played move is good enough, a negative one goes on
  // until the count or the move list runs out. Zero means no such search, which leaves the results
  // empty.
  int nmoves = 1;
};

// The line is held by value because the search block's pv_lines[0] is written again by the next
// search.
struct SearchResult {
  int value;
  PvLine line;
};

// One selected move's searches.
struct MoveAnalysis {
  // In order of search, so the first entry is the engine's own choice and the yardstick for the
  // played move. It can be empty: either no search was asked for, or the first one was dropped
  // because the played move satisfied the margin.
  std::vector<SearchResult> results;
  PvLine played{};
  int played_value = NO_PLAYED_VALUE;
  // Cleared when a search of all moves picks the played move by itself, which makes a separate
  // search of it unnecessary.
  bool played_pending = true;
};

// Everything one command works on.
struct AnnotationRun {
  AnnotationRequest request;
  SmpBlock* root = nullptr;
  std::FILE* pgn = nullptr;
  std::FILE* out = nullptr;
  const char* line_end = "";
  int item = PGN_END_OF_FILE;
  // The depth limit in force before the command. Searches change the global limit for a while and
  // go back to this value.
  int user_depth_limit = 0;
  int wtm = 1;
  // True when the main line has been broken off, so that a black move written next must repeat its
  // move number.
  bool variation_written = false;
  int games_written = 0;
  bool position_preset = false;  // the next game's FEN tag has set up its position already
  bool annotate_white = false;
  bool annotate_black = false;
  bool Html() const { return request.form == AnnotationForm::kHtml; }
  bool Latex() const { return request.form == AnnotationForm::kLatex; }
  std::string Escaped(const char* text) const { return EscapeForForm(text, request.form); }
};

// Text must be a terminated buffer of VARIATION_TEXT_SIZE bytes. An addition that does not fit is
// cut short by snprintf, and once the buffer is full further calls change nothing, so a long line
// loses its tail.
void AppendText(char* text, const char* format, const char* value) {
  const std::size_t used = std::strlen(text);
  if (used + 1 >= VARIATION_TEXT_SIZE) return;
  std::snprintf(text + used, VARIATION_TEXT_SIZE - used, format, value);
}

void AppendNumber(char* text, const char* format, int value) {
  const std::size_t used = std::strlen(text);
  if (used + 1 >= VARIATION_TEXT_SIZE) return;
  std::snprintf(text + used, VARIATION_TEXT_SIZE - used, format, value);
}

// The moves of line in their positions, optionally numbered; every move is taken back.
const char* RenderLineMoves(SmpBlock* tree, int wtm, const PvLine& line, bool numbers) {
  // Shared by all calls, so the returned text must be printed or copied before another line is
  // rendered.
  static char text[VARIATION_TEXT_SIZE];
  text[0] = 0;
  int move_number = control_block->game_move_number;
  // With white to move at move 12, three moves come out as " 12. Nf3 Nc6 13. Bb5"; with black to
  // move, two come out as " 12. ... Nc6 13. Bb5". The number goes up after black's move and is
  // printed again before white's next one.
  if (numbers) {
    AppendNumber(text, " %d.", move_number);
    if (!wtm) AppendText(text, "%s", " ...");
  }
  // The line's first move is made at ply 1, so that ply must begin with the status of the game
  // position kept at ply 0.
  tree->ply_status[1] = tree->ply_status[0];
  int side = wtm;
  for (int ply = 1; ply <= line.pathl; ++ply) {
    if (numbers && side && ply > 1) AppendNumber(text, " %d.", move_number);
    // The text is made before the move is applied, because move text depends on the position the
    // move is played from.
    AppendText(text, " %s", RenderMoveText(tree, line.path_moves[ply], ply, side));
    ApplyMove(tree, line.path_moves[ply], ply, side);
    if (!side) ++move_number;
    side = !side;
  }
  // Moves come back in reverse order. The side is flipped before the retraction because the loop
  // above left it one step past the last move. Afterwards the board is the game position again,
  // which the callers rely on.
  for (int ply = line.pathl; ply >= 1; --ply) {
    side = !side;
    RetractMove(tree, line.path_moves[ply], ply, side);
  }
  return text;
}

// Bits outside MOVE_WHOLE_MASK are ignored, so two words for the same move still match when they
// differ only there.
bool SameMove(MoveWord a, MoveWord b) { return (a & MOVE_WHOLE_MASK) == (b & MOVE_WHOLE_MASK); }

// A line worth showing: searched beyond the first iteration and holding a move.
bool LineShown(const PvLine& line) { return line.path_depth > 1 && line.pathl >= 1; }

// The time word in centiseconds: a decimal number of seconds; 0 for a time below one
// centisecond (or no number), which no search could keep to.
int ReadTimeWord(const char* word) {
  const double seconds = std::strtod(word, nullptr);
  const double centiseconds = std::min(seconds, MAX_TIME_SECONDS) * CENTISECONDS_PER_SECOND;
  if (!(centiseconds >= 1.0)) return 0;
  return static_cast<int>(std::lround(centiseconds));
}

// The word "10-20" sets both ends, while "10-" and "10" set only the first and keep 999 as the
// last. A plain "b" fails to parse as a number and leaves the last move at -1, so no move is
// selected and only suggestions in the comments are searched.
void ReadMoveRange(const char* word, AnnotationRequest& request) {
  if (std::strchr(word, 'b') != nullptr) request.last = NO_MOVE_ANNOTATED;
  if (std::strchr(word, '-') != nullptr) {
    std::sscanf(word, "%d-%d", &request.first, &request.last);
  } else {
    std::sscanf(word, "%d", &request.first);
  }
}

AnnotationRequest ReadRequest(AnnotationForm form, int count, char** words) {
  AnnotationRequest request;
  request.form = form;
  request.pgn_name = words[1];
  request.color = words[2];
  request.player = request.color.size() > COLOR_CODE_LENGTH;
  ReadMoveRange(words[3], request);
  const double margin = std::clamp(std::atof(words[4]), -MAX_MARGIN_PAWNS, MAX_MARGIN_PAWNS);
  request.margin = static_cast<int>(margin * pawn_value);
  request.time = ReadTimeWord(words[5]);
  if (count > ANNOTATE_WORDS) {
    const long nmoves = std::strtol(words[ANNOTATE_WORDS], nullptr, 10);
    request.nmoves = static_cast<int>(std::clamp(nmoves, -MAX_SEARCHES_PER_MOVE, MAX_SEARCHES_PER_MOVE));
  }
  return request;
}

// The sentence that names the moves annotated; empty for a color code nobody knows.
std::string SelectionText(const AnnotationRun& run) {
  const std::string& color = run.request.color;
  if (run.request.player) return "annotating for player " + run.Escaped(color.c_str());
  if (color == "bw" || color == "wb") return "annotating both black and white moves.";
  if (color.find('b') != std::string::npos) return "annotating only black moves.";
  if (color.find('w') != std::string::npos) return "annotating only white moves.";
  return "";
}

void WriteTagLine(const AnnotationRun& run, const char* name, const char* value) {
  std::fprintf(run.out, "[%s \"%s\"]%s\n", name, run.Escaped(value).c_str(), run.line_end);
}

// The LaTeX form gets a typeset heading and opens the mainline environment, which WriteGameEnd
// must close; its search settings are printed at the end of the game. The other forms list the
// settings here, below the tags.
void WriteGameHeader(const AnnotationRun& run) {
  std::FILE* out = run.out;
  const std::string selection = SelectionText(run);
  if (run.Latex()) {
    std::fprintf(out, "\\textbf{\\sc %s %s -- %s %s}%s\n", run.Escaped(tag_white).c_str(),
                 run.Escaped(tag_white_elo).c_str(), run.Escaped(tag_black).c_str(),
                 run.Escaped(tag_black_elo).c_str(), run.line_end);
    std::fprintf(out, "{\\em %s, %s}%s\n", run.Escaped(tag_site).c_str(), run.Escaped(tag_date).c_str(), run.line_end);
    std::fprintf(out, "{\\small %s, Round: %s}%s\n", run.Escaped(tag_event).c_str(), run.Escaped(tag_round).c_str(),
                 run.line_end);
    std::fprintf(out, "\\begin{mainline}{%s}{Tolvex v%s}\n", run.Escaped(tag_result).c_str(), version_text);
    return;
  }
  for (const PgnHeaderTag& tag : GameHeaderTags(tag_date)) WriteTagLine(run, tag.name, tag.value);
  std::fprintf(out, "[Annotator \"Tolvex v%s\"]%s\n", version_text, run.line_end);
  if (!selection.empty()) std::fprintf(out, "{%s}%s\n", selection.c_str(), run.line_end);
  std::fprintf(out, "{using a scoring margin of %s pawns.}%s\n", FormatSignedScore(run.request.margin, 1),
               run.line_end);
  std::fprintf(out, "{search time limit is %s}%s\n%s\n",
               FormatCompactTime(static_cast<std::uint32_t>(run.request.time)), run.line_end, run.line_end);
}

void WriteGameEnd(const AnnotationRun& run) {
  std::FILE* out = run.out;
  std::fprintf(out, "\n       %s %s\n", run.Escaped(tag_result).c_str(), run.line_end);
  if (run.Html()) std::fprintf(out, "%s\n", run.line_end);
  if (!run.Latex()) return;
  EmitLatexDiagram(run.root, run.wtm, out);
  // Closes the environment that WriteGameHeader opened for this game.
  std::fprintf(out, "\\end{mainline}\n");
  std::fprintf(out, "\\begin{flushright}{\\small ");
  const std::string selection = SelectionText(run);
  if (!selection.empty()) std::fprintf(out, "%s%s\n", selection.c_str(), run.line_end);
  std::fprintf(out, "using a scoring margin of %s pawns.%s\n", FormatSignedScore(run.request.margin, 1),
               run.line_end);
  std::fprintf(out, "search time limit is %s%s\n", FormatCompactTime(static_cast<std::uint32_t>(run.request.time)),
               run.line_end);
  std::fprintf(out, " } \\end{flushright}");
}

// The sides a color code selects; none for a code nobody knows.
void ReadColorCode(const std::string& color, bool& white, bool& black) {
  white = color == "w" || color == "wb" || color == "bw";
  black = color == "b" || color == "wb" || color == "bw";
}

// A color code that selects no side can be used by no game.
bool ColorCodeUsable(const std::string& color) {
  bool white = false;
  bool black = false;
  ReadColorCode(color, white, black);
  return white || black;
}

// The sides annotated in this game; false (after its message) when none can be chosen.
bool ChooseSides(AnnotationRun& run) {
  const std::string& color = run.request.color;
  run.annotate_white = run.annotate_black = false;
  if (!run.request.player) {
    ReadColorCode(color, run.annotate_white, run.annotate_black);
    return true;
  }
  if (std::strstr(tag_white, color.c_str()) != nullptr) {
    run.annotate_white = true;
  } else if (std::strstr(tag_black, color.c_str()) != nullptr) {
    run.annotate_black = true;
  } else {
    EmitMessage(SHOW_ALWAYS, "Player name doesn't match any PGN name tag, retry\n");
    return false;
  }
  return true;
}

void WriteMainLineMove(AnnotationRun& run, const char* move_text) {
  const std::string san = run.Escaped(move_text);
  const int number = control_block->game_move_number;
  if (run.wtm) {
    std::fprintf(run.out, "%3d.%8s", number, san.c_str());
  } else if (run.variation_written) {
    std::fprintf(run.out, "%3d.%s%8s\n", number, "     ...", san.c_str());
  } else {
    std::fprintf(run.out, "%8s\n", san.c_str());
  }
  run.variation_written = false;
}

// After a white move the main line is still open: it ends before anything is put under it.
void EndOpenMoveLine(AnnotationRun& run) {
  // A black move needs nothing here, as WriteMainLineMove has already ended its line.
  if (!run.wtm) return;
  std::fprintf(run.out, "%s\n", run.line_end);
  run.variation_written = true;
}

void WriteVariation(AnnotationRun& run, int value, const PvLine& line) {
  std::FILE* out = run.out;
  const char* score = FormatSignedScore(value, run.wtm);
  if (run.Latex()) {
    std::fprintf(out, "   \\begin{variation}\\{%d:%s\\}", line.path_depth, score);
    std::fprintf(out, " %s", run.Escaped(RenderVariationText(run.root, run.wtm, line)).c_str());
    std::fprintf(out, " %s\n   \\end{variation}\n", PickEvaluationGlyph(value, run.wtm, 0, 1));
    return;
  }
  std::fprintf(out, "                ({%d:%s}", line.path_depth, score);
  std::fprintf(out, " %s", run.Escaped(RenderVariationText(run.root, run.wtm, line)).c_str());
  std::fprintf(out, " %s)%s\n", PickEvaluationGlyph(value, run.wtm, run.Html(), 0), run.line_end);
}

void WriteSuggestedLine(AnnotationRun& run, int value, const PvLine& line) {
  if (!run.variation_written) EndOpenMoveLine(run);
  std::fprintf(run.out, "                ({suggested %d:%s}", line.path_depth, FormatSignedScore(value, run.wtm));
  std::fprintf(run.out, "%s", run.Escaped(RenderLineMoves(run.root, run.wtm, line, false)).c_str());
  std::fprintf(run.out, " %s)%s\n", PickEvaluationGlyph(value, run.wtm, run.Html(), run.Latex()), run.line_end);
}

void PrintSearchBanner(const char* title, const char* rule) {
  EmitMessage(SHOW_ALWAYS, "%s", title);
  EmitMessage(SHOW_ALWAYS, "%s", rule);
}

// Passing 1 for root_list_ready means the caller has put the moves to search into root_move_list;
// SearchSuggestion passes 0 and relies on root_move_filter instead. The hash tables are wiped
// first so that this search does not build on the results of one with a different set of root
// moves.
int SearchRoot(SmpBlock* root, int wtm, int root_list_ready) {
  root->ply_status[1] = root->ply_status[0];
  WipeHashTables();
  return DriveIterativeDeepening(wtm, SEARCH_FOR_ANNOTATION, root_list_ready);
}

// The later entries move up one place and keep their order. A move that is not in the list changes
// nothing.
void RemoveRootMove(ControlBlock* cb, MoveWord move) {
  for (int i = 0; i < cb->root_move_count; ++i) {
    if (!SameMove(cb->root_move_list[i].entry_move, move)) continue;
    std::copy(cb->root_move_list + i + 1, cb->root_move_list + cb->root_move_count, cb->root_move_list + i);
    --cb->root_move_count;
    return;
  }
}

// The moves left for the next search start afresh: no counts or flags of the last one.
void ClearRootEntries(ControlBlock* cb) {
  for (int i = 0; i < cb->root_move_count; ++i) {
    cb->root_move_list[i].node_count = 0;
    cb->root_move_list[i].flags = 0;
  }
}

// The "all legal moves" searches: each takes the best move found out of the list.
void SearchAllMoves(AnnotationRun& run, MoveWord played, MoveAnalysis& analysis) {
  ControlBlock* cb = control_block;
  const AnnotationRequest& request = run.request;
  const int searches = std::abs(request.nmoves);
  for (int i = 0; i < searches; ++i) {
    if (i > 0) {
      cb->fixed_move_time = LATER_SEARCH_TIME_FACTOR * request.time;
      // Later searches get more time but stop at the depth the first one reached, so that their
      // scores can be compared with the first score.
      depth_limit = analysis.results[0].line.path_depth;
      ClearRootEntries(cb);
    }
    PrintSearchBanner("\n              Searching all legal moves.", "----------------------------------\n");
    const int value = SearchRoot(run.root, run.wtm, 1);
    const PvLine& line = run.root->pv_lines[0];
    // An empty line has no first move, and 0 then stands for "none": nothing is matched with the
    // played move or taken from the list.
    const MoveWord best = line.pathl >= 1 ? line.path_moves[1] : 0;
    if (best != 0 && SameMove(best, played)) {
      analysis.played = line;
      analysis.played_value = value;
      analysis.played_pending = false;
    }
    if (best != 0) RemoveRootMove(cb, best);
    // The line is copied here; the reference points into the search block, which the next pass
    // overwrites.
    analysis.results.push_back({value, line});
    // Tested before the margin, so the result for the last remaining move is kept.
    if (cb->root_move_count == 0) break;
    // Stops when this result is no longer better than the played move by the margin. With the
    // played move at 40 and a margin of 30, a result of 60 is dropped because 70 exceeds it, while
    // one of 80 stays and the search goes on. If the played move itself is found with a positive
    // margin, its own entry is dropped here too, since its score is already in analysis.
    if (request.margin >= 0 && analysis.played_value + request.margin > value && request.nmoves > 0) {
      analysis.results.pop_back();
      break;
    }
  }
}

// Needs at least one result, whose depth it takes over. It replaces the root list with the played
// move alone, so it can only run after the searches of all moves are done with that list.
void SearchPlayedMove(AnnotationRun& run, MoveWord played, MoveAnalysis& analysis) {
  ControlBlock* cb = control_block;
  PrintSearchBanner("\n              Searching only the move played in game.", "--------------------\n");
  root_move_filter = static_cast<std::int32_t>(played);
  cb->root_move_list[0] = RootMoveEntry{0, played, 0};
  cb->root_move_count = 1;
  const int first_depth = analysis.results[0].line.path_depth;
  depth_limit = first_depth;
  // A first search that reached the user's depth limit was bounded by depth and not by time, so
  // the plain time is kept; otherwise the played move gets three times as long to reach the same
  // depth.
  cb->fixed_move_time = first_depth == run.user_depth_limit ? run.request.time
                                                            : LATER_SEARCH_TIME_FACTOR * run.request.time;
  analysis.played_value = SearchRoot(run.root, run.wtm, 1);
  // Copied before another search can overwrite pv_lines[0].
  analysis.played = run.root->pv_lines[0];
  depth_limit = run.user_depth_limit;
  cb->fixed_move_time = run.request.time;
  root_move_filter = 0;
}

// The played move is annotated when the first result beats it by more than the margin. With a
// margin of 30 and a first score of 80, a played score of 60 gives 90 and is passed over, while 40
// gives 70 and is shown. A negative margin shows equal moves as well: 50 against 50 with -10
// compares 40 with 50.
bool AnnotationShown(const AnnotationRun& run, const MoveAnalysis& analysis) {
  // Without a first search there is nothing to compare the played move with.
  if (analysis.results.empty() || !LineShown(analysis.played)) return false;
  const SearchResult& first = analysis.results[0];
  if (analysis.played_value + run.request.margin >= first.value) return false;
  const bool engine_agrees = first.line.pathl >= 1 && SameMove(first.line.path_moves[1], analysis.played.path_moves[1]);
  return !(engine_agrees && run.request.margin >= 0 && run.request.nmoves == 1);
}

// The played move has not been made on the board yet, so the board or diagram shows the position
// in which it was chosen. The played line comes first, then the alternatives in search order.
void WriteAnnotationBlock(AnnotationRun& run, const MoveAnalysis& analysis) {
  EndOpenMoveLine(run);
  if (run.Html()) EmitHtmlBoard(run.root, run.wtm, run.out);
  if (run.Latex()) EmitLatexDiagram(run.root, run.wtm, run.out);
  WriteVariation(run, analysis.played_value, analysis.played);
  const MoveWord played = analysis.played.path_moves[1];
  for (const SearchResult& result : analysis.results) {
    // The played move may be among the results as well, and it has been written just above.
    if (result.line.pathl >= 1 && !SameMove(result.line.path_moves[1], played))
      WriteVariation(run, result.value, result.line);
  }
  if (run.Html()) std::fprintf(run.out, "<br>\n");
}

// The depth later searches of this move use: the first search's, or the user's.
int LaterSearchDepth(const AnnotationRun& run, const MoveAnalysis& analysis) {
  return analysis.results.empty() ? run.user_depth_limit : analysis.results[0].line.path_depth;
}

// Searches one selected move and writes the block if it is worth showing. It must run before the
// move is committed, with the game position at ply 0. Time, depth and own_move_search are put back
// before it returns, since the suggestions that follow set them for themselves.
void AnalyseMove(AnnotationRun& run, MoveWord played, MoveAnalysis& analysis) {
  ControlBlock* cb = control_block;
  // The line remembered from the move before belongs to another position.
  previous_pv.path_depth = 0;
  previous_pv.pathl = 0;
  cb->own_move_search.store(1, std::memory_order_relaxed);
  run.root->ply_status[1] = run.root->ply_status[0];
  AssembleRootMoves(run.wtm);
  cb->fixed_move_time = run.request.time;
  depth_limit = run.user_depth_limit;
  SearchAllMoves(run, played, analysis);
  // With no search of all moves there is no depth for the played move's own search.
  if (analysis.played_pending && !analysis.results.empty()) SearchPlayedMove(run, played, analysis);
  depth_limit = run.user_depth_limit;
  cb->fixed_move_time = run.request.time;
  cb->own_move_search.store(0, std::memory_order_relaxed);
  if (AnnotationShown(run, analysis)) WriteAnnotationBlock(run, analysis);
}

// Searches one move from a comment as if it were the only one. It also serves moves outside the
// selected range; those have an empty analysis and so use the user's depth limit.
void SearchSuggestion(AnnotationRun& run, MoveWord suggestion, const MoveAnalysis& analysis) {
  ControlBlock* cb = control_block;
  cb->own_move_search.store(1, std::memory_order_relaxed);
  PrintSearchBanner("\n              Searching only the move suggested.", "--------------------\n");
  root_move_filter = static_cast<std::int32_t>(suggestion);
  cb->fixed_move_time = LATER_SEARCH_TIME_FACTOR * run.request.time;
  depth_limit = LaterSearchDepth(run, analysis);
  const int value = SearchRoot(run.root, run.wtm, 0);
  cb->fixed_move_time = run.request.time;
  cb->own_move_search.store(0, std::memory_order_relaxed);
  depth_limit = run.user_depth_limit;
  // Left in place, the filter would confine later searches to this move.
  root_move_filter = 0;
  const PvLine line = run.root->pv_lines[0];
  if (LineShown(line)) WriteSuggestedLine(run, value, line);
}

// Every comment or variation word behind the move that is a legal move where it was played.
void SearchSuggestions(AnnotationRun& run, const MoveAnalysis& analysis) {
  for (run.item = FetchNextPgnItem(run.pgn, PGN_RETURN_COMMENTS); run.item == PGN_COMMENT_WORD;
       run.item = FetchNextPgnItem(run.pgn, PGN_RETURN_COMMENTS)) {
    // The word is read against the position before the played move, as a suggestion is an
    // alternative to it. Ordinary comment words give 0 without a message and are passed over. The
    // first item that is not a comment word ends the loop and stays in run.item for the next step.
    const MoveWord suggestion = ParseMoveText(run.root, 0, command_line, run.wtm, SILENT_ILLEGAL, GENERATED_MOVES);
    if (suggestion != 0) SearchSuggestion(run, suggestion, analysis);
  }
}

bool MoveSelected(const AnnotationRun& run) {
  const int number = control_block->game_move_number;
  if (number < run.request.first || number > run.request.last) return false;
  return run.wtm ? run.annotate_white : run.annotate_black;
}

// The rest of a game that can no longer be replayed, up to the next game's tags.
void SkipRestOfGame(AnnotationRun& run) {
  while (run.item != PGN_TAG_LINE && run.item != PGN_END_OF_FILE)
    run.item = FetchNextPgnItem(run.pgn, PGN_SKIP_COMMENTS);
}

// Reading on may run into the next game's FEN tag, which sets up that game's position at
// once; true when it did, so that nothing of this game is played into it.
template <typename Read>
bool ReadAheadSetsUp(AnnotationRun& run, Read read) {
  char game_fen[START_FEN_SIZE];
  std::memcpy(game_fen, start_fen, sizeof(game_fen));
  start_fen[0] = 0;
  read();
  if (start_fen[0] != 0) return run.position_preset = true;
  std::memcpy(start_fen, game_fen, sizeof(game_fen));
  return false;
}

// The move token in command_line and what follows it; false ends the game.
bool AnnotateMove(AnnotationRun& run) {
  // Hands over what has been written so far before a search that can take long.
  std::fflush(run.out);
  const int decoded = DecodeGameMoveToken(run.root, command_line, 0, run.wtm);
  if (decoded <= 0) {
    // The token is not a playable move, so the rest of the game is skipped. This goes through the
    // same check, since the skipping too can reach the next game's FEN tag.
    ReadAheadSetsUp(run, [&run] {
      run.item = FetchNextPgnItem(run.pgn, PGN_SKIP_COMMENTS);
      SkipRestOfGame(run);
    });
    return false;
  }
  const auto move = static_cast<MoveWord>(decoded);
  ControlBlock* cb = control_block;
  char san[COMMAND_WORD_SIZE];
  std::snprintf(san, sizeof(san), "%s", RenderMoveText(run.root, move, 0, run.wtm));
  RecordGameMove(cb->game_move_number, run.wtm, san);
  EmitMessage(SHOW_ALWAYS, run.wtm ? "White(%d): %s\n" : "Black(%d): %s\n", cb->game_move_number, san);
  WriteMainLineMove(run, san);
  MoveAnalysis analysis;
  if (MoveSelected(run)) AnalyseMove(run, move, analysis);
  // When the next game's position is already on the board, the move must not be played into it, so
  // the game ends here without committing it.
  if (ReadAheadSetsUp(run, [&run, &analysis] { SearchSuggestions(run, analysis); })) return false;
  if (run.variation_written && !run.Latex()) std::fprintf(run.out, "%s\n", run.line_end);
  CommitGameMove(run.root, run.wtm, move);
  // Side to move, its global copy and the move number change together after the commit; the number
  // goes up only once black has moved. SearchSuggestions has already fetched the following item,
  // which decides whether the game goes on.
  run.wtm = !run.wtm;
  game_wtm = run.wtm;
  if (run.wtm) cb->game_move_number += 1;
  return run.item == PGN_MOVE_TOKEN;
}

// Field must point to a buffer of TAG_SIZE bytes, since saving and restoring copy the full size.
struct TagField {
  char* field;
  const char* unknown;
};

const std::array<TagField, 9> game_tags = {{
    {tag_event, "?"}, {tag_site, "?"},  {tag_date, "????.??.??"}, {tag_round, "?"},    {tag_white, "?"},
    {tag_black, "?"}, {tag_result, "*"}, {tag_white_elo, ""},     {tag_black_elo, ""},
}};

using GameTags = std::array<std::array<char, TAG_SIZE>, game_tags.size()>;

GameTags SaveGameTags() {
  GameTags saved;
  for (std::size_t i = 0; i < game_tags.size(); ++i) std::memcpy(saved[i].data(), game_tags[i].field, TAG_SIZE);
  return saved;
}

void RestoreGameTags(const GameTags& saved) {
  for (std::size_t i = 0; i < game_tags.size(); ++i) std::memcpy(game_tags[i].field, saved[i].data(), TAG_SIZE);
}

// What a game says nothing about is unknown, never a value left from the game before. The
// game's first tag line, read with the moves of the game before, is read again afterwards.
void ForgetGameTags(const AnnotationRun& run) {
  // Taken as a copy because the second reading of the line puts its text into command_line again.
  const std::string first_line = run.item == PGN_TAG_LINE ? command_line : "";
  for (const TagField& tag : game_tags) std::snprintf(tag.field, TAG_SIZE, "%s", tag.unknown);
  if (first_line.empty()) return;
  // The line goes through a temporary file so that the ordinary reader can parse it. The result of
  // that read is ignored and run.item still says "tag line", so AnnotateGame carries on with the
  // next line of the real file. If no temporary file can be made, this one tag stays unknown.
  std::FILE* line = std::tmpfile();
  if (line == nullptr) return;
  std::fprintf(line, "%s\n", first_line.c_str());
  std::rewind(line);
  FetchNextPgnItem(line, PGN_SKIP_COMMENTS);
  std::fclose(line);
}

// Clears the lines of the last search and the tags, then chooses the position. When a FEN tag was
// met while reading ahead, the board, the side to move and the move number are already this game's
// and must be left alone.
void StartGame(AnnotationRun& run) {
  ponder_move = 0;
  previous_pv.pathl = 0;
  previous_pv.path_depth = 0;
  run.root->pv_lines[0].pathl = 0;
  run.root->pv_lines[0].path_depth = 0;
  run.variation_written = false;
  ForgetGameTags(run);
  if (run.position_preset) {
    run.position_preset = false;
  } else {
    // Never the start position of an earlier game.
    start_fen[0] = 0;
    SetUpStartPosition(&run.root->ply_status[0]);
    game_wtm = 1;
    control_block->game_move_number = 1;
  }
  run.root->ply_status[1] = run.root->ply_status[0];
}

// One game from its first item; false when the command must end (a side that cannot be
// chosen, which ends the output before the game's header).
bool AnnotateGame(AnnotationRun& run) {
  StartGame(run);
  while (run.item == PGN_TAG_LINE) run.item = FetchNextPgnItem(run.pgn, PGN_SKIP_COMMENTS);
  if (run.item == PGN_END_OF_FILE) return true;
  if (!ChooseSides(run)) return false;
  // A FEN tag decides who moves first; a first move of black's is numbered like a reply
  // under a variation.
  run.wtm = game_wtm;
  run.variation_written = !run.wtm;
  // Games of one document are kept apart as the document end would part them.
  if (run.Latex() && run.games_written > 0) std::fprintf(run.out, "\n\n");
  ++run.games_written;
  WriteGameHeader(run);
  const GameTags tags = SaveGameTags();
  while (run.item == PGN_MOVE_TOKEN && AnnotateMove(run)) {
  }
  // Reading on may have taken the next game's first tag.
  RestoreGameTags(tags);
  WriteGameEnd(run);
  return true;
}

void WriteOpening(const AnnotationRun& run) {
  const std::string title = run.request.pgn_name + AnnotationExtension(run.request.form);
  if (run.Html()) EmitHtmlOpening(title.c_str(), run.out);
  if (run.Latex()) EmitLatexPreamble(run.out);
}

void WriteClosing(const AnnotationRun& run) {
  if (run.Html()) EmitHtmlClosing(run.out);
  if (run.Latex()) EmitLatexClosing(run.out);
}

// The settings annotation changes, put back when it ends however it ends.
struct SavedSettings {
  int depth_limit;
  int swindle_on;
  int ponder_enabled;
  std::int32_t fixed_move_time;
};

SavedSettings EnterAnnotation() {
  // The values are matched to the members by position, so this order must follow the declaration
  // of SavedSettings.
  const SavedSettings saved{depth_limit, swindle_on, ponder_enabled, control_block->fixed_move_time};
  annotating = 1;
  swindle_on = 0;
  ponder_enabled = 0;
  SuspendBooks();
  return saved;
}

void LeaveAnnotation(const SavedSettings& saved) {
  ResumeBooks();
  control_block->fixed_move_time = saved.fixed_move_time;
  annotating = 0;
  swindle_on = saved.swindle_on;
  ponder_enabled = saved.ponder_enabled;
  depth_limit = saved.depth_limit;
  root_move_filter = 0;
  control_block->own_move_search.store(0, std::memory_order_relaxed);
}

void AnnotateFile(AnnotationRun& run) {
  FetchNextPgnItem(nullptr, PGN_SKIP_COMMENTS);
  run.item = FetchNextPgnItem(run.pgn, PGN_SKIP_COMMENTS);
  while (run.item != PGN_END_OF_FILE && AnnotateGame(run)) {
  }
}

}  // namespace

// Adds numbers according to the display setting, whereas suggested lines are rendered without
// them.
const char* RenderVariationText(SmpBlock* tree, int wtm, PvLine line) {
  return RenderLineMoves(tree, wtm, line, (control_block->display_mask & SHOW_MOVENUM) != 0);
}

void AnnotatePgnGames(AnnotationForm form) {
  auto buffers = std::make_unique<WordBuffers>();
  const int count = BreakLineIntoWords(command_line, ANNOTATE_DELIMITERS, buffers->words);
  if (count < ANNOTATE_WORDS || ReadTimeWord(buffers->words[5]) == 0) {
    WriteDirect("usage: annotate <file> <color> <moves> <margin> <time> [nmoves]\n");
    return;
  }
  AnnotationRun run;
  run.request = ReadRequest(form, count, buffers->words);
  bool missing = false;
  FileHandle pgn(OpenInputFile(run.request.pgn_name.c_str(), missing));
  if (pgn == nullptr) {
    if (missing) EmitMessage(SHOW_ALWAYS, "unable to open %s for input\n", run.request.pgn_name.c_str());
    return;
  }
  // Refused before the output is opened, so that the last annotation stays as it was.
  if (!run.request.player && !ColorCodeUsable(run.request.color)) {
    EmitMessage(SHOW_ALWAYS, "invalid color specification, retry\n");
    return;
  }
  const std::string output_name = run.request.pgn_name + AnnotationExtension(form);
  std::error_code error;
  const bool earlier_output = std::filesystem::exists(output_name, error);
  PendingFile output(output_name);
  if (output.get() == nullptr) {
    EmitMessage(SHOW_ALWAYS, "unable to open %s for output\n", output_name.c_str());
    return;
  }
  run.root = RootBlock();
  run.pgn = pgn.get();
  run.out = output.get();
  run.line_end = AnnotationLineEnd(form);
  WriteOpening(run);
  const SavedSettings saved = EnterAnnotation();
  run.user_depth_limit = saved.depth_limit;
  AnnotateFile(run);
  LeaveAnnotation(saved);
  // With no game annotated an earlier output stays as it was; otherwise the output ends
  // after the last game written, wherever the run stopped.
  if (run.games_written == 0 && earlier_output) return;
  WriteClosing(run);
  if (!output.Commit()) EmitMessage(SHOW_ALWAYS, "unable to open %s for output\n", output_name.c_str());
}

}  // namespace tolvex
