// Whom the engine plays: the opponent lists, the opponent's name and the two ratings.
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "book/book_files.h"
#include "book/book_settings.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "common/print.h"
#include "control/command_handlers.h"
#include "control/command_support.h"
#include "control/interpreter.h"
#include "control/server_lines.h"

namespace tolvex {

namespace {

// The lists are fixed arrays of this many slots. A removed name leaves a hole that a later add
// reuses, so slot numbers stay stable while a list is edited.
constexpr int LIST_SLOTS = 128;
using NameSlot = char[COMMAND_WORD_SIZE];
using PathSlot = char[PATH_SIZE + COMMAND_WORD_SIZE + 8];

// An empty name is an empty slot.
struct OpponentList {
  const char* word;
  NameSlot names[LIST_SLOTS];
};

// These values index opponent_lists, so their order must match the order of its rows; LIST_COUNT
// has to stay last because it gives the array its size.
enum ListIndex { LIST_AK, LIST_B, LIST_C, LIST_GM, LIST_IM, LIST_SP, LIST_COUNT };

std::array<OpponentList, LIST_COUNT> opponent_lists = {{
    {"AK", {}},
    {"B", {}},
    {"C", {}},
    {"GM", {}},
    {"IM", {}},
    {"SP", {}},
}};
// Runs parallel to the names of the LIST_SP row, as does list_sp_personalities: one slot number
// selects the name, its book and its personality. An empty string means that none was given.
PathSlot list_sp_books[LIST_SLOTS];
PathSlot list_sp_personalities[LIST_SLOTS];


// The comparison is exact, case included, so "gm" does not find the "GM" row. An unknown word
// gives -1.
int FindList(const char* word) {
  for (int i = 0; i < LIST_COUNT; ++i) {
    if (std::strcmp(opponent_lists[i].word, word) == 0) return i;
  }
  return -1;
}

// Returns the lowest matching slot, or -1. Empty slots are skipped, so an empty name never
// matches; the comparison is case-sensitive.
int FindName(const OpponentList& list, const char* name) {
  for (int slot = 0; slot < LIST_SLOTS; ++slot) {
    if (list.names[slot][0] != 0 && std::strcmp(list.names[slot], name) == 0) return slot;
  }
  return -1;
}

void EmptySlot(int list, int slot) {
  opponent_lists[list].names[slot][0] = 0;
  // The two files go with the name, otherwise the next player put into this slot would inherit
  // them.
  if (list == LIST_SP) {
    list_sp_books[slot][0] = 0;
    list_sp_personalities[slot][0] = 0;
  }
}

void ShowList(int list) {
  const OpponentList& shown = opponent_lists[list];
  EmitMessage(SHOW_GENERAL, "%s List:\n", shown.word);
  for (int slot = 0; slot < LIST_SLOTS; ++slot) {
    if (shown.names[slot][0] == 0) continue;
    EmitMessage(SHOW_GENERAL, "%s", shown.names[slot]);
    if (list == LIST_SP) {
      if (list_sp_books[slot][0] != 0) EmitMessage(SHOW_GENERAL, "  book=%s", list_sp_books[slot]);
      if (list_sp_personalities[slot][0] != 0)
        EmitMessage(SHOW_GENERAL, "  personality=%s", list_sp_personalities[slot]);
    }
    EmitMessage(SHOW_GENERAL, "\n");
  }
}

// The slot filled, or -1 when the list is full.
int AddName(int list, const char* name) {
  OpponentList& target = opponent_lists[list];
  // A duplicate only draws the warning: the name still takes a free slot of its own, and FindName
  // then answers with the lower of the two.
  if (FindName(target, name) >= 0)
    EmitMessage(SHOW_GENERAL, "Warning: %s is already in %s list.\n", name, target.word);
  for (int slot = 0; slot < LIST_SLOTS; ++slot) {
    if (target.names[slot][0] != 0) continue;
    CopyBounded(target.names[slot], sizeof(target.names[slot]), name);
    if (list == LIST_SP) {
      list_sp_books[slot][0] = 0;
      list_sp_personalities[slot][0] = 0;
    }
    EmitMessage(SHOW_GENERAL, "%s added to %s list.\n", name, target.word);
    return slot;
  }
  EmitMessage(SHOW_GENERAL, "ERROR!  %s list is full at %d entries\n", target.word, LIST_SLOTS);
  return -1;
}

bool Readable(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

// Fills path from directory, "/", the file name and the extension unless the name holds it.
void BuildFilePath(PathSlot& path, const char* directory, const char* file, const char* extension) {
  // The reference to PathSlot keeps the array type, so sizeof is the whole buffer and not a
  // pointer. With extension ".bin", "smith" becomes "<directory>/smith.bin", while "smith.bin" is
  // left without a second extension.
  std::snprintf(path, sizeof(path), "%s/%s%s", directory, file, std::strstr(file, extension) ? "" : extension);
}

// Reads the items after the list word; false when a file item stopped the command.
bool EditList(int list) {
  // The slot of the latest "+name" on the LIST_SP list, to which following "book" and
  // "personality" items attach. It is -1 before such a name, on the other lists and after an add
  // that found the list full; a file item then ends in the error branch.
  int remembered_slot = -1;
  // Words 0 and 1 are the command and the list, so the items start at 2.
  for (int i = 2; i < command_word_count; ++i) {
    const char* item = command_words[i];
    const bool file_item = std::strcmp(item, "book") == 0 || std::strcmp(item, "personality") == 0;
    if (item[0] == '-') {
      // A name that is not in the list gives -1 and is passed over without a message; a bare "-"
      // does the same, since its name is empty.
      const int slot = FindName(opponent_lists[list], item + 1);
      if (slot >= 0) {
        EmptySlot(list, slot);
        EmitMessage(SHOW_GENERAL, "%s removed from %s list.\n", item + 1, opponent_lists[list].word);
      }
    } else if (item[0] == '+' && item[1] != 0) {
      const int slot = AddName(list, item + 1);
      if (list == LIST_SP) remembered_slot = slot;
    } else if (std::strcmp(item, "clear") == 0) {
      for (int slot = 0; slot < LIST_SLOTS; ++slot) EmptySlot(list, slot);
    } else if (file_item && remembered_slot >= 0 && i + 1 < command_word_count) {
      const bool book = item[0] == 'b';
      PathSlot path;
      // The increment consumes the file name along with its keyword, so the loop does not take it
      // for an item of its own.
      BuildFilePath(path, book ? bookpath : perspath, command_words[++i], book ? ".bin" : ".prs");
      if (!Readable(path)) {
        EmitMessage(SHOW_ALWAYS, book ? "ERROR  book file %s can not be opened\n"
                                      : "ERROR  personality file %s can not be opened\n",
                    path);
        // Items already handled keep their effect; only the rest of the line is dropped.
        return false;
      }
      PathSlot& stored = book ? list_sp_books[remembered_slot] : list_sp_personalities[remembered_slot];
      CopyBounded(stored, sizeof(stored), path);
    } else {
      WriteDirect("error, name must be preceeded by +/- flag.\n");
    }
  }
  return true;
}

// Makes stream the active book. A special player's book that is open is closed first, unless it is
// the very stream passed in.
void UseBooksStream(std::FILE* stream) {
  if (special_books_file != nullptr && special_books_file != stream) {
    CloseBookStream(special_books_file);
  }
  active_books_stream = stream;
}

void MeetSpecialPlayer(SmpBlock* root, int slot, const char* name) {
  EmitMessage(SHOW_GENERAL, "playing a special player!\n");
  if (list_sp_books[slot][0] != 0) {
    std::FILE* book = std::fopen(list_sp_books[slot], "rb");
    if (book == nullptr) {
      EmitMessage(SHOW_ALWAYS, "Error!  unable to open %s for player %s.\n", list_sp_books[slot], name);
    } else {
      // This must come before special_books_file is overwritten: UseBooksStream still needs the
      // old value to close the previous special book.
      UseBooksStream(book);
      special_books_file = book;
    }
  }
  if (list_sp_personalities[slot][0] != 0) {
    char line[sizeof(PathSlot) + 32];
    // Loading goes through the ordinary "personality" command. The stored path contains a '/' from
    // BuildFilePath, so BuildPersonalityPath takes it as it stands instead of prefixing perspath
    // again. The 32 spare bytes cover the 17 characters of "personality load ", the newline and
    // the terminator.
    std::snprintf(line, sizeof(line), "personality load %s\n", list_sp_personalities[slot]);
    RunCommandLine(root, line);
  }
}

// Adapts the settings to the opponent found in the lists (names there are lower case).
void MeetListedOpponent(SmpBlock* root, const char* name) {
  // The lists are tested one after another, not as alternatives, so a name in several gets the
  // settings of each and later ones win: in both LIST_GM and LIST_IM, book_width ends as 4.
  ControlBlock& control = *control_block;
  if (FindName(opponent_lists[LIST_AK], name) >= 0) kibitz_level = 4;
  if (FindName(opponent_lists[LIST_C], name) >= 0) {
    EmitMessage(SHOW_GENERAL, "playing a computer!\n");
    control.opponent_is_computer = 1;
    book_width = 1;
    usage_percent = 0;
  }
  if (FindName(opponent_lists[LIST_GM], name) >= 0) {
    EmitMessage(SHOW_GENERAL, "playing a GM!\n");
    book_width = 3;
    // The threshold is only ever lowered here: 10 becomes 6, but a 5 set earlier stays 5. The
    // LIST_IM branch does the same with a ceiling of 9.
    if (resign_threshold >= 7) resign_threshold = 6;
    resign_streak_needed = 4;
    draw_offer_count = 4;
    draw_accept_enabled = 1;
    kibitz_level = 0;
  }
  if (FindName(opponent_lists[LIST_IM], name) >= 0) {
    EmitMessage(SHOW_GENERAL, "playing an IM!\n");
    book_width = 4;
    if (resign_threshold >= 10) resign_threshold = 9;
    resign_streak_needed = 5;
    draw_offer_count = 4;
    draw_accept_enabled = 1;
    kibitz_level = 0;
  }
  const int special = FindName(opponent_lists[LIST_SP], name);
  if (special >= 0) MeetSpecialPlayer(root, special, name);
}

}  // namespace

int HandleList(SmpBlock*) {
  // The file names of "book" and "personality" keep their '/'.
  command_word_count = BreakLineIntoWords(command_line, " \t;=", command_words);
  const int list = command_word_count < 2 ? -1 : FindList(command_words[1]);
  if (list < 0) {
    WriteDirect("usage:  list AK|B|C|GM|IM|P|SP +name1 -name2 etc\n");
    return CMD_DONE;
  }
  // The list word alone displays the list; anything after it is an edit.
  if (command_word_count == 2) {
    ShowList(list);
  } else {
    EditList(list);
  }
  return CMD_DONE;
}

int HandleName(SmpBlock* root) {
  if (command_word_count < 2) {
    WriteDirect("usage:  name <name>\n");
    return CMD_DONE;
  }
  char name[COMMAND_WORD_SIZE];
  CopyBounded(name, sizeof(name), command_words[1]);
  // The opponent is given the side to move and the engine the other one. If the engine is later
  // told to move for that side, HandleGo swaps the tags, recognising its own by the leading
  // "Tolvex".
  char* opponent_tag = game_wtm ? tag_white : tag_black;
  char* engine_tag = game_wtm ? tag_black : tag_white;
  CopyBounded(opponent_tag, TAG_SIZE, name);
  std::snprintf(engine_tag, TAG_SIZE, "Tolvex %s", version_text);
  EmitMessage(SHOW_GENERAL, "Tolvex %s vs %s\n", version_text, name);
  // Lowered only after the tag and the message have taken the name as typed, because the list
  // lookup is case-sensitive. The cast to unsigned char is needed since std::tolower is undefined
  // for negative values other than EOF.
  for (char* c = name; *c != 0; ++c) *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  // With tournament_on at 1 the lists are not consulted and no setting changes; the tags and the
  // greeting are handled either way.
  if (tournament_on != 1) MeetListedOpponent(root, name);
  SendServerGreeting();
  return CMD_DONE;
}

int HandleComputer(SmpBlock*) {
  EmitMessage(SHOW_GENERAL, "playing a computer!\n");
  control_block->opponent_is_computer = 1;
  draw_accept_enabled = 1;
  book_width = 1;
  resign_threshold = 5;
  resign_streak_needed = 4;
  usage_percent = 0;
  // Without a separate computer book the regular one becomes active, and a special player's book
  // still open is closed on the way.
  UseBooksStream(computer_book_file != nullptr ? computer_book_file : books_bin_file);
  return CMD_DONE;
}

int HandleRating(SmpBlock*) {
  if (command_word_count < 3) {
    WriteDirect("usage:  rating <tolvex> <opponent>\n");
    return CMD_DONE;
  }
  engine_rating = WordToInteger(command_words[1]);
  opponent_rating = WordToInteger(command_words[2]);
  // Two zeros stand for unknown ratings and are replaced by defaults 200 points apart, which gives
  // a drawscore of -20 unless the opponent is a computer.
  if (engine_rating == 0 && opponent_rating == 0) {
    engine_rating = 2500;
    opponent_rating = 2300;
  }
  // Against a computer the ratings are stored and logged but do not influence drawscore.
  if (control_block->opponent_is_computer) {
    drawscore = 1;
  } else {
    // Widened before subtracting, so extreme ratings do not overflow where long is larger than
    // int. Each band includes its lower bound: 2400 against 2450 is -50 and gives 20, a difference
    // of 99 gives 1, and exactly 100 already gives -20.
    const long difference = static_cast<long>(engine_rating) - opponent_rating;
    if (difference < 0) {
      drawscore = 20;
    } else if (difference < 100) {
      drawscore = 1;
    } else if (difference < 300) {
      drawscore = -20;
    } else if (difference < 500) {
      drawscore = -30;
    } else {
      drawscore = -50;
    }
  }
  WriteToLog("Tolvex's rating: %d.\nopponent's rating: %d.\n", engine_rating, opponent_rating);
  return CMD_DONE;
}

}  // namespace tolvex
