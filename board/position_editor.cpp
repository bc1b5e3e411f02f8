// The position editor: pieces placed and removed square by square from typed words.
#include <cstdio>
#include <cstring>

#include "board/position_audit.h"
#include "board/position_setup.h"
#include "common/control_block.h"
#include "common/display.h"
#include "common/game_state.h"
#include "common/input.h"
#include "common/print.h"
#include "common/words.h"

namespace tolvex {

namespace {

// Code of a letter = its place / 2. The '*' fillers stand for code 4, which no routine
// counts: a man of that code would fail the validator at the next move, so it is never put.
constexpr char edit_letters[] = "xXPpNnKk**BbRrQq";

// Square named by a file letter and a rank digit, or -1.
int SquareOfName(const char* name) {
  if (name[0] < 'a' || name[0] > 'h' || name[1] < '1' || name[1] > '8') return -1;
  return (name[0] - 'a') + 8 * (name[1] - '1');
}

void PutOnSquare(BoardState& position, const char* word, const char* square_name, int code,
                 int white) {
  const int square = SquareOfName(square_name);
  if (square < 0) {
    WriteDirect("unrecognized square %s\n", word);
    return;
  }
  position.board[square] = static_cast<std::int8_t>(white ? code : -code);
}

// Acts on one editing word; false when it ends the editing.
bool ApplyEditWord(BoardState& position, const char* word, int& white) {
  const std::size_t length = std::strlen(word);
  if (std::strcmp(word, "white") == 0) {
    white = 1;
  } else if (std::strcmp(word, "black") == 0) {
    white = 0;
  } else if (std::strcmp(word, "#") == 0) {
    std::memset(position.board, 0, sizeof(position.board));
  } else if (std::strcmp(word, "c") == 0) {
    white = !white;
  } else if (std::strcmp(word, "end") == 0 || std::strcmp(word, ".") == 0) {
    return false;
  } else if (std::strcmp(word, "d") == 0) {
    RenderBoardDiagram(DiagramTarget::kConsole, position);
    std::fflush(stdout);
  } else if (length == 3) {
    const char* place = std::strchr(edit_letters, word[0]);
    if (place && *place != '*')
      PutOnSquare(position, word, word + 1, static_cast<int>(place - edit_letters) / 2, white);
  } else if (length == 2) {
    PutOnSquare(position, word, word, PIECE_PAWN, white);
  } else {
    WriteDirect("unrecognized piece %s\n", word);
  }
  return true;
}

bool HasInitialBackRanks(const BoardState& position) {
  static constexpr int back_rank[8] = {PIECE_ROOK, PIECE_KNIGHT, PIECE_BISHOP, PIECE_QUEEN,
                                       PIECE_KING, PIECE_BISHOP, PIECE_KNIGHT, PIECE_ROOK};
  for (int file = 0; file < 8; ++file)
    if (position.board[A1 + file] != back_rank[file] ||
        position.board[A8 + file] != -back_rank[file])
      return false;
  return true;
}

bool OuterRanksFull(const BoardState& position) {
  for (int square = 0; square < 64; ++square) {
    const int rank = RankOf(square);
    if ((rank <= 1 || rank >= 6) && position.board[square] == 0) return false;
  }
  return true;
}

// A king on its home square keeps the right of each corner that still holds its rook, unless
// full outer ranks with another back-rank arrangement show the pieces have been shuffled.
void InferCastlingRights(const BoardState& position, PlyStatus& status) {
  status.white_castling = 0;
  status.black_castling = 0;
  status.enpassant_square = 0;
  if (OuterRanksFull(position) && !HasInitialBackRanks(position)) return;
  const std::int8_t* board = position.board;
  if (board[E1] == PIECE_KING) {
    if (board[A1] == PIECE_ROOK) status.white_castling |= CASTLE_QUEEN_SIDE;
    if (board[H1] == PIECE_ROOK) status.white_castling |= CASTLE_KING_SIDE;
  }
  if (board[E8] == -PIECE_KING) {
    if (board[A8] == -PIECE_ROOK) status.black_castling |= CASTLE_QUEEN_SIDE;
    if (board[H8] == -PIECE_ROOK) status.black_castling |= CASTLE_KING_SIDE;
  }
}

}  // namespace

bool RunPositionEditor() {
  static char line[COMMAND_LINE_SIZE];
  static WordBuffers words;
  SmpBlock* root = RootBlock();
  BoardState& position = root->board_state;
  // Put back when the input ends mid-edit, so that board never disagrees with the sets, and
  // when an interface's edit is illegal, since the interface keeps its own position.
  const RootPositionSnapshot before(root);
  int white = 1;
  for (;;) {
    const bool console = command_source == nullptr || command_source == stdin;
    if (console && !xboard_mode) WriteDirect("%s", white ? "edit(white): " : "edit(black): ");
    if (TakeInputLine(line, 1) != 1) {
      before.Restore(root);
      return true;
    }
    BreakLineIntoWords(line, " \t;", words.words);
    const char* word = words.words[0];
    if (xboard_mode) EmitMessage(SHOW_GENERAL, "edit.command:%s\n", word);
    if (!ApplyEditWord(position, word, white)) break;
  }
  PlyStatus& status = root->ply_status[0];
  InferCastlingRights(position, status);
  RederiveBoardState(&status);
  if (ReportSetUpFaults(&position)) {
    if (xboard_mode) {
      before.Restore(root);
      EmitMessage(SHOW_ALWAYS, "tellusererror Illegal position\n");
      return false;
    }
    SetUpStartPosition(&status);
    EmitMessage(SHOW_ALWAYS, "Illegal position, using normal initial chess position\n");
    return true;
  }
  RenderBoardDiagram(DiagramTarget::kLog, position);
  control_block->game_move_number = 1;
  root->repetition_count = 0;
  root->repetition_keys[0] = position.hash_key;
  status.fifty_move_count = 0;
  control_block->moves_since_book = 0;
  return true;
}

}  // namespace tolvex
