/*
 * Defines the process-wide variables and their start-up values, along with the pointer to the
 * shared control record. They are plain globals without locks or atomics, so code that shares one
 * between threads must order the accesses itself. The text arrays have fixed sizes that every
 * writer has to respect.
 */
#include "common/game_state.h"

#include "common/control_block.h"

namespace tolvex {

// RootBlock() reads through this pointer, so the record must be allocated before anything calls
// it.
ControlBlock* control_block = nullptr;

int game_wtm = 1;
int game_finished = 0;
const char* game_over_result = nullptr;
int force_mode = 0;
int new_game_pending = 0;
char start_fen[START_FEN_SIZE] = "";
// Zeroed, both king squares read 0, not the -1 of a missing king, so this is no usable position
// until filled.
BoardState display_board_state = {};
MoveWord prior_opponent_move = 0;
int played_move_score = 0;
int game_has_moves = 0;
int engine_time_used = 0;
int opponent_time_used = 0;

int xboard_mode = 0;
int ics_mode = 0;
int batch_flag = 0;
int tournament_on = 0;
int analyzing = 0;
int annotating = 0;
int post_thinking = 0;
int long_notation = 0;
int ponder_enabled = 1;
unsigned char speech_on = 0;
int ansi_on = 1;
unsigned char alarm_char = 7;
int swindle_on = 1;
int features_sent = 0;
int pending_ping = 0;
int kibitz_level = 0;
int ics_channel = 0;
char ics_channel_title[32] = "";
int flag_forfeits = 0;
int loading_personality = 0;
int test_exit_count = 99;

MoveWord ponder_move = 0;
PvLine previous_pv = {};
int previous_score = 0;
int ponder_input_code = 0;
int ponder_search_value = 0;
int last_mate_score = 0;
int predicted_count = 0;
int book_move_played = 0;
char hint_text[512] = "";
int depth_limit = 0;
int node_limit = 0;
std::int32_t root_move_filter = 0;
int usage_percent = 0;
MoveWord solution_moves[MAX_SOLUTIONS] = {};
int solution_count = 0;
int solutions_avoid = 0;
int trace_depth = 0;

int drawscore = 1;
int resign_threshold = 9;
int resign_streak_needed = 5;
int draw_offer_count = 5;
int draw_offers_enabled = 1;
int draw_accept_enabled = 1;
int resign_streak = 0;
int draw_streak = 0;
int opponent_offered_draw = 0;
int engine_offered_draw = 0;

int engine_rating = 2500;
int opponent_rating = 2300;

// Starts from the struct's own defaults, not the settings above: saved_resign_threshold is 0 while
// resign_threshold is 9, so the copies must be taken before a restore.
SavedGameSettings saved_game_settings;

char bookpath[PATH_SIZE] = ".";
char perspath[PATH_SIZE] = ".";
char logpath[PATH_SIZE] = ".";
char tbpath[PATH_SIZE] = "./TB";
char rcfile_path[PATH_SIZE] = ".";

std::FILE* log_stream = nullptr;
std::FILE* game_history_stream = nullptr;
int log_number = 0;
// A full path of 127 characters leaves 16 more for the rest of the name, plus the final zero.
char log_file_name[PATH_SIZE + 16] = "";
char game_file_name[PATH_SIZE + 16] = "";
std::FILE* command_source = nullptr;
char command_line[COMMAND_LINE_SIZE] = "";
char* command_words[COMMAND_WORD_COUNT] = {};
int command_word_count = 0;

// Question marks are PGN's notation for unknown values, and a result of * means an unfinished
// game.
char tag_event[TAG_SIZE] = "?";
char tag_site[TAG_SIZE] = "?";
char tag_date[TAG_SIZE] = "????.??.??";
char tag_round[TAG_SIZE] = "?";
char tag_white[TAG_SIZE] = "unknown";
char tag_black[TAG_SIZE] = "Tolvex 21.6 RV";
char tag_result[TAG_SIZE] = "*";
char tag_white_elo[TAG_SIZE] = "";
char tag_black_elo[TAG_SIZE] = "";

const char version_text[12] = "21.6 RV";

}  // namespace tolvex
