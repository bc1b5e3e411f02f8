// Setting up positions: FEN, the editor, the mirror images, the one variant, and "savepos"
// that records every set-up as the game's start.
#include <cstdio>
#include <cstring>
#include <utility>

#include "board/fen_writer.h"
#include "board/position_audit.h"
#include "board/position_setup.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "common/pending_file.h"
#include "common/print.h"
#include "common/words.h"
#include "control/command_handlers.h"
#include "control/command_support.h"
#include "control/game_files.h"
#include "control/interpreter.h"

namespace tolvex {

namespace {

// Keeps a castling right only while its king and rook stand on their home squares, so
// that a mirrored or edited position never offers a castling the board cannot make.
void DropUnbackedCastlingRights(PlyStatus& status, const BoardState& board) {
  const auto& squares = board.board;
  if (status.white_castling < 0 || squares[E1] != PIECE_KING) status.white_castling = 0;
  if (status.black_castling < 0 || squares[E8] != -PIECE_KING) status.black_castling = 0;
  if (squares[H1] != PIECE_ROOK) status.white_castling &= ~CASTLE_KING_SIDE;
  if (squares[A1] != PIECE_ROOK) status.white_castling &= ~CASTLE_QUEEN_SIDE;
  if (squares[H8] != -PIECE_ROOK) status.black_castling &= ~CASTLE_KING_SIDE;
  if (squares[A8] != -PIECE_ROOK) status.black_castling &= ~CASTLE_QUEEN_SIDE;
}

// After every set-up: a game record begun afresh at move 1, a pass record when black is to
// move, no result yet, and the position recorded as the game's start, so that no take-back
// reaches past it. An edit or a mirror image keeps the end of a finished game.
void FinishSetUp(SmpBlock* root, bool keeps_game_end) {
  StartGameRecordAfresh();
  CopyBounded(tag_result, TAG_SIZE, "*");
  control_block->game_move_number = 1;
  if (game_wtm == 0) {
    game_wtm = 1;
    TogglePassRecord();
  }
  ClearPonderState();
  if (!keeps_game_end) game_finished = 0;
  game_over_result = nullptr;
  RunCommandLine(root, "savepos *");
}

void LoadFenWords(SmpBlock* root, int first_word) {
  command_word_count = BreakLineIntoWords(command_line, " \t;=", command_words);
  const int count = command_word_count > first_word ? command_word_count - first_word : 0;
  if (!xboard_mode) {
    LoadPositionFromFen(&root->ply_status[0], count, command_words + first_word, 0);
  } else if (ReadFenPosition(&root->ply_status[0], count, command_words + first_word, 0) != FenLoad::kLoaded) {
    // The interface keeps its own position: so does the engine, and the user is told.
    EmitMessage(SHOW_ALWAYS, "tellusererror Illegal position\n");
    return;
  }
  FinishSetUp(root, false);
}

// The editor may stop at the end of its input without rebuilding the position; whatever
// it left must be a position every routine can trust.
void SettleEditedPosition(SmpBlock* root) {
  PlyStatus& status = root->ply_status[0];
  if (status.enpassant_square != 0) status.enpassant_square = 0;
  DropUnbackedCastlingRights(status, root->board_state);
  RederiveBoardState(&status);
  if (ReportSetUpFaults(&root->board_state)) {
    SetUpStartPosition(&status);
    EmitMessage(SHOW_ALWAYS, "Illegal position, using normal initial chess position\n");
  }
}

}  // namespace

int HandleSetBoard(SmpBlock* root) {
  LoadFenWords(root, 1);
  return CMD_DONE;
}

int HandleFenLine(SmpBlock* root) {
  LoadFenWords(root, 0);
  return CMD_DONE;
}

int HandleEdit(SmpBlock* root) {
  if (!RunPositionEditor()) return CMD_DONE;
  SettleEditedPosition(root);
  FinishSetUp(root, true);
  return CMD_DONE;
}

int HandleFlip(SmpBlock* root) {
  BoardState& position = root->board_state;
  PlyStatus& status = root->ply_status[0];
  const BoardState before = position;
  for (int square = 0; square < 64; ++square)
    position.board[square] = static_cast<std::int8_t>(-before.board[square ^ 56]);
  std::swap(status.white_castling, status.black_castling);
  if (status.enpassant_square != 0)
    status.enpassant_square = static_cast<std::int8_t>(status.enpassant_square ^ 56);
  game_wtm = 1 - game_wtm;
  DropUnbackedCastlingRights(status, position);
  RederiveBoardState(&status);
  // The moves played led to the other image: the game goes on from this one.
  FinishSetUp(root, true);
  return CMD_DONE;
}

int HandleFlop(SmpBlock* root) {
  BoardState& position = root->board_state;
  PlyStatus& status = root->ply_status[0];
  const BoardState before = position;
  for (int square = 0; square < 64; ++square) position.board[square] = before.board[square ^ 7];
  if (status.enpassant_square != 0)
    status.enpassant_square = static_cast<std::int8_t>(status.enpassant_square ^ 7);
  DropUnbackedCastlingRights(status, position);
  RederiveBoardState(&status);
  FinishSetUp(root, true);
  return CMD_DONE;
}

int HandleWild(SmpBlock* root) {
  if (command_word_count < 2) {
    WriteDirect("usage:  wild <value>\n");
  } else if (WordToInteger(command_words[1]) == 7) {
    RunCommandLine(root, "setboard 4k/5ppp/////PPP/3K/ w");
  } else {
    EmitMessage(SHOW_ALWAYS, "sorry, only wild7 implemented at present\n");
  }
  return CMD_DONE;
}

int HandleSavePosition(SmpBlock* root) {
  // The file name keeps its '/' and ';'.
  command_word_count = BreakLineIntoWords(command_line, " \t=", command_words);
  char fen[FEN_TEXT_SIZE];
  // Under a search the root block holds the node being searched; the game position is the
  // copy taken when the search began.
  const BoardState& position = SearchIsRunning() ? display_board_state : root->board_state;
  WriteFen(position, root->ply_status[0], game_wtm, fen);
  if (command_word_count < 2) {
    WriteDirect("setboard %s\n", fen);
  } else if (std::strcmp(command_words[1], "*") == 0) {
    CopyBounded(start_fen, sizeof(start_fen), fen);
    return CMD_DONE;
  } else {
    PendingFile file(command_words[1]);
    if (file.get() == nullptr) {
      EmitMessage(SHOW_ALWAYS, "unable to open %s for write.\n", command_words[1]);
      return CMD_DONE;
    }
    std::fprintf(file.get(), "setboard %s\nexit\n", fen);
    if (!file.Commit()) {
      EmitMessage(SHOW_ALWAYS, "ERROR!  unable to write %s.\n", command_words[1]);
      return CMD_DONE;
    }
  }
  EmitMessage(SHOW_GENERAL, "FEN save complete.\n");
  return CMD_DONE;
}

}  // namespace tolvex
