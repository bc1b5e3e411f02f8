// The book settings and the "book" sub-commands other than creation.
#include "book/book_settings.h"

#include <cstdio>
#include <cstring>

#include "book/book_creation.h"
#include "book/book_files.h"
#include "book/book_records.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "common/input_file.h"
#include "common/print.h"
#include "common/words.h"

namespace tolvex {

// Holds the settings for book play and runs the "book" sub-commands that change them or open and
// close the book files. ExecuteBookCommand picks a handler by the second word and hands it the
// whole word array, so a handler's own arguments begin at words[2]. The handlers keep no state of
// their own: they write the settings below or work on the shared book streams.
int book_width = 5;
int learning_flags = 7;  // both kinds of learning, and the spare bit 2 the settings keep
float frequency_weight = 1.0f;
float learn_weight = 1.0f;
float evaluation_weight = 0.1f;
int show_book_statistics = 0;
// The defaults are complements: reject holds 0x03, accept every other bit. ChangeMask keeps the
// two from sharing a bit.
std::uint32_t book_accept_mask = ~static_cast<std::uint32_t>(BOOK_MARKS_BAD);
std::uint32_t book_reject_mask = BOOK_MARKS_BAD;
int book_selection_mode = 1;
int book_trigger = 20;
int learn_trigger = 0;
int learn_cutoff = 0;

namespace {

// Leaves the settings alone, so they still apply after a later "book on".
void SwitchBooksOff() {
  CloseBookFiles();
  EmitMessage(SHOW_ALWAYS, "book file disabled.\n");
}

void SwitchBooksOn() {
  // An open main book counts as already on: nothing is reopened and no message appears.
  if (book_bin_stream != nullptr) return;
  // The 16 extra bytes cover the longer suffix, "/books.bin", which takes 10 characters and the
  // terminator.
  char name[PATH_SIZE + 16];
  std::snprintf(name, sizeof(name), "%s/book.bin", bookpath);
  // Opened for update because WriteBookRecords writes through this stream; "rb+" does not create a
  // missing file.
  book_bin_stream = OpenRegularFile(name, "rb+");
  if (book_bin_stream != nullptr && !MainBookVersionAccepted(book_bin_stream)) {
    CloseBookStream(book_bin_stream);
  }
  // The books file is only ever read.
  if (active_books_stream == nullptr) {
    std::snprintf(name, sizeof(name), "%s/books.bin", bookpath);
    active_books_stream = OpenRegularFile(name, "rb");
    if (active_books_stream == nullptr)
      EmitMessage(SHOW_ALWAYS, "unable to open book file [%s/books.bin].\n", bookpath);
  }
  // Only the main book decides the outcome; a missing books.bin is reported above but does not
  // prevent enabling.
  if (book_bin_stream == nullptr) {
    EmitMessage(SHOW_ALWAYS, "unable to open book file [%s/book.bin].\n", bookpath);
    EmitMessage(SHOW_ALWAYS, "book is disabled\n");
    return;
  }
  EmitMessage(SHOW_ALWAYS, "book file enabled.\n");
}

void ChangeMask(char** words, int word_count) {
  const bool accept = std::strcmp(words[2], "accept") == 0;
  if (word_count < 4 || (!accept && std::strcmp(words[2], "reject") != 0)) {
    EmitMessage(SHOW_ALWAYS, "usage:  book mask accept|reject value\n");
    return;
  }
  const std::uint32_t marks = static_cast<std::uint32_t>(ParseAnnotationMarks(words[3]));
  std::uint32_t& chosen = accept ? book_accept_mask : book_reject_mask;
  std::uint32_t& other = accept ? book_reject_mask : book_accept_mask;
  chosen = marks;
  // Marks given to one mask are taken from the other. From the defaults, "accept ?" sets accept to
  // 0x02 and cuts reject from 0x03 to 0x01.
  other &= ~marks;
}

void ChangeSelectionMode(char** words, int word_count) {
  // The count includes "book" and the sub-command, so 2 means that no value was given.
  if (word_count <= 2) {
    EmitMessage(SHOW_ALWAYS, "usage:  book random <n>\n");
    return;
  }
  book_selection_mode = WordToInteger(words[2]);
  if (book_selection_mode == 0)
    EmitMessage(SHOW_ALWAYS, "play best book line after search.\n");
  else if (book_selection_mode == 1)
    EmitMessage(SHOW_ALWAYS, "choose from book moves randomly (using weights.)\n");
  else
    EmitMessage(SHOW_ALWAYS, "valid options are 0-1.\n");
}

void ChangeTrigger(char** words, int word_count) {
  if (word_count <= 2) {
    EmitMessage(SHOW_ALWAYS, "usage:  book trigger <n>\n");
    return;
  }
  book_trigger = WordToInteger(words[2]);
  EmitMessage(SHOW_ALWAYS, "search book moves if the most popular was not played\n");
  EmitMessage(SHOW_ALWAYS, "at least %d times.\n", book_trigger);
}

void ChangeWidth(char** words, int word_count) {
  if (word_count <= 2) {
    EmitMessage(SHOW_ALWAYS, "usage:  book width <n>\n");
    return;
  }
  // Tested in a local first, so a refused value leaves the old width in force.
  const int width = WordToInteger(words[2]);
  // A negative width would leave no move to consider and a negative count to walk.
  if (width < 0) {
    EmitMessage(SHOW_ALWAYS, "ERROR!  book width must not be negative.\n");
    return;
  }
  book_width = width;
  EmitMessage(SHOW_ALWAYS, "choose from %d best moves.\n", book_width);
}

}  // namespace

int ParseAnnotationMarks(const char* text) {
  int marks = 0;
  for (const char* c = text; *c != 0; ++c) {
    // Looking one character ahead stays inside the string, since at worst it reads the terminator.
    const bool doubled = c[1] == c[0];
    if (*c == '?') {
      marks |= doubled ? BOOK_MARK_BLUNDER : BOOK_MARK_MISTAKE;
    } else if (*c == '!') {
      marks |= doubled ? BOOK_MARK_BRILLIANT : BOOK_MARK_GOOD;
    } else if (*c == '=') {
      marks |= BOOK_MARK_EQUAL;
      continue;
    } else {
      continue;
    }
    // Steps over the second half of a pair so it is not counted again as a single: "!!" gives 0x10
    // alone, while "?!" gives 0x02 | 0x08 = 0x0A.
    if (doubled) ++c;
  }
  return marks;
}

// Needs at least two entries in words, since words[1] is read without checking word_count. Names
// must match exactly, including case.
void ExecuteBookCommand(char** words, int word_count, SmpBlock* root) {
  const char* sub = words[1];
  if (std::strcmp(sub, "create") == 0)
    CreateBookFromPgn(words, word_count, root);
  else if (std::strcmp(sub, "off") == 0)
    SwitchBooksOff();
  else if (std::strcmp(sub, "on") == 0)
    SwitchBooksOn();
  else if (std::strcmp(sub, "mask") == 0)
    ChangeMask(words, word_count);
  else if (std::strcmp(sub, "random") == 0)
    ChangeSelectionMode(words, word_count);
  else if (std::strcmp(sub, "trigger") == 0)
    ChangeTrigger(words, word_count);
  else if (std::strcmp(sub, "width") == 0)
    ChangeWidth(words, word_count);
  else
    EmitMessage(SHOW_ALWAYS, "usage:  book [option] [filename] [maxply] [minplay]\n");
}

}  // namespace tolvex
