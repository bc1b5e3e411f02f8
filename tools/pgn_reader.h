// The one reader of PGN game text: tag lines, move tokens, comment and variation words.
#pragma once

#include <cstdio>

namespace tolvex {

constexpr int PGN_LINE_SIZE = 512;
// The longest word of a comment or variation that is handed back.
constexpr int PGN_KEPT_WORD_SIZE = 64;
// A comment, variation or bracket still open this many lines after it opened is closed.
constexpr int PGN_NESTING_LINE_LIMIT = 100;

// The null move that a game score writes for a pass.
constexpr const char* PGN_NULL_MOVE = "--";

// What FetchNextPgnItem hands back.
constexpr int PGN_MOVE_TOKEN = 0;
constexpr int PGN_TAG_LINE = 1;
constexpr int PGN_COMMENT_WORD = 2;
constexpr int PGN_END_OF_FILE = -1;

// How FetchNextPgnItem walks.
constexpr int PGN_SKIP_COMMENTS = 0;
constexpr int PGN_RETURN_COMMENTS = 1;
constexpr int PGN_SKIP_LINE = -1;
constexpr int PGN_LINE_COUNT = -2;

// The reader's state, kept between calls until a reset.
extern char pgn_line[PGN_LINE_SIZE];
extern int pgn_in_movetext;
extern int pgn_line_number;
extern int pgn_play_weight;

// The next item of file into command_line: a whole tag line (known tag values are stored in
// the tag fields, a FEN tag is run as "setboard" and never returned), a move token (with the
// "play" weight of the comment right behind it in pgn_play_weight), or in
// PGN_RETURN_COMMENTS mode the first word of a comment or variation that may be a move.
// A null file resets the reader. Standard input is read through the frame's line input.
// The reader knows nothing of games: a caller reading several games sets up the standard
// position itself when a tag line follows move text, so a FEN tag holds for its own game.
int FetchNextPgnItem(std::FILE* file, int mode);

}  // namespace tolvex
