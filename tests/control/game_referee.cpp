/*
 * Keeps one game on a search block of its own and judges it with the engine's board code. The
 * constructor sets the start position up on the root block and copies it over; after that a caller
 * parses a move, may compare its check marks with the board, and plays it. The game's position
 * stays at ply 0, while later plies serve for trying moves out and taking them back. The side to
 * move and the list of position keys change with each played move, and the verdicts on mate,
 * repetition and material rest on them.
 */
#include "tests/control/game_referee.h"

#include <cstring>

#include "board/attacks.h"
#include "board/fen_writer.h"
#include "board/make_move.h"
#include "board/move_generation.h"
#include "board/move_text.h"
#include "board/position_setup.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "common/words.h"
#include "tests/board/board_fixture.h"

namespace tolvex::match_tests {

namespace {

// The board code sets up positions on the root block only: set the position up there and
// put back what the root block held, so an engine living in this process keeps its game.
struct SetUpPosition {
  BoardState board;
  PlyStatus status;
  int wtm;
};

SetUpPosition SetUpOnRoot(const std::string& fen) {
  SmpBlock* root = tolvex::testing::PrepareBoardEngine();
  const BoardState saved_board = root->board_state;
  const PlyStatus saved_status = root->ply_status[0];
  const int saved_count = root->repetition_count;
  // Just the count and this first key are put back, so the set-up must leave the later keys alone.
  const std::uint64_t saved_first_key = root->repetition_keys[0];
  const int saved_wtm = game_wtm;
  char saved_fen[START_FEN_SIZE];
  std::memcpy(saved_fen, start_fen, sizeof(saved_fen));
  start_fen[0] = 0;
  if (fen.empty()) {
    SetUpStartPosition(&root->ply_status[0]);
  } else {
    WordBuffers buffers;
    const int count = BreakLineIntoWords(fen.c_str(), " ", buffers.words);
    // Kept as a continuation: a new game would clear the engine's search state too.
    LoadPositionFromFen(&root->ply_status[0], count, buffers.words, 1);
  }
  // Copied out before the restoring below overwrites the root block and game_wtm.
  const SetUpPosition position = {root->board_state, root->ply_status[0], game_wtm};
  root->board_state = saved_board;
  root->ply_status[0] = saved_status;
  root->repetition_count = saved_count;
  root->repetition_keys[0] = saved_first_key;
  game_wtm = saved_wtm;
  std::memcpy(start_fen, saved_fen, sizeof(saved_fen));
  return position;
}

// With a1 as file 0 and rank 0 the sum is 0, a dark square; b1 gives 1, a light one.
bool LightSquare(int square) { return (FileOf(square) + RankOf(square)) % 2 == 1; }

}  // namespace

GameReferee::GameReferee(const std::string& fen) : block_(std::make_unique<SmpBlock>()) {
  const SetUpPosition start = SetUpOnRoot(fen);
  block_->board_state = start.board;
  block_->ply_status[0] = start.status;
  wtm_ = start.wtm;
  // Gives ply 1 a place for its move list at the front of this block's own store, before any move
  // is parsed or tried.
  block_->ply_list_start[1] = block_->move_store;
  // The start position counts as its own first occurrence for the repetition rule.
  keys_.push_back(block_->board_state.hash_key);
}

MoveWord GameReferee::Parse(const std::string& text) {
  if (text.empty()) return 0;
  return ParseMoveText(block_.get(), 0, text.c_str(), wtm_, SILENT_ILLEGAL, GENERATED_MOVES);
}

// Has to be called before the move is played, since the text depends on the position at ply 0 and
// the side to move.
std::string GameReferee::San(MoveWord move) { return RenderMoveText(block_.get(), move, 0, wtm_); }

std::string GameReferee::Coordinates(MoveWord move) {
  std::string text;
  for (int square : {MoveFrom(move), MoveTo(move)}) {
    text += static_cast<char>('a' + FileOf(square));
    text += static_cast<char>('1' + RankOf(square));
  }
  // The promotion piece is the index into the string: 2 gives n, 5 b, 6 r and 7 q, so a pawn going
  // from e7 to e8 with 7 reads "e7e8q".
  if (MovePromote(move)) text += " pnk brq"[MovePromote(move)];
  return text;
}

// Tries the move at ply 0, looks at the position from the other side, and takes everything back
// before judging the text, so the game is unchanged whatever the answer.
std::string GameReferee::CheckMarkFault(const std::string& text, MoveWord move) {
  const bool marked_mate = text.find('#') != std::string::npos;
  const bool marked_check = text.find('+') != std::string::npos;
  ApplyMove(block_.get(), move, 0, wtm_);
  wtm_ = !wtm_;
  const bool check = InCheck();
  // The position after the move lives at ply 1, so the replies are counted from there.
  const bool mate = check && LegalMoveCount(1) == 0;
  // The mover must be on move again before the move is taken back.
  wtm_ = !wtm_;
  RetractMove(block_.get(), move, 0, wtm_);
  // A mate needs "#"; "+" alone is not enough, and "#" on a mere check is a fault as well.
  if (mate && !marked_mate) return "the move mates but its text has no \"#\"";
  if (!mate && marked_mate) return "the text marks mate, but the move does not mate";
  if (check && !mate && !marked_check) return "the move checks but its text has no \"+\"";
  if (!check && marked_check) return "the text marks check, but the move does not check";
  return "";
}

void GameReferee::Play(MoveWord move) {
  moves_.push_back(San(move));
  ApplyMove(block_.get(), move, 0, wtm_);
  PlyStatus& after = block_->ply_status[1];
  // A castled side keeps no rights; the key has dropped them already.
  if (after.white_castling < 0) after.white_castling = 0;
  if (after.black_castling < 0) after.black_castling = 0;
  // The move left its new status at ply 1; copying it down keeps the game at ply 0 however long it
  // gets.
  block_->ply_status[0] = after;
  wtm_ = !wtm_;
  // No earlier position can come back after a capture or pawn move, so counting starts afresh with
  // the position just reached.
  if (MoveCaptured(move) != 0 || MovePiece(move) == PIECE_PAWN) keys_.clear();
  keys_.push_back(block_->board_state.hash_key);
}

std::vector<MoveWord> GameReferee::LegalMoves() {
  MoveWord list[MAX_MOVES_PER_POSITION];
  MoveWord* end = ListAllMoves(block_.get(), 0, wtm_, list);
  std::vector<MoveWord> legal;
  for (MoveWord* move = list; move < end; ++move) {
    ApplyMove(block_.get(), *move, 0, wtm_);
    // The list may hold moves that leave the mover's own king in check, so each is played and
    // tested for that side.
    if (SideInCheck(block_.get(), wtm_) == 0) legal.push_back(*move);
    RetractMove(block_.get(), *move, 0, wtm_);
  }
  return legal;
}

// Cuts at the third space, which leaves placement, side to move and castling rights:
// "4k3/8/8/8/8/8/8/4K2R w K - 0 1" ends after "K". Text with fewer spaces comes back whole.
std::string FirstThreeFenFields(const std::string& fen) {
  std::size_t cut = 0;
  for (int field = 0; field < 3 && cut != std::string::npos; ++field) cut = fen.find(' ', cut + 1);
  return cut == std::string::npos ? fen : fen.substr(0, cut);
}

std::string GameReferee::PositionFen() const {
  char text[FEN_TEXT_SIZE];
  WriteFen(block_.get(), 0, wtm_, text);
  return FirstThreeFenFields(text);
}

bool GameReferee::InCheck() const { return SideInCheck(block_.get(), wtm_) != 0; }

int GameReferee::LegalMoveCount(int ply) {
  MoveWord list[MAX_MOVES_PER_POSITION];
  MoveWord* end = ListAllMoves(block_.get(), ply, wtm_, list);
  int legal = 0;
  for (MoveWord* move = list; move < end; ++move) {
    ApplyMove(block_.get(), *move, ply, wtm_);
    legal += SideInCheck(block_.get(), wtm_) == 0;
    RetractMove(block_.get(), *move, ply, wtm_);
  }
  return legal;
}

// No sequence of legal moves can mate: bare kings, one minor piece, or bishops only, all
// on squares of one colour.
bool GameReferee::InsufficientMaterial() const {
  const BoardState& b = block_->board_state;
  if (b.w_pawn | b.b_pawn | b.rooks_queens) return false;
  if ((b.w_knight | b.b_knight) == 0) {
    int light = 0, dark = 0;
    for (int square = 0; square < 64; ++square) {
      const int kind = b.board[square] < 0 ? -b.board[square] : b.board[square];
      if (kind == PIECE_BISHOP) ++(LightSquare(square) ? light : dark);
    }
    // Covers bare kings too, where both counts are 0.
    if (light == 0 || dark == 0) return true;
  }
  const int minors = b.TotalWhiteKnights + b.TotalBlackKnights + b.TotalWhiteBishops + b.TotalBlackBishops;
  return minors <= 1;
}

// Differs from InsufficientMaterial in both directions: knight against bishop is a draw here but
// not there, while two bishops of one side on one colour count there but not here.
bool GameReferee::EngineMaterialDraw() const {
  const BoardState& b = block_->board_state;
  if (b.w_pawn | b.b_pawn | b.rooks_queens) return false;
  const int white = b.TotalWhiteKnights + b.TotalWhiteBishops;
  const int black = b.TotalBlackKnights + b.TotalBlackBishops;
  const bool white_knights = white == 2 && b.TotalWhiteKnights == 2;
  const bool black_knights = black == 2 && b.TotalBlackKnights == 2;
  return (white <= 1 && black <= 1) || (white_knights && black <= 1) || (black_knights && white <= 1);
}

int GameReferee::Repetitions() const {
  int count = 0;
  // Steps back two keys at a time, as the same side is on move in every second one. After both
  // knights go out and back there are five keys; the last and the first agree, which makes 2.
  for (int i = static_cast<int>(keys_.size()) - 1; i >= 0; i -= 2) count += keys_[i] == keys_.back();
  return count;
}

GameEnd GameReferee::Judge() {
  // Mate and stalemate come first, so a mating move that also completes fifty moves still wins.
  if (LegalMoveCount(0) == 0) return InCheck() ? GameEnd::kCheckmate : GameEnd::kStalemate;
  if (Repetitions() >= 3) return GameEnd::kRepetition;
  // The count is in half-moves: 100 are fifty by each side.
  if (block_->ply_status[0].fifty_move_count >= 100) return GameEnd::kFiftyMoves;
  if (InsufficientMaterial()) return GameEnd::kMaterial;
  return GameEnd::kNone;
}

std::string GameReferee::ResultOf(GameEnd end) const {
  if (end == GameEnd::kNone) return "*";
  if (end != GameEnd::kCheckmate) return "1/2-1/2";
  // The side on move is the one mated.
  return wtm_ ? "0-1" : "1-0";
}

const char* GameReferee::ReasonOf(GameEnd end) {
  switch (end) {
    case GameEnd::kCheckmate: return "checkmate";
    case GameEnd::kStalemate: return "stalemate";
    case GameEnd::kRepetition: return "3-fold repetition";
    case GameEnd::kFiftyMoves: return "50-move rule";
    case GameEnd::kMaterial: return "insufficient material";
    case GameEnd::kNone: break;
  }
  return "game goes on";
}

// A side may give up its own game at any time. A draw needs one of the drawn endings on the board,
// and a win needs a mate that ResultOf awards to the same side.
bool GameReferee::ClaimHolds(const std::string& result, bool claimer_white) {
  if (result == (claimer_white ? "0-1" : "1-0")) return true;
  const GameEnd end = Judge();
  if (result == "1/2-1/2") return end != GameEnd::kNone && end != GameEnd::kCheckmate;
  return end == GameEnd::kCheckmate && result == ResultOf(end);
}

std::string GameReferee::MoveList() const {
  std::string text;
  for (std::size_t i = 0; i < moves_.size(); ++i) {
    if (i % 2 == 0) text += std::to_string(i / 2 + 1) + ". ";
    // Breaks the line after twenty half-moves, which is ten numbered moves.
    text += moves_[i] + (i % 20 == 19 ? "\n" : " ");
  }
  return text;
}

}  // namespace tolvex::match_tests
