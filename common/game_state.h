// Process-wide game state: the game and turn, modes, searches that outlive one search,
// draws, saved settings, directories, files and input buffers, PGN tags.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/board_state.h"
#include "common/smp_block.h"
#include "common/types.h"

namespace tolvex {

constexpr int COMMAND_LINE_SIZE = 8192;  // long enough for any line the program writes itself
constexpr int COMMAND_WORD_SIZE = 128;
constexpr int COMMAND_WORD_COUNT = 256;
constexpr int PATH_SIZE = 128;
constexpr int TAG_SIZE = 128;
constexpr int START_FEN_SIZE = 128;

// Game and turn.
extern int game_wtm;
extern int game_finished;
// The result line of a game that mate or stalemate has ended ("1-0 {White mates}"), else
// null: such a game takes no move until a new position or a take-back.
extern const char* game_over_result;
extern int force_mode;
extern int new_game_pending;
extern char start_fen[START_FEN_SIZE];
extern BoardState display_board_state;
extern MoveWord prior_opponent_move;
extern int played_move_score;
extern int game_has_moves;
extern int engine_time_used;
extern int opponent_time_used;

// Modes and switches.
extern int xboard_mode;
extern int ics_mode;
extern int batch_flag;
extern int tournament_on;
extern int analyzing;
extern int annotating;
extern int post_thinking;
extern int long_notation;
extern int ponder_enabled;
extern unsigned char speech_on;
extern int ansi_on;
extern unsigned char alarm_char;
extern int swindle_on;
extern int features_sent;
extern int pending_ping;
extern int kibitz_level;
extern int ics_channel;
extern char ics_channel_title[32];
extern int flag_forfeits;
extern int loading_personality;
extern int test_exit_count;

// Search requests and results that outlive one search.
extern MoveWord ponder_move;
extern PvLine previous_pv;
extern int previous_score;
extern int ponder_input_code;
extern int ponder_search_value;
extern int last_mate_score;
extern int predicted_count;
extern int book_move_played;
extern char hint_text[512];
extern int depth_limit;
extern int node_limit;
extern std::int32_t root_move_filter;
extern int usage_percent;
// Test suites: the solution moves of the position being searched.
constexpr int MAX_SOLUTIONS = 10;
extern MoveWord solution_moves[MAX_SOLUTIONS];
extern int solution_count;
extern int solutions_avoid;
extern int trace_depth;

// Draws and resignation.
extern int drawscore;
extern int resign_threshold;
extern int resign_streak_needed;
extern int draw_offer_count;
extern int draw_offers_enabled;
extern int draw_accept_enabled;
extern int resign_streak;
extern int draw_streak;
extern int opponent_offered_draw;
extern int engine_offered_draw;

// Ratings of the engine and its opponent, as the server reports them.
extern int engine_rating;
extern int opponent_rating;

// Settings every new game restores, each the copy of the setting its name gives
// (saved_accept_draws: draw_accept_enabled).
struct SavedGameSettings {
  int saved_book_width = 5;
  int saved_kibitz_level = 0;
  int saved_ics_channel = 0;
  int saved_resign_threshold = 0;
  int saved_resign_streak_needed = 0;
  int saved_draw_offer_count = 0;
  int saved_learning_flags = 0;
  int saved_accept_draws = 0;
};
extern SavedGameSettings saved_game_settings;

// Directories.
extern char bookpath[PATH_SIZE];
extern char perspath[PATH_SIZE];
extern char logpath[PATH_SIZE];
extern char tbpath[PATH_SIZE];
extern char rcfile_path[PATH_SIZE];

// Files and input.
extern std::FILE* log_stream;
extern std::FILE* game_history_stream;
extern int log_number;
extern char log_file_name[PATH_SIZE + 16];
extern char game_file_name[PATH_SIZE + 16];
extern std::FILE* command_source;
extern char command_line[COMMAND_LINE_SIZE];
extern char* command_words[COMMAND_WORD_COUNT];
extern int command_word_count;

// PGN tags.
extern char tag_event[TAG_SIZE];
extern char tag_site[TAG_SIZE];
extern char tag_date[TAG_SIZE];
extern char tag_round[TAG_SIZE];
extern char tag_white[TAG_SIZE];
extern char tag_black[TAG_SIZE];
extern char tag_result[TAG_SIZE];
extern char tag_white_elo[TAG_SIZE];
extern char tag_black_elo[TAG_SIZE];

extern const char version_text[12];

}  // namespace tolvex
