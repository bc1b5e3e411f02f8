// Book creation from PGN: every game replayed on the root block into sorted runs of move
// records, then the runs merged into a new book, built under a temporary name and put in
// place only when it is whole.
#include "book/book_creation.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "board/position_setup.h"
#include "book/book_files.h"
#include "book/book_merge.h"
#include "book/book_records.h"
#include "book/book_settings.h"
#include "book/book_sort_runs.h"
#include "common/control_block.h"
#include "common/display.h"
#include "common/format.h"
#include "common/game_state.h"
#include "common/input_file.h"
#include "common/pending_file.h"
#include "common/print.h"
#include "common/words.h"
#include "search/search_clock.h"
#include "tools/pgn_reader.h"

namespace tolvex {

// Turns a create command into a finished book. CreateBookFromPgn reads the request and opens the
// PGN file, then BuildBook holds the pending output, the run directory and a Parser that carries
// the state of the replay. ParseGames switches between tag lines and move lines, each time acting
// on the item the reader left in command_line. RecordMove fills the parser's buffer and WriteRun
// empties it. Once refused is set, the parsing loops stop and BuildBook gives up before the merge.
// The global book handle is replaced only after the new file has been renamed into place.
int book_sort_run_records = BOOK_SORT_RECORDS;

namespace {

constexpr int REPLAY_PLY = 2;
constexpr int PROGRESS_MOVES = 100000;
constexpr int PROGRESS_LINE_MOVES = 6000000;
constexpr int MAX_PLAY_WEIGHT = 0x7F;
constexpr std::uint8_t WHITE_MOVER = 0x80;
constexpr const char* NOT_A_MOVE_CHARACTERS = "0123456789/-.*";

// The values work as bits: 1 for a black win, 2 for a white win. kUnknown has both, so ResultBits
// marks such a move as won by either side, and the merge counts one win and one loss for it.
enum ResultCode { kDrawn = 0, kBlackWon = 1, kWhiteWon = 2, kUnknown = 3 };

struct CreateRequest {
  std::string output_name;
  BookKind kind = BookKind::kPlayCounts;
  // Counted in single moves of either side, so 60 covers thirty moves by each player.
  int maxply = 0;
  MergeFilters filters;
};

// discarded_maxply counts tokens past the limit, while errors counts games that were broken off.
// sort_files is also the number of the last run written, as runs are numbered from 1.
struct ParseCounts {
  int moves_parsed = 0;
  int games = 0;
  int errors = 0;
  int discarded_maxply = 0;
  int deepest_line = 0;
  int sort_files = 0;
};

// The state of one creation's parsing stage.
struct Parser {
  std::FILE* pgn;
  SmpBlock* root;
  const CreateRequest& request;
  SortRunFiles& runs;
  std::vector<BookSortRecord> buffer;
  ParseCounts counts;
  int result_code = kUnknown;
  // 1 while white is to move, 0 for black.
  int mover = 1;
  int move_number = 1;
  // Single moves taken in the current game. It is compared with maxply and feeds deepest_line.
  int moves_taken = 0;
  const char* progress_mark = ".";
  bool refused = false;  // too many runs, or a run that could not be written
};

std::uint8_t ResultBits(int code) {
  std::uint8_t bits = 0;
  if (code & kBlackWon) bits |= BOOK_WON_BY_BLACK;
  if (code == kDrawn) bits |= BOOK_DRAWN;
  if (code & kWhiteWon) bits |= BOOK_WON_BY_WHITE;
  return bits;
}

// strspn gives the length of the leading part made of these characters, so a terminator there
// means that the whole token consists of them. "12." and "1-0" pass, and so does an empty token,
// such as one left when "!" is cut off.
bool OnlyNonMoveCharacters(const char* token) { return token[std::strspn(token, NOT_A_MOVE_CHARACTERS)] == 0; }

int FetchItem(Parser& p) { return FetchNextPgnItem(p.pgn, PGN_SKIP_COMMENTS); }

void ReadTagLine(Parser& p) {
  if (std::strstr(command_line, "Site") != nullptr) {
    p.counts.games += 1;
    p.result_code = kUnknown;
    // A game's own FEN tag follows its Site tag; one of a game before that had no moves
    // is not this game's start.
    start_fen[0] = 0;
  } else if (std::strstr(command_line, "esult") != nullptr) {
    if (std::strstr(command_line, "1-0") != nullptr)
      p.result_code = kWhiteWon;
    else if (std::strstr(command_line, "0-1") != nullptr)
      p.result_code = kBlackWon;
    else if (std::strstr(command_line, "1/2-1/2") != nullptr)
      p.result_code = kDrawn;
    else if (std::strchr(command_line, '*') != nullptr)
      p.result_code = kUnknown;
  }
}

// A game starts from the standard position or from its own FEN tag, which the reader has
// stored in start_fen; the tag is used up here so that it holds for this game only.
void StartGame(Parser& p) {
  const bool own_start = start_fen[0] != 0;
  SetUpStartPosition(&p.root->ply_status[1]);
  p.root->ply_status[2] = p.root->ply_status[1];
  start_fen[0] = 0;
  // The set-up of the game's own FEN gives its side to move; the game being played gets
  // its side back when the creation ends.
  p.mover = own_start ? game_wtm : 1;
  p.move_number = 1;
  p.moves_taken = 0;
}

void WriteRun(Parser& p) {
  if (p.counts.sort_files >= BOOK_MAX_SORT_FILES) {
    EmitMessage(SHOW_ALWAYS, "ERROR!  more than %d sort files would be needed, book not created.\n",
                BOOK_MAX_SORT_FILES);
    p.refused = true;
    return;
  }
  p.counts.sort_files += 1;
  if (!WriteBookSortFile(p.runs, p.buffer.data(), static_cast<int>(p.buffer.size())))
    p.refused = true;
  p.buffer.clear();
}

// Called after each recorded move. The mark is a dot, or "S" for the first mark after a run was
// written, and then goes back to a dot. At 6000000 moves the line ends with "(6000k)".
void ShowParseProgress(Parser& p) {
  if (p.counts.moves_parsed % PROGRESS_MOVES != 0) return;
  WriteDirect("%s", p.progress_mark);
  p.progress_mark = ".";
  if (p.counts.moves_parsed % PROGRESS_LINE_MOVES == 0) WriteDirect(" (%dk)\n", p.counts.moves_parsed / 1000);
}

// Expects a move already decoded for p.mover in the current position. It plays the move, stores
// its record and passes the turn to the other side.
void RecordMove(Parser& p, MoveWord move, int marks) {
  p.moves_taken += 1;
  p.counts.deepest_line = std::max(p.counts.deepest_line, p.moves_taken);
  p.counts.moves_parsed += 1;
  SmpBlock* root = p.root;
  // Taken before ApplyMove changes the board, since the book key is composed from the hashes on
  // both sides of the move.
  const std::uint64_t before = root->board_state.hash_key;
  ApplyMove(root, move, REPLAY_PLY, p.mover);
  // Brings the state after the move back to the replay ply, where the next token is decoded.
  root->ply_status[REPLAY_PLY] = root->ply_status[REPLAY_PLY + 1];
  const std::uint64_t key = ComposeBookKey(before, root->board_state.hash_key, p.mover);
  const int weight = std::clamp(pgn_play_weight, 0, MAX_PLAY_WEIGHT);
  // Key 0 marks the end of the merge; a move that hashes to it is left out.
  if (key != 0) {
    // With a weight of 5, a white move stores 0x85 and a black move 0x05.
    p.buffer.push_back({key, static_cast<std::uint8_t>(marks | ResultBits(p.result_code)),
                        static_cast<std::uint8_t>((p.mover ? WHITE_MOVER : 0) + weight)});
  }
  // The run goes out as soon as the buffer reaches the limit, so the buffer does not outgrow the
  // space BuildBook reserved.
  if (static_cast<int>(p.buffer.size()) >= book_sort_run_records) {
    WriteRun(p);
    p.progress_mark = "S";
  }
  ShowParseProgress(p);
  if (!p.mover) p.move_number += 1;
  p.mover = !p.mover;
}

// A null move hands the move to the other side, which then has no square a pawn passed
// over to take; false for a side in check, whose king could be taken.
bool PassMove(Parser& p) {
  SmpBlock* root = p.root;
  if (SideInCheck(root, p.mover)) return false;
  PlyStatus& status = root->ply_status[REPLAY_PLY];
  if (status.enpassant_square != 0) {
    status.enpassant_square = 0;
    RederiveBoardState(&status);
  }
  if (!p.mover) p.move_number += 1;
  p.mover = !p.mover;
  return true;
}

// An illegal move ends its game: the rest of its line is dropped and the board shown; then
// the move tokens up to the next tag line are skipped. Returns the item that follows.
int SkipFaultyGame(Parser& p, const char* token) {
  p.counts.errors += 1;
  EmitMessage(SHOW_ALWAYS, "ERROR!  move %d: %s is illegal (line %d)\n", p.move_number, token,
              FetchNextPgnItem(p.pgn, PGN_LINE_COUNT));
  // This comes after the message, whose line number is asked for while the reader is still on the
  // faulty line.
  FetchNextPgnItem(p.pgn, PGN_SKIP_LINE);
  RenderBoardDiagram(DiagramTarget::kConsole, p.root->board_state);
  int item = FetchItem(p);
  while (item == PGN_MOVE_TOKEN) item = FetchItem(p);
  if (item == PGN_END_OF_FILE) EmitMessage(SHOW_ALWAYS, "end-of-file reached\n");
  return item;
}

// The move tokens of one game; returns the first item that is not one.
int ReadGameMoves(Parser& p) {
  StartGame(p);
  int item = PGN_MOVE_TOKEN;
  while (item == PGN_MOVE_TOKEN && !p.refused) {
    char token[COMMAND_WORD_SIZE];
    const std::size_t length = strnlen(command_line, sizeof(token) - 1);
    std::memcpy(token, command_line, length);
    token[length] = 0;
    int marks = 0;
    if (char* mark = std::strpbrk(token, "?!")) {
      marks = ParseAnnotationMarks(mark);
      *mark = 0;
    }
    if (std::strcmp(token, PGN_NULL_MOVE) == 0) {
      if (p.moves_taken < p.request.maxply && !PassMove(p)) return SkipFaultyGame(p, token);
    } else if (std::strpbrk(token, "$*") == nullptr) {
      const bool room = p.moves_taken < p.request.maxply;
      const int move = room ? DecodeGameMoveToken(p.root, token, REPLAY_PLY, p.mover) : 0;
      if (move > 0)
        RecordMove(p, static_cast<MoveWord>(move), marks);
      else if (room && !OnlyNonMoveCharacters(token))
        return SkipFaultyGame(p, token);
      else if (!room && !OnlyNonMoveCharacters(token))
        p.counts.discarded_maxply += 1;
    }
    item = FetchItem(p);
  }
  return item;
}

// Move text before the first tag line is skipped. After that each step returns the next unhandled
// item, until the file ends, a line reads "end" or the parser refuses.
void ParseGames(Parser& p) {
  int item = FetchItem(p);
  while (item == PGN_MOVE_TOKEN) item = FetchItem(p);
  if (item == PGN_END_OF_FILE) {
    EmitMessage(SHOW_ALWAYS, "end-of-file reached\n");
    EmitMessage(SHOW_ALWAYS, "end-of-file reached\n");
    return;
  }
  while (item != PGN_END_OF_FILE && std::strcmp(command_line, "end") != 0 && !p.refused) {
    if (item == PGN_TAG_LINE) {
      ReadTagLine(p);
      item = FetchItem(p);
    } else {
      item = ReadGameMoves(p);
    }
  }
}

// Takes the book name from words[0], maxply from words[3] and the two optional filters after it.
// The last is a percentage: "50" becomes 0.5.
bool ReadRequest(char** words, int word_count, CreateRequest& request) {
  if (word_count < 4) {
    EmitMessage(SHOW_ALWAYS, "usage:  <binfile> create <pgn-filename> ");
    EmitMessage(SHOW_ALWAYS, "maxply [minplay] [win/lose %%]\n");
    return false;
  }
  request.maxply = WordToInteger(words[3]);
  if (word_count > 4) request.filters.minplay = WordToInteger(words[4]);
  if (word_count > 5) request.filters.win_lose_fraction = std::atof(words[5]) * 0.01;
  request.output_name = words[0];
  if (request.output_name.find(".bin") == std::string::npos) request.output_name += ".bin";
  // The name decides what the low status bits hold. "book" becomes "book.bin" and stores play
  // counts, as does any name containing "book.bin"; "books" becomes "books.bin" and stores play
  // weights.
  request.kind =
      request.output_name.find("book.bin") != std::string::npos ? BookKind::kPlayCounts : BookKind::kPlayWeights;
  return true;
}

// Packs the version text the way BookVersionAccepted unpacks it: "21.6" gives 21 * 65536 + 6 =
// 1376262. Without a dot the minor part is 0.
std::int32_t VersionOfThisProgram() {
  char* rest = nullptr;
  const long major = std::strtol(version_text, &rest, 10);
  const long minor = *rest == '.' ? std::strtol(rest + 1, nullptr, 10) : 0;
  return static_cast<std::int32_t>(major * 65536 + minor);
}

// The two merge figures count distinct keys, not single moves: a key played twice and dropped by
// minplay adds 1. Times are in centiseconds.
void PrintSummary(const CreateRequest& request, const ParseCounts& parsed, const MergeCounts& merged,
                  std::uint32_t start) {
  EmitMessage(SHOW_ALWAYS, "\n\nparsed %d moves (%d games).\n", parsed.moves_parsed, parsed.games);
  EmitMessage(SHOW_ALWAYS, "found %d errors during parsing.\n", parsed.errors);
  EmitMessage(SHOW_ALWAYS, "discarded %d moves (maxply=%d).\n", parsed.discarded_maxply, request.maxply);
  EmitMessage(SHOW_ALWAYS, "discarded %d moves (minplayed=%d).\n", merged.discarded_minplay, request.filters.minplay);
  EmitMessage(SHOW_ALWAYS, "discarded %d moves (win/lose=%.1f%%).\n", merged.discarded_win_lose,
              request.filters.win_lose_fraction * 100);
  EmitMessage(SHOW_ALWAYS, "book contains %d unique positions.\n", merged.unique_positions);
  EmitMessage(SHOW_ALWAYS, "deepest book line was %d plies.\n", parsed.deepest_line);
  EmitMessage(SHOW_ALWAYS, "longest cluster of moves was %d.\n", merged.longest_cluster);
  EmitMessage(SHOW_ALWAYS, "time used:  %s elapsed.\n", FormatSearchTime(ReadSearchCentiseconds() - start));
}

// Parses, merges and commits; false when the old book stays (the reason printed).
bool BuildBook(std::FILE* pgn, SmpBlock* root, const CreateRequest& request) {
  // Built beside the old book, which a failed build never touches.
  PendingFile book(request.output_name);
  if (book.get() == nullptr) {
    EmitMessage(SHOW_ALWAYS, "ERROR!  unable to create book file %s.\n", request.output_name.c_str());
    return false;
  }
  SortRunFiles runs;
  Parser parser{pgn, root, request, runs, {}, {}};
  try {
    parser.buffer.reserve(static_cast<std::size_t>(book_sort_run_records));
  } catch (const std::bad_alloc&) {
    EmitMessage(SHOW_ALWAYS, "Unable to malloc() sort buffer, aborting\n");
    return false;
  }
  WriteDirect("parsing pgn move file (100k moves/dot)\n");
  const std::uint32_t start = ReadSearchCentiseconds();
  ParseGames(parser);
  if (!parser.refused && !parser.buffer.empty()) WriteRun(parser);
  parser.buffer = {};
  WriteDirect("S  <done>\n");
  if (parser.refused) return false;
  if (parser.counts.moves_parsed == 0) {
    EmitMessage(SHOW_ALWAYS, "ERROR - empty input PGN file\n");
    return false;
  }
  WriteDirect("merging sorted files (%d) (100k/dot)\n", parser.counts.sort_files);
  SortRunMerger merger(runs, parser.counts.sort_files);
  if (!merger.Ready()) return false;
  MergeCounts merged;
  if (!MergeRunsIntoBook(merger, book.get(), request.kind, request.filters, VersionOfThisProgram(), merged))
    return false;
  std::FILE* committed = book.CommitKeepingOpen();
  if (committed == nullptr) {
    EmitMessage(SHOW_ALWAYS, "ERROR!  unable to put the new book in place as %s.\n", request.output_name.c_str());
    return false;
  }
  AdoptCreatedBook(request.output_name.c_str(), committed);
  if (merged.clamped_counts > 0)
    EmitMessage(SHOW_ALWAYS, "%d play counts above %u were stored as %u.\n", merged.clamped_counts,
                BOOK_PLAY_COUNT_MASK, BOOK_PLAY_COUNT_MASK);
  PrintSummary(request, parser.counts, merged, start);
  return true;
}

}  // namespace

void CreateBookFromPgn(char** words, int word_count, SmpBlock* root) {
  CreateRequest request;
  if (!ReadRequest(words, word_count, request)) return;
  bool missing = false;
  std::FILE* pgn = OpenInputFile(words[2], missing);
  if (pgn == nullptr) {
    if (missing) WriteDirect("file %s does not exist.\n", words[2]);
    return;
  }
  FetchNextPgnItem(nullptr, PGN_SKIP_COMMENTS);
  // The games read start from the standard position unless they have a FEN tag of their
  // own: the start of the game being played is none of theirs.
  start_fen[0] = 0;
  BuildBook(pgn, root, request);
  std::fclose(pgn);
  FetchNextPgnItem(nullptr, PGN_SKIP_COMMENTS);
  start_fen[0] = 0;
  SetUpStartPosition(&root->ply_status[0]);
  root->ply_status[1] = root->ply_status[0];
}

}  // namespace tolvex
