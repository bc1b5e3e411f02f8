// The game as a record: "savegame", "tags", "pgn", "read" and "reada", and "load".
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "board/attacks.h"
#include "board/move_text.h"
#include "board/position_setup.h"
#include "common/control_block.h"
#include "common/file_handle.h"
#include "common/game_state.h"
#include "common/input_file.h"
#include "common/pending_file.h"
#include "common/pgn_header.h"
#include "common/print.h"
#include "common/words.h"
#include "control/command_handlers.h"
#include "control/command_support.h"
#include "control/game_files.h"
#include "control/game_loop.h"
#include "control/game_snapshot.h"
#include "control/interpreter.h"
#include "platform/clock.h"
#include "tools/pgn_reader.h"

namespace tolvex {

namespace {

constexpr int RECORD_TEXT_SIZE = 16;
// Move text lines are written as soon as they hold this many characters.
constexpr std::size_t MOVE_LINE_BREAK = 60;
// "read" from a file puts this many full moves on a line.
constexpr int MOVES_PER_READ_LINE = 8;
// "load" reads its file in lines of at most this many characters.
constexpr int LOAD_LINE_SIZE = 128;
constexpr const char* STANDARD_START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq";

std::string TagLines() {
  const CalendarDate today = ReadLocalDate();
  char date[16];
  std::snprintf(date, sizeof(date), "%4d.%02d.%02d", today.year, today.month, today.day);
  std::string text;
  for (const PgnHeaderTag& tag : GameHeaderTags(date)) text += PgnTagLine(tag.name, tag.value);
  return text;
}

// The start FEN with all six fields, as other programs expect them: the side that makes the
// record's first half-move, the game's own moves numbered from 1 with no half-moves before
// them. An en passant square belongs only to the side the set-up gave the move.
std::string SixFieldStartFen(char first_mover) {
  WordBuffers fields;
  const int count = BreakLineIntoWords(start_fen[0] != 0 ? start_fen : STANDARD_START_FEN, " ", fields.words);
  const auto field = [&](int i) { return std::string(i < count ? fields.words[i] : "-"); };
  const std::string enpassant = field(1)[0] == first_mover ? field(3) : "-";
  return field(0) + " " + first_mover + " " + field(2) + " " + enpassant + " 0 1";
}

bool BeganWithPass(long last_index) {
  return last_index >= 0 && IsPassRecord(0);
}

// A pass in mid-game is the null move of PGN.
std::string MoveText(long first_index, long last_index) {
  std::string text;
  std::string line = first_index == 1 && first_index <= last_index ? "1... " : "";
  char record[RECORD_TEXT_SIZE];
  for (long index = first_index; index <= last_index; ++index) {
    // A hole in the file (a move number set by hand) ends the moves that can be written.
    if (!ReadGameRecord(index, record, sizeof(record))) break;
    if (index % 2 == 0) line += std::to_string(index / 2 + 1) + ". ";
    line += IsPassRecord(index) ? PGN_NULL_MOVE : record;
    line += ' ';
    if (line.size() >= MOVE_LINE_BREAK) {
      text += line + "\n";
      line.clear();
    }
  }
  return text + line;
}

std::string GameAsPgn() {
  // Under a ponder search the number is already the game's own (see search_input).
  const long last_index = 2L * control_block->game_move_number - game_wtm - 2;
  // A pass that begins the record only gives black the move of the start position.
  const bool began_with_pass = BeganWithPass(last_index);
  std::string text = TagLines();
  if (start_fen[0] != 0 || began_with_pass)
    text += "[FEN \"" + SixFieldStartFen(began_with_pass ? 'b' : 'w') + "\"]\n[SetUp \"1\"]\n";
  text += "\n";
  text += MoveText(began_with_pass ? 1 : 0, last_index);
  return text + tag_result + "\n";
}

// The whole file is written from text already complete, and replaces the old one only
// when all of it was written.
void SaveGameToFile(const char* name, const std::string& text) {
  PendingFile file(name);
  if (file.get() == nullptr) {
    EmitMessage(SHOW_ALWAYS, "unable to open %s for write.\n", name);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), file.get());
  if (!file.Commit()) {
    EmitMessage(SHOW_ALWAYS, "ERROR!  unable to write %s.\n", name);
    return;
  }
  EmitMessage(SHOW_GENERAL, "PGN save complete.\n");
}

// Words 2 .. last, each followed by one blank, cut to the tag field.
void StoreTagWords(char* tag) {
  std::string value;
  for (int i = 2; i < command_word_count; ++i) value += std::string(command_words[i]) + " ";
  CopyBounded(tag, TAG_SIZE, value.c_str());
}

bool StartFenHasBlackToMove() {
  if (start_fen[0] == 0) return false;
  WordBuffers fields;
  BreakLineIntoWords(start_fen, " ", fields.words);
  return fields.words[1][0] == 'b';
}

void SetUpGameStart(SmpBlock* root) {
  // The game read is a new one: its result is what its own tags say, or not known.
  CopyBounded(tag_result, TAG_SIZE, "*");
  SetUpStartPosition(&root->ply_status[0]);
  game_wtm = 1;
  control_block->game_move_number = 1;
  // Black begins: the pass of move 1 is recorded, as every set-up records it.
  if (StartFenHasBlackToMove()) TogglePassRecord();
}

void PlayReadMove(SmpBlock* root, MoveWord move, bool from_file) {
  ControlBlock& control = *control_block;
  char text[RECORD_TEXT_SIZE];
  CopyBounded(text, sizeof(text), RenderMoveText(root, move, 0, game_wtm));
  if (from_file) {
    WriteDirect("%s ", text);
    if (!game_wtm && control.game_move_number % MOVES_PER_READ_LINE == 0) WriteDirect("\n");
  }
  WriteGameRecord(GameRecordIndex(control.game_move_number, game_wtm), text);
  CommitGameMove(root, game_wtm, move);
  game_has_moves = 1;
  game_wtm = 1 - game_wtm;
  if (game_wtm) control.game_move_number += 1;
}

// A null move, as a saved game writes a pass in mid-game, hands the move over as "white" and
// "black" do; false while the side to move stands in check, whose king could then be taken.
bool PlayReadPass(SmpBlock* root, bool from_file) {
  if (SideInCheck(root, game_wtm)) return false;
  ControlBlock& control = *control_block;
  if (from_file) WriteDirect("%s ", PGN_NULL_MOVE);
  WriteGameRecord(GameRecordIndex(control.game_move_number, game_wtm), "pass");
  game_wtm = 1 - game_wtm;
  if (game_wtm) control.game_move_number += 1;
  DropForeignEnPassant(root);
  return true;
}

// Plays the moves of source into the game until its end, "exit", or the tags of a
// further game: the game read is one game, with its own tags, and a FEN tag holds for
// its own game only.
void PlayMovesFrom(SmpBlock* root, std::FILE* source) {
  const bool from_console = source == stdin;
  std::optional<TagSnapshot> own_tags;
  FetchNextPgnItem(nullptr, PGN_SKIP_COMMENTS);
  for (;;) {
    if (from_console) WriteDirect(game_wtm ? "read.White(%d): " : "read.Black(%d): ", control_block->game_move_number);
    const int item = FetchNextPgnItem(source, PGN_SKIP_COMMENTS);
    if (item == PGN_END_OF_FILE) return;
    if (item == PGN_TAG_LINE && own_tags && !from_console) {
      own_tags->Restore();
      return;
    }
    if (item != PGN_MOVE_TOKEN) continue;
    if (!own_tags) own_tags.emplace();
    char token[COMMAND_WORD_SIZE];
    CopyBounded(token, sizeof(token), command_line);
    if (std::strcmp(token, PGN_NULL_MOVE) == 0) {
      if (!PlayReadPass(root, !from_console) && from_console) EmitMessage(SHOW_ALWAYS, "illegal move.\n");
      continue;
    }
    const int decoded = DecodeGameMoveToken(root, token, 0, game_wtm);
    if (decoded == -1) return;
    if (decoded == 0) {
      if (from_console) EmitMessage(SHOW_ALWAYS, "illegal move.\n");
      continue;
    }
    PlayReadMove(root, static_cast<MoveWord>(decoded), !from_console);
  }
}

int ReadGame(SmpBlock* root, bool append) {
  command_word_count = BreakLineIntoWords(command_line, " \t=", command_words);
  if (command_word_count < 2 && xboard_mode) {
    // The console's moves would be the interface's protocol lines.
    WriteDirect(append ? "usage:  reada <filename>\n" : "usage:  read <filename>\n");
    return CMD_DONE;
  }
  ClearPonderState();
  FileHandle file;
  if (command_word_count > 1) {
    bool missing = false;
    file.reset(OpenInputFile(command_words[1], missing));
    if (!file) {
      if (missing) EmitMessage(SHOW_ALWAYS, "file %s does not exist.\n", command_words[1]);
      return CMD_DONE;
    }
  } else {
    WriteDirect("type \"exit\" to terminate.\n");
  }
  if (!append) SetUpGameStart(root);
  PlayMovesFrom(root, file ? file.get() : stdin);
  ControlBlock& control = *control_block;
  control.moves_since_book = 0;
  RecountMovesToControl();
  EmitMessage(SHOW_GENERAL, "NOTICE: %d moves to next time control\n", control.moves_to_control);
  control.root_side = 1 - game_wtm;
  if (file) WriteDirect("\n");
  return CMD_DONE;
}

// A line of a title/setboard file: the newline cut, a carriage return made a blank.
bool ReadLoadLine(std::FILE* file, char* line) {
  if (std::fgets(line, LOAD_LINE_SIZE, file) == nullptr) return false;
  if (char* feed = std::strchr(line, '\n')) *feed = 0;
  if (char* carriage = std::strchr(line, '\r')) *carriage = ' ';
  return true;
}

bool FirstWordIs(const char* line, const char* word) {
  WordBuffers words;
  BreakLineIntoWords(line, " \t;\n", words.words);
  return std::strcmp(words.words[0], word) == 0;
}

}  // namespace

int HandleSaveGame(SmpBlock*) {
  // The file name keeps its '/' and ';'.
  command_word_count = BreakLineIntoWords(command_line, " \t=", command_words);
  const std::string text = GameAsPgn();
  if (command_word_count < 2) {
    WriteDirect("%s", text.c_str());
    EmitMessage(SHOW_GENERAL, "PGN save complete.\n");
  } else {
    SaveGameToFile(command_words[1], text);
  }
  return CMD_DONE;
}

int HandleTags(SmpBlock*) {
  WriteDirect("%s", TagLines().c_str());
  return CMD_DONE;
}

int HandlePgnTag(SmpBlock*) {
  if (command_word_count < 3) {
    WriteDirect("usage:  pgn <tag> <value>\n");
    return CMD_DONE;
  }
  const std::string tag = command_words[1];
  if (tag == "Event") StoreTagWords(tag_event);
  else if (tag == "Site") StoreTagWords(tag_site);
  else if (tag == "White") StoreTagWords(tag_white);
  else if (tag == "Black") StoreTagWords(tag_black);
  else if (tag == "Round") CopyBounded(tag_round, TAG_SIZE, command_words[2]);
  else if (tag == "WhiteElo") CopyBounded(tag_white_elo, TAG_SIZE, command_words[2]);
  else if (tag == "BlackElo") CopyBounded(tag_black_elo, TAG_SIZE, command_words[2]);
  return CMD_DONE;
}

int HandleRead(SmpBlock* root) { return ReadGame(root, std::strcmp(command_words[0], "reada") == 0); }

int HandleLoad(SmpBlock* root) {
  command_word_count = BreakLineIntoWords(command_line, " \t=", command_words);
  if (command_word_count < 3) {
    WriteDirect("usage:  input <filename> title\n");
    return CMD_DONE;
  }
  bool missing = false;
  FileHandle file(OpenInputFile(command_words[1], missing));
  if (!file) {
    if (missing) EmitMessage(SHOW_ALWAYS, "file does not exist.\n");
    return CMD_DONE;
  }
  char title[COMMAND_WORD_SIZE];
  CopyBounded(title, sizeof(title), command_words[2]);
  char line[LOAD_LINE_SIZE];
  bool found = false;
  while (!found && ReadLoadLine(file.get(), line))
    found = FirstWordIs(line, "title") && std::strstr(line, title) != nullptr;
  while (found && ReadLoadLine(file.get(), line)) {
    if (!FirstWordIs(line, "setboard")) continue;
    RunCommandLine(root, line);
    break;
  }
  return CMD_DONE;
}

}  // namespace tolvex
