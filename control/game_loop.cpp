#include "control/game_loop.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "board/position_audit.h"
#include "common/control_block.h"
#include "common/display.h"
#include "common/format.h"
#include "book/book_learning.h"
#include "common/game_state.h"
#include "common/input.h"
#include "common/print.h"
#include "common/search_hooks.h"
#include "common/words.h"
#include "control/command_support.h"
#include "control/draw_rules.h"
#include "control/game_files.h"
#include "control/interpreter.h"
#include "control/ping_answers.h"
#include "control/speech.h"
#include "platform/clock.h"
#include "search/iterative_deepening.h"
#include "search/search_output.h"
#include "search/time_control.h"

namespace tolvex {

namespace {

// The search stores its path after the game keys (up to 66 more plies), so the game part
// of the list is kept short: only the last 100 reversible plies can ever repeat before the
// fifty-move rule applies, and the oldest keys are dropped well after that.
constexpr int REPETITION_GAME_KEYS = 160;
constexpr int REPETITION_KEPT_KEYS = 128;

void LogLine(const char* text) {
  WriteToLog(game_wtm ? "White(%d): %s\n" : "Black(%d): %s\n", control_block->game_move_number,
             FormatTypedText(text));
}

[[noreturn]] void EndOfInput(SmpBlock* root) {
  std::snprintf(command_line, COMMAND_LINE_SIZE, "%s", "end");
  InterpretCommand(root);
  std::exit(0);
}

// What one turn carries from reading a line to the program's move.
struct Turn {
  int ponder_result = 0;
  bool reply_ready = false;  // the finished ponder search's reply is played
  MoveWord move = 0;  // the opponent's move just read
  int score = 0;
  bool claimed = false;  // the opponent's move made a draw claim: the turn makes no other
};

bool SameMove(MoveWord a, MoveWord b) { return (a & MOVE_WHOLE_MASK) == (b & MOVE_WHOLE_MASK); }

void WriteMoveRecord(SmpBlock* root, MoveWord move) {
  WriteGameRecord(GameRecordIndex(control_block->game_move_number, game_wtm),
                  RenderMoveText(root, move, 0, game_wtm));
}

// Reads lines until one is a move of the opponent (true) or a command that asks the engine
// to think (false). Commands are run as they come.
bool ReadOpponentMove(SmpBlock* root, Turn& turn) {
  ControlBlock* control = control_block;
  for (;;) {
    if (turn.ponder_result != 2) turn.ponder_result = 0;
    AnswerWaitingPings();
    display_board_state = root->board_state;
    if (turn.ponder_result != 2 && !(control->game_move_number == 1 && game_wtm))
      turn.ponder_result = ThinkOnOpponentTime();
    bool line_waiting = false;
    if (turn.ponder_result == 1) {
      turn.score = control->last_iteration_score;
      turn.move = ponder_move;
      return true;
    }
    if (turn.ponder_result == 2) turn.score = ponder_search_value;
    if (turn.ponder_result > 2 || turn.ponder_result < 0) line_waiting = true;
    if (!line_waiting) {
      if (!ics_mode && !xboard_mode)
        WriteDirect(game_wtm ? "White(%d): " : "Black(%d): ", control->game_move_number);
      const int taken = TakeInputLine(command_line, 1);
      LogLine(command_line);
      if (taken < 0) EndOfInput(root);
    }
    control->command_time = ReadCentiseconds();
    const int result = InterpretCommand(root);
    // The line that stopped the ponder search is consumed here, never run again.
    ponder_input_code = 0;
    if (result != CMD_NOT_COMMAND) {
      if (result == CMD_STOP_SEARCH) turn.ponder_result = 0;
      if (result > 0) continue;
      root->ply_status[1] = root->ply_status[0];
      turn.ponder_result = 0;
      turn.move = 0;
      return false;
    }
    command_word_count = BreakLineIntoWords(command_line, " \t;", command_words);
    if (game_over_result != nullptr) {
      EmitMessage(SHOW_ALWAYS, "Illegal move: %s\n", FormatTypedText(command_words[0]));
      continue;
    }
    const MoveWord move = ParseMoveText(root, 0, command_words[0], game_wtm, REPORT_ILLEGAL, GENERATED_MOVES);
    if (move == 0) continue;
    previous_pv.path_moves[1] = 0;
    turn.move = move;
    return true;
  }
}

void RecordOpponentMove(SmpBlock* root, Turn& turn) {
  ControlBlock* control = control_block;
  // The line the engine remembered starts with the move it predicted; after any other move,
  // or one it will not answer (force mode), that line belongs to another position.
  if (force_mode || !SameMove(turn.move, ponder_move)) ClearPonderState();
  WriteMoveRecord(root, turn.move);
  CommitGameMove(root, game_wtm, turn.move);
  game_has_moves = 1;
  prior_opponent_move = turn.move;
  turn.claimed = ClaimDrawAfterOpponentMove(root, turn.score);
  game_wtm = !game_wtm;
  if (game_wtm) control->game_move_number += 1;
  opponent_time_used = static_cast<int>(control->command_time - control->wait_start_time);
  if (!force_mode)
    EmitMessage(SHOW_TIME, "              time used: %s\n",
                FormatSearchTime(static_cast<std::uint32_t>(opponent_time_used)));
  ChargeClockAfterMove(opponent_time_used, 1, 0);
}

// A line that had to stop the search runs now that it has ended. A command that still asks
// for a stop ("new", xboard's "force") has changed the game: the move found is not played.
bool RunLineThatStoppedSearch(SmpBlock* root) {
  if (ponder_input_code != 2) return true;
  ponder_input_code = 0;
  control_block->own_move_search.store(0, std::memory_order_relaxed);
  char line[COMMAND_LINE_SIZE];
  CopyBounded(line, sizeof(line), command_line);
  const int result = RunCommandLine(root, line);
  return result != CMD_STOP_SEARCH && !force_mode && !new_game_pending;
}

void AnnounceMate(SmpBlock* root, int score) {
  if (score > MATE_THRESHOLD && score < MATE_IN_ONE_SCORE) {
    const int n = (MATE_VALUE - score) / 2;
    EmitMessage(SHOW_GENERAL, "\nmate in %d moves.\n\n", n);
    SendKibitzWhisperPost(KIBITZ_MATE, game_wtm, 0, 0, n, root->node_count, 0, " ");
  } else if (score < -MATE_THRESHOLD && score > MATED_AT_ROOT_SCORE) {
    const int n = (score + MATE_VALUE) / 2;
    EmitMessage(SHOW_GENERAL, "\nmated in %d moves.\n\n", n);
    SendKibitzWhisperPost(KIBITZ_MATE, game_wtm, 0, 0, -n, root->node_count, 0, " ");
  }
}

void PrintEngineMove(const char* text) {
  const int number = control_block->game_move_number;
  if (xboard_mode) {
    LogLine(text);
    WriteDirect("move %s\n", text);
  } else if (ics_mode) {
    EmitMessage(SHOW_GENERAL, "*%s\n", text);
  } else {
    EmitMessage(SHOW_GENERAL, "\n");
    WriteDirect("%s", BeginHighlight());
    if (alarm_char) WriteDirect("%c", alarm_char);
    SpeakWord(text);
    EmitMessage(SHOW_GENERAL, game_wtm ? "White(%d): %s" : "Black(%d): %s", number, text);
    WriteDirect("%s", EndHighlight());
    EmitMessage(SHOW_GENERAL, "\n");
  }
}

// The program's clock after its move. A control of no moves ("settc 0 ...") counts as
// reached at every move instead of running into negative counts.
void ChargeEngineClock(bool reply_ready) {
  ControlBlock* control = control_block;
  if (reply_ready) {
    // The reply was found while pondering: only the thinking since the opponent's move counts.
    engine_time_used = static_cast<int>(ReadCentiseconds() - control->command_time);
  } else {
    engine_time_used = static_cast<int>(control->move_end_time - control->move_start_time);
  }
  if (engine_time_used < 0) engine_time_used = 0;
  EmitMessage(SHOW_TIME, "              time used: %s\n",
              FormatSearchTime(static_cast<std::uint32_t>(engine_time_used)));
  ChargeClockAfterMove(engine_time_used, 0, 0);
}

// The rest of the variation after the program's move: the opponent's expected reply goes
// to ponder_move and the line moves two plies to the front.
void ChoosePonderMove(SmpBlock* root) {
  PvLine& line = previous_pv;
  auto forget = [&line] {
    line.pathl = 0;
    line.path_depth = 0;
    ponder_move = 0;
  };
  if (line.pathl < 2) return forget();
  const MoveWord candidate = line.path_moves[2];
  if (!ConfirmMoveLegal(root, game_wtm ? 0 : 1, 0, candidate)) return forget();
  ponder_move = candidate;
  const int length = std::min<int>(line.pathl, MAX_SEARCH_PLY);
  for (int i = 1; i + 2 <= length; ++i) line.path_moves[i] = line.path_moves[i + 2];
  line.pathl = static_cast<std::uint8_t>(length - 2);
  const std::uint8_t depth = static_cast<std::uint8_t>(line.path_depth - 2);
  line.path_depth = std::min(depth, line.pathl);
  if (line.pathl == 0) line.path_depth = 0;
}

// A score this close to mate decides the game: result learning need not wait for its end.
constexpr int SURE_RESULT_SCORE = MATE_VALUE - 200;

// After a book move the book position is noted for learning; after a search its value goes
// to book learning, and a mate score to result learning.
void LearnFromTurn(int score) {
  if (control_block->moves_since_book == 0 && learn_position_count < LEARN_POSITIONS - 1)
    RecordBookMoveForLearning();
  else
    LearnBook(previous_score, previous_pv.path_depth + 2, 0, LEARN_AFTER_SEARCH);
  if (std::abs(score) > SURE_RESULT_SCORE) {
    const int for_engine = control_block->engine_plays_white ? LEARN_RESULT_WIN : -LEARN_RESULT_WIN;
    LearnBook(score < 0 ? -for_engine : for_engine, 0, 1, LEARN_FROM_RESULT);
  }
}

void EndGameWithoutMove(int score) {
  game_finished = 1;
  if (score == MATED_AT_ROOT_SCORE) {
    const bool white_mates = !game_wtm;
    game_over_result = white_mates ? "1-0 {White mates}" : "0-1 {Black mates}";
    EmitMessage(SHOW_ALWAYS, "%s\n", game_over_result);
    CopyBounded(tag_result, TAG_SIZE, white_mates ? "1-0" : "0-1");
    SpeakWord("Checkmate");
    return;
  }
  game_over_result = "1/2-1/2 {stalemate}";
  if (xboard_mode) {
    EmitMessage(SHOW_ALWAYS, "%s\n", game_over_result);
  } else {
    WriteDirect("%s", BeginHighlight());
    EmitMessage(SHOW_GENERAL, "stalemate\n");
    SpeakWord("Stalemate");
    WriteDirect("%s", EndHighlight());
  }
}

// Plays the program's move (or ends the game) once its search is done.
void PlaySearchedMove(SmpBlock* root, Turn& turn) {
  ControlBlock* control = control_block;
  const int engine_side = game_wtm;
  const int score = turn.score;
  const bool has_move = previous_pv.pathl != 0;
  if (!has_move) {
    EndGameWithoutMove(score);
  } else {
    AnnounceMate(root, score);
    const MoveWord move = previous_pv.path_moves[1];
    const ClaimResults claims = turn.claimed ? ClaimResults{} : ClaimDrawAfterOwnMove(root, move, turn.score);
    if (ConsiderResignOrDraw(root, turn.score)) {
      // The game is over: the move is not sent, played or recorded, and nothing is pondered.
      game_finished = 1;
      return;
    }
    char text[COMMAND_WORD_SIZE];
    CopyBounded(text, sizeof(text), RenderMoveText(root, move, 0, game_wtm));
    PrintEngineMove(text);
    if (xboard_mode)
      for (int i = 0; i < claims.count; ++i) EmitMessage(SHOW_ALWAYS, "%s", claims.lines[static_cast<std::size_t>(i)]);
    if (score == MATE_IN_ONE_SCORE) {
      EmitMessage(SHOW_ALWAYS, game_wtm ? "1-0 {White mates}\n" : "0-1 {Black mates}\n");
      CopyBounded(tag_result, TAG_SIZE, game_wtm ? "1-0" : "0-1");
    }
    ChargeEngineClock(turn.reply_ready);
    WriteMoveRecord(root, move);
    played_move_score = turn.score;
    CommitGameMove(root, game_wtm, move);
    game_has_moves = 1;
    if (control->target_time > 300) RenderBoardDiagram(DiagramTarget::kLog, root->board_state);
    ChoosePonderMove(root);
  }
  // With no move left nothing was played: the side to move and the move number stay, so
  // that a take-back takes back the last move that was.
  if (has_move) game_wtm = !game_wtm;
  if (book_move_played) {
    predicted_count += 1;
    control->moves_since_book = 0;
  } else {
    control->moves_since_book += 1;
  }
  if (has_move && game_wtm) control->game_move_number += 1;
  AuditBoardState(root, has_move ? previous_pv.path_moves[1] : 0, "Main(2)");
  if (kibitz_level) {
    if (control->best_move_depth) {
      SendKibitzWhisperPost(KIBITZ_MOVE_STATS, engine_side, control->best_move_depth,
                            control->display_time - control->search_start_time, turn.score, root->node_count,
                            root->tb_hit_count, control->pv_text);
    } else {
      SendKibitzWhisperPost(KIBITZ_TEXT, engine_side, 0, 0, 0, 0, 0, control->pv_text);
    }
  }
  LearnFromTurn(turn.score);
}

// The program's turn: search (or take the pondered reply), then play the move.
void PlayEngineTurn(SmpBlock* root, Turn& turn) {
  ControlBlock* control = control_block;
  AuditBoardState(root, turn.move, "Main(1)");
  if (force_mode) return;
  control->engine_plays_white = game_wtm;
  if (turn.ponder_result == 2) {
    if (SameMove(turn.move, ponder_move)) {
      if (!book_move_played) predicted_count += 1;
      turn.ponder_result = 1;
      turn.reply_ready = true;
    } else {
      turn.ponder_result = 0;
    }
  }
  ponder_move = 0;
  control->own_move_search.store(1, std::memory_order_relaxed);
  if (turn.ponder_result != 1) {
    CopyBounded(control->pv_text, sizeof(control->pv_text), "n/a");
    display_board_state = root->board_state;
    previous_pv.pathl = 0;
    previous_pv.path_depth = 0;
    turn.score = DriveIterativeDeepening(game_wtm, SEARCH_FOR_MOVE, 0);
  }
  if (!RunLineThatStoppedSearch(root)) {
    control->own_move_search.store(0, std::memory_order_relaxed);
    return;
  }
  if (opponent_offered_draw) AnswerDrawOffer(turn.score);
  previous_score = turn.score;
  previous_pv = root->pv_lines[0];
  if (std::abs(turn.score) > MATE_THRESHOLD) last_mate_score = turn.score;
  control->own_move_search.store(0, std::memory_order_relaxed);
  PlaySearchedMove(root, turn);
  if (tournament_on == 1) {
    RunCommandLine(root, "clock");
    EmitMessage(SHOW_GENERAL, "if clocks are wrong, use 'clock' command to adjust them\n");
  }
}

}  // namespace

void CommitGameMove(SmpBlock* block, int wtm, MoveWord move) {
  ApplyMove(block, move, 0, wtm);
  PlyStatus& after = block->ply_status[1];
  // The count is a byte: after 256 reversible plies it reads 0 again without any pawn
  // move or capture, and such a wrap must not cut the list.
  const bool irreversible = MoveCaptured(move) != 0 || MovePiece(move) == PIECE_PAWN;
  if (after.fifty_move_count == 0 && irreversible) block->repetition_count = -1;
  if (after.white_castling < 0) after.white_castling = 0;
  if (after.black_castling < 0) after.black_castling = 0;
  if (block->repetition_count + 1 >= REPETITION_GAME_KEYS) {
    const int dropped = REPETITION_GAME_KEYS - REPETITION_KEPT_KEYS;
    std::memmove(block->repetition_keys, block->repetition_keys + dropped,
                 sizeof(block->repetition_keys[0]) * static_cast<std::size_t>(block->repetition_count + 1 - dropped));
    block->repetition_count -= dropped;
  }
  block->repetition_count += 1;
  block->ply_status[0] = after;
  block->repetition_keys[block->repetition_count] = block->board_state.hash_key;
}

void RunGameLoop() {
  SmpBlock* root = RootBlock();
  for (;;) {
    ControlBlock* control = control_block;
    if (new_game_pending) StartFreshGame();
    control->wait_start_time = ReadCentiseconds();
    ponder_input_code = 0;
    display_board_state = root->board_state;
    if (xboard_mode && !features_sent) {
      features_sent = 1;
      EmitMessage(SHOW_GENERAL, "feature done=1\n");
    }
    Turn turn;
    if (ReadOpponentMove(root, turn)) RecordOpponentMove(root, turn);
    PlayEngineTurn(root, turn);
  }
}

}  // namespace tolvex
