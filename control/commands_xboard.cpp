// The engine's side of the xboard/winboard protocol and of play on a chess server:
// the handshake, ping, status, draws, results, resignation settings, the words the
// graphical program sends that need no action, and the server commentary settings.
#include <array>
#include <cstdio>
#include <cstring>

#include "board/move_text.h"
#include "book/book_learning.h"
#include "book/book_probe.h"
#include "common/control_block.h"
#include "common/format.h"
#include "common/game_state.h"
#include "common/print.h"
#include "common/words.h"
#include "control/command_handlers.h"
#include "control/command_support.h"
#include "control/interpreter.h"
#include "control/number_words.h"
#include "control/ping_answers.h"
#include "control/server_lines.h"
#include "platform/shell.h"

namespace tolvex {

namespace {

// A thread_count of 0 stands for a search without extra threads, which still uses one processor.
int CpuCount() { return control_block->thread_count == 0 ? 1 : control_block->thread_count; }

// Outside xboard mode the word is reported as no command, so that the caller can treat it as
// something else.
int XboardOnlyResult() { return xboard_mode ? CMD_DONE : CMD_NOT_COMMAND; }

// The game position on a block of its own, at ply 1 as the book reads it: under a search the
// root block holds the node being searched, and the game position is the copy taken when the
// search began.
void CopyGamePosition(SmpBlock* copy, const SmpBlock* root) {
  const BoardState& position = SearchIsRunning() ? display_board_state : root->board_state;
  copy->board_state = position;
  copy->ply_status[1] = root->ply_status[0];
  // The game's last repetition entry is the position's own, or the one before it while a
  // ponder search has added the move it ponders.
  int last = root->repetition_count;
  if (last > 0 && root->repetition_keys[last] != position.hash_key &&
      root->repetition_keys[last - 1] == position.hash_key)
    --last;
  copy->repetition_count = last;
  std::memcpy(copy->repetition_keys, root->repetition_keys, sizeof(copy->repetition_keys));
}

// pending_ping holds the latest ping; the ones it displaced during the same search wait
// here, so that each ping gets its pong.
constexpr std::size_t MAX_EARLIER_PINGS = 64;
// Entries below earlier_ping_count are valid and lie in order of arrival.
std::array<int, MAX_EARLIER_PINGS> earlier_pings{};
std::size_t earlier_ping_count = 0;

// Answers oldest first and then empties the list by resetting the count; the old numbers stay in
// the array but are no longer read.
void AnswerEarlierPings() {
  for (std::size_t i = 0; i < earlier_ping_count; ++i) EmitMessage(SHOW_ALWAYS, "pong %d\n", earlier_pings[i]);
  earlier_ping_count = 0;
}

}  // namespace

const char* ServerLinePrefix() { return ics_mode ? "*" : ""; }

void SendServerGreeting() {
  WriteDirect("%stellicsnoalias kibitz Hello from Tolvex v%s! (%d cpus)\n", ServerLinePrefix(), version_text,
              CpuCount());
}

// Switches to protocol play once. A repeated "xboard" returns at the top, so the signal set-up and
// the greeting are not done twice.
int HandleXboard(SmpBlock*) {
  if (xboard_mode) return CMD_DONE;
  // The interface may interrupt the process to stop a search; the protocol lines do that.
  IgnoreInterruptSignal();
  // The mask is only narrowed here: a group that was already off stays off, and the groups named
  // in the brackets are cleared.
  control_block->display_mask &= SHOW_ALWAYS & ~(SHOW_TIME | SHOW_CHANGES | SHOW_VARIATION | SHOW_STATS |
                                                 SHOW_EXTSTATS | SHOW_MOVES | SHOW_GENERAL);
  xboard_mode = 1;
  ansi_on = 0;
  WriteDirect("\n");
  WriteDirect("%stellicsnoalias set 1 Tolvex v%s (%d cpus)\n", ServerLinePrefix(), version_text, CpuCount());
  SendServerGreeting();
  return CMD_DONE;
}

// A missing number counts as version 0 and is refused with the error line. Version 1 is valid but
// has no feature negotiation, so it gets no reply; versions 2 and 3 get the list.
int HandleProtover(SmpBlock*) {
  const int version = command_word_count < 2 ? 0 : WordToInteger(command_words[1]);
  if (version < 1 || version > 3) {
    EmitMessage(SHOW_ALWAYS, "ERROR, bogus xboard protocol version received.\n");
    return CMD_DONE;
  }
  if (version == 1) return CMD_DONE;
  EmitMessage(SHOW_ALWAYS, "feature ping=1 setboard=1 san=1 time=1 draw=1\n");
  EmitMessage(SHOW_ALWAYS, "feature sigint=0 sigterm=0 reuse=1 analyze=1\n");
  EmitMessage(SHOW_ALWAYS, "feature myname=\"Tolvex-%s\" name=1\n", version_text);
  EmitMessage(SHOW_ALWAYS, "feature playother=1 colors=0\n");
  EmitMessage(SHOW_ALWAYS, "feature variants=\"normal,nocastle\"\n");
  // Must stay the last feature line, since done=1 tells the interface that the list is complete.
  EmitMessage(SHOW_ALWAYS, "feature done=1\n");
  features_sent = 1;
  return CMD_DONE;
}

int HandleAccepted(SmpBlock*) { return CMD_DONE; }

int HandleRejected(SmpBlock*) {
  EmitMessage(SHOW_ALWAYS, "ERROR.  feature %s rejected by xboard\n", command_words[1]);
  return CMD_DONE;
}

int HandlePing(SmpBlock*) {
  // Only the engine's own move may come before the pong; in every other state (idle,
  // pondering, analysing, waiting in a command) nobody would answer it later.
  if (control_block->own_move_search.load() == 0) {
    EmitMessage(SHOW_ALWAYS, "pong %s\n", command_words[1]);
    return CMD_DONE;
  }
  if (pending_ping != 0) {
    // A burst longer than the list is answered early rather than never.
    if (earlier_ping_count == MAX_EARLIER_PINGS) AnswerEarlierPings();
    earlier_pings[earlier_ping_count++] = pending_ping;
  }
  pending_ping = WordToInteger(command_words[1]);
  return CMD_DONE;
}

// The list goes first because its pings are older than pending_ping. Both are emptied, so a second
// call without new pings prints nothing.
void AnswerWaitingPings() {
  AnswerEarlierPings();
  if (pending_ping == 0) return;
  EmitMessage(SHOW_ALWAYS, "pong %d\n", pending_ping);
  pending_ping = 0;
}

// The reply is a fixed line of zeros and does not depend on the state of any search.
int HandleStatusRequest(SmpBlock*) {
  if (!xboard_mode) return CMD_NOT_COMMAND;
  WriteDirect("stat01: 0 0 0 0 0\n");
  return CMD_DONE;
}

int HandleMoveNowRequest(SmpBlock*) { return CMD_DONE; }

int HandleIgnoredWord(SmpBlock*) { return XboardOnlyResult(); }

int HandleVariant(SmpBlock*) {
  WriteDirect("command=[%s]\n", FormatTypedText(command_line));
  // The interface sends "variant" before the first move of a game; thinking then would
  // move for a side nobody asked the engine to play, so it waits for "go" or a move.
  return CMD_DONE;
}

int HandleBookMoves(SmpBlock* root) {
  static SmpBlock position;
  CopyGamePosition(&position, root);
  BookMoveShare shares[BOOK_CANDIDATES];
  const int count = ListBookMoves(&position, game_wtm, shares);
  if (count == 0) WriteDirect("\tno book moves\n");
  for (int i = 0; i < count; ++i)
    WriteDirect("\t%s %d%%\n", RenderMoveText(&position, shares[i].move, 1, game_wtm), shares[i].percent);
  WriteDirect("\n");
  return XboardOnlyResult();
}

// An empty hint_text means there is no hint, and then nothing is printed.
int HandleHint(SmpBlock*) {
  if (hint_text[0] != 0) WriteDirect("Hint: %s\n", hint_text);
  return CMD_DONE;
}

int HandleIcs(SmpBlock*) {
  control_block->display_mask &= SHOW_ALWAYS & ~SHOW_MOVES;
  ics_mode = 1;
  return CMD_DONE;
}

int HandlePost(SmpBlock*) {
  post_thinking = 1;
  return CMD_DONE;
}

int HandleNoPost(SmpBlock*) {
  post_thinking = 0;
  return CMD_DONE;
}

// A bare "draw" is the opponent's offer. If the engine's own offer still stands, the two make an
// agreement at once; otherwise opponent_offered_draw stays set until AnswerDrawOffer clears it.
// With a word the command changes settings instead: accept and decline steer AnswerDrawOffer,
// offer and nooffer steer ConsiderResignOrDraw.
int HandleDraw(SmpBlock*) {
  if (command_word_count < 2) {
    opponent_offered_draw = 1;
    if (engine_offered_draw) {
      EmitMessage(SHOW_ALWAYS, "1/2-1/2 {Draw agreed}\n");
      CopyBounded(tag_result, sizeof(tag_result), "1/2-1/2");
    }
    return CMD_DONE;
  }
  const char* word = command_words[1];
  if (std::strcmp(word, "accept") == 0) {
    draw_accept_enabled = 1;
    EmitMessage(SHOW_GENERAL, "accept draw offers\n");
  } else if (std::strcmp(word, "decline") == 0) {
    draw_accept_enabled = 0;
    EmitMessage(SHOW_GENERAL, "decline draw offers\n");
  } else if (std::strcmp(word, "offer") == 0) {
    draw_offers_enabled = 1;
    EmitMessage(SHOW_GENERAL, "offer draws\n");
  } else if (std::strcmp(word, "nooffer") == 0) {
    draw_offers_enabled = 0;
    EmitMessage(SHOW_GENERAL, "do not offer draws\n");
  } else {
    EmitMessage(SHOW_GENERAL, "usage: draw accept|decline|offer|nooffer\n");
  }
  return CMD_DONE;
}

int HandleResult(SmpBlock*) {
  // "1/2-1/2" must stay one word: the line is split at blanks only.
  command_word_count = BreakLineIntoWords(command_line, " \t", command_words);
  // The game is over: thinking on the opponent's time has nothing left to find.
  if (control_block->ponder_search.load() != 0 && !analyzing) control_block->stop_search.store(1);
  const char* word = command_words[1];
  if (std::strcmp(word, "1-0") != 0 && std::strcmp(word, "0-1") != 0 && std::strcmp(word, "1/2-1/2") != 0)
    return CMD_DONE;
  CopyBounded(tag_result, sizeof(tag_result), word);
  const int white_view = std::strcmp(word, "1-0") == 0   ? LEARN_RESULT_WIN
                         : std::strcmp(word, "0-1") == 0 ? -LEARN_RESULT_WIN
                                                         : 0;
  LearnBook(white_view, 0, 1, LEARN_FROM_RESULT);
  return CMD_DONE;
}

// A bare "resign" means that the opponent gives up, so the engine's side is written down as the
// winner. With numbers it sets when the engine itself resigns: a threshold in pawns, where 0 turns
// resigning off, and the length of the streak.
int HandleResign(SmpBlock*) {
  if (command_word_count < 2) {
    const bool white = control_block->engine_plays_white != 0;
    EmitMessage(SHOW_ALWAYS, white ? "result 1-0\n" : "result 0-1\n");
    CopyBounded(tag_result, sizeof(tag_result), white ? "1-0" : "0-1");
    return CMD_DONE;
  }
  resign_threshold = WordToInteger(command_words[1]);
  // Without a second number the streak length set earlier stays in force.
  if (command_word_count == 3) resign_streak_needed = WordToInteger(command_words[2]);
  if (resign_threshold != 0) {
    // Widened before the negation, because the smallest int has no positive counterpart in 32
    // bits.
    EmitMessage(SHOW_GENERAL, "resign after %d consecutive moves with score < %lld.\n", resign_streak_needed,
                -static_cast<long long>(resign_threshold));
  } else {
    EmitMessage(SHOW_GENERAL, "disabled resignations.\n");
  }
  return CMD_DONE;
}

int HandleDrawScore(SmpBlock*) {
  std::int64_t value = drawscore;
  if (command_word_count > 2 ||
      (command_word_count == 2 && !ReadIntegerWord(command_words[1], -MAX_SCORE_SETTING, MAX_SCORE_SETTING, value))) {
    WriteDirect("usage:  drawscore <n>\n");
    return CMD_DONE;
  }
  drawscore = static_cast<int>(value);
  WriteDirect("draw score set to %7.2f pawns.\n", drawscore / 100.0);
  return CMD_DONE;
}

int HandleKibitz(SmpBlock*) {
  if (command_word_count < 2) {
    WriteDirect("usage:  kibitz <level>\n");
    return CMD_DONE;
  }
  kibitz_level = WordToInteger(command_words[1]);
  return CMD_DONE;
}

int HandleWhisper(SmpBlock*) {
  if (command_word_count < 2) {
    WriteDirect("usage:  whisper <level>\n");
    return CMD_DONE;
  }
  const int level = WordToInteger(command_words[1]);
  // Whispering shares kibitz_level with kibitzing and is told apart by an offset of 16: "whisper
  // 3" stores 19. A level so large that the sum would overflow is stored without the offset.
  kibitz_level = level > 0x7fffffff - 16 ? level : level + 16;
  return CMD_DONE;
}

int HandleChannel(SmpBlock*) {
  // The line is split again with its own separators, so that characters such as '=' or '/' remain
  // part of the title. A blank still ends a word, which makes the title a single word.
  command_word_count = BreakLineIntoWords(command_line, " \t;", command_words);
  if (command_word_count < 2) {
    WriteDirect("usage:  channel <n> [title]\n");
    return CMD_DONE;
  }
  const int channel = WordToInteger(command_words[1]);
  // Channel 0 leaves the current channel as it is.
  if (channel != 0) ics_channel = channel;
  std::size_t length = 0;
  // Stops one character short of the array, leaving room for the terminator; a longer title is
  // cut. Each '*' is dropped and takes up no room.
  for (const char* c = command_words[2]; *c != 0 && length + 1 < sizeof(ics_channel_title); ++c) {
    if (*c != '*') ics_channel_title[length++] = *c;
  }
  ics_channel_title[length] = 0;
  return CMD_DONE;
}

}  // namespace tolvex
