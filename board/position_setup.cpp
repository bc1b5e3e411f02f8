/*
 * Builds the root position from the standard arrangement or a FEN, recomputes what follows from
 * the board array, and judges whether the result may be played. Loading writes the board, the ply
 * status and the global side to move first; RederiveBoardState then fills sets, keys and counts
 * from them, and the fault checks read those derived fields, so this order has to hold. A snapshot
 * taken before the first write lets a refused FEN be undone at the root. An illegal FEN falls back
 * through the saved start FEN to the standard position, with a guard that ends the recursion.
 */
#include "board/position_setup.h"

#include <cstddef>
#include <cstring>

#include "board/attacks.h"
#include "board/bitboards.h"
#include "board/hash_keys.h"
#include "common/control_block.h"
#include "common/display.h"
#include "common/game_state.h"
#include "common/piece_values.h"
#include "common/print.h"
#include "common/words.h"

namespace tolvex {

// Compares raw bytes from the start of the record through TotalBlackQueens, counted as one byte,
// so padding behind it cannot make equal positions differ. A field placed after it would be left
// out of the comparison.
bool operator==(const BoardState& a, const BoardState& b) {
  // The record has no padding before its last field.
  constexpr std::size_t used = offsetof(BoardState, TotalBlackQueens) + 1;
  return std::memcmp(&a, &b, used) == 0;
}

namespace {

// A letter's index less 7 is its signed code: 'q' at 0 gives -7, 'N' at 9 gives 2. Digits begin at
// index 16, so index less 15 is the run of empty squares. The '*' fillers keep the arithmetic
// even; a literal '*' in a FEN matches the first one and becomes code -4, which ReportSetUpFaults
// refuses.
constexpr char kFenLetters[] = "qrb*knp*PNK*BRQ*12345678/";
// FEN lists the eighth rank first, so the first entry is a8 = 56 and each '/' moves on to the
// start of the rank below.
constexpr int kRankStarts[8] = {56, 48, 40, 32, 24, 16, 8, 0};
// ReadCastling packs both sides' rights in one number, black's above white's.
constexpr int BLACK_RIGHTS_SHIFT = 2;
// FEN's half-move clock and move number are not used, but a count no game reaches marks a
// broken FEN.
constexpr int FEN_COUNTER_LIMIT = 10000;

void SetUpStandardPosition(PlyStatus* status) {
  static const std::int8_t back_rank[8] = {PIECE_ROOK, PIECE_KNIGHT, PIECE_BISHOP, PIECE_QUEEN,
                                           PIECE_KING, PIECE_BISHOP, PIECE_KNIGHT, PIECE_ROOK};
  std::int8_t* board = RootBlock()->board_state.board;
  std::memset(board, 0, 64);
  for (int file = 0; file < 8; ++file) {
    board[file] = back_rank[file];
    board[8 + file] = PIECE_PAWN;
    board[48 + file] = -PIECE_PAWN;
    board[56 + file] = static_cast<std::int8_t>(-back_rank[file]);
  }
  // Side to move, castling rights and en passant square are set before the re-derivation, because
  // the rights and the square go into the hash key.
  game_wtm = 1;
  status->enpassant_square = 0;
  status->white_castling = CASTLE_BOTH_SIDES;
  status->black_castling = CASTLE_BOTH_SIDES;
  status->fifty_move_count = 0;
  RederiveBoardState(status);
}

// Fills codes from the placement word; false when a rank holds more than eight squares.
bool ReadPlacement(const char* placement, std::int8_t* codes) {
  // on_rank counts the squares used on the present rank and guards every write: a code is stored
  // only while on_rank is at most 8, so square cannot leave the board. A short rank is accepted
  // and its remaining squares keep the caller's zeros.
  int square = kRankStarts[0], on_rank = 0, rank_index = 0;
  for (const char* p = placement; *p; ++p) {
    const char* found = std::strchr(kFenLetters, *p);
    // A character outside the table ends the reading without an error; what was read so far stands
    // and is left to the later legality checks.
    if (found == nullptr) break;
    const int index = static_cast<int>(found - kFenLetters);
    if (index < 16) {
      if (++on_rank > 8) return false;
      codes[square++] = static_cast<std::int8_t>(index - 7);
    } else if (index < 24) {
      // In "4P3" the '4' moves on_rank to 4, the pawn lands on the e-file as the fifth square, and
      // the '3' completes 8. "44P" would reach 9 and be refused.
      on_rank += index - 15;
      if (on_rank > 8) return false;
      square += index - 15;
    } else {
      // An eighth '/' ends the placement, which keeps rank_index within kRankStarts.
      if (rank_index == 7) break;
      square = kRankStarts[++rank_index];
      on_rank = 0;
    }
  }
  return true;
}

int ReadCastling(const char* word, bool* failed) {
  int rights_white = 0, rights_black = 0;
  for (const char* p = word; *p; ++p) {
    switch (*p) {
      case 'K': rights_white |= CASTLE_KING_SIDE; break;
      case 'Q': rights_white |= CASTLE_QUEEN_SIDE; break;
      case 'k': rights_black |= CASTLE_KING_SIDE; break;
      case 'q': rights_black |= CASTLE_QUEEN_SIDE; break;
      default:
        // A stray character marks the FEN as failed but reading goes on, so each one is reported.
        // A word that begins with '-' is let through.
        if (word[0] != '-') {
          WriteDirect("castling status is bad.\n");
          *failed = true;
        }
    }
  }
  return rights_white | (rights_black << BLACK_RIGHTS_SHIFT);
}

// Every right claimed needs the king and that corner's rook at home. The reverse is not asked:
// king and rooks at home with no rights claimed is an ordinary position.
bool CastlingMatchesBoard(const std::int8_t* board, int white, int black) {
  const bool white_king_home = board[E1] == PIECE_KING, black_king_home = board[E8] == -PIECE_KING;
  if ((white & CASTLE_QUEEN_SIDE) && (board[A1] != PIECE_ROOK || !white_king_home)) return false;
  if ((white & CASTLE_KING_SIDE) && (board[H1] != PIECE_ROOK || !white_king_home)) return false;
  if ((black & CASTLE_QUEEN_SIDE) && (board[A8] != -PIECE_ROOK || !black_king_home)) return false;
  if ((black & CASTLE_KING_SIDE) && (board[H8] != -PIECE_ROOK || !black_king_home)) return false;
  return true;
}

// An en passant square is kept only when a pawn of the side to move can take there.
bool EnpassantUseful(const std::int8_t* board, int square, int wtm) {
  // For white to move and e6 = 44, the capturing pawns would stand on d5 = 35 and f5 = 37. The
  // file tests stop wrap-around: from a6 = 40, 40 - 9 = 31 is h4, on the far side of the board.
  if (wtm) {
    return board[square + 8] == -PIECE_PAWN || (FileOf(square) != 0 && board[square - 9] == PIECE_PAWN) ||
           (FileOf(square) != 7 && board[square - 7] == PIECE_PAWN);
  }
  return board[square - 8] == PIECE_PAWN || (FileOf(square) != 0 && board[square + 7] == -PIECE_PAWN) ||
         (FileOf(square) != 7 && board[square + 9] == -PIECE_PAWN);
}

// A counter field is sound when it is a count within the limit; a word that is no number
// is not a counter at all (an EPD line's operations follow its four fields).
bool CounterFieldSound(const char* word) {
  // The sign characters count as a number so that "-5" reaches the range test and is refused. An
  // absent field arrives as an empty word and passes.
  const bool number = (word[0] >= '0' && word[0] <= '9') || word[0] == '-' || word[0] == '+';
  if (!number) return true;
  const int value = WordToInteger(word);
  return value >= 0 && value <= FEN_COUNTER_LIMIT;
}

struct SideCounts {
  int pawns, knights, bishops, rooks, queens, kings;
};

// Counts come from the piece sets, so RederiveBoardState must have run. Kings are counted on the
// board itself, because the record keeps one king square per side and could not show a second
// king.
SideCounts CountSide(const BoardState* position, bool white) {
  SideCounts counts{};
  counts.pawns = CountSetSquares(white ? position->w_pawn : position->b_pawn);
  counts.knights = CountSetSquares(white ? position->w_knight : position->b_knight);
  counts.bishops = CountSetSquares(white ? position->w_bishop : position->b_bishop);
  counts.rooks = CountSetSquares(white ? position->w_rook : position->b_rook);
  counts.queens = CountSetSquares(white ? position->w_queen : position->b_queen);
  for (int s = 0; s < 64; ++s)
    if (position->board[s] == (white ? PIECE_KING : -PIECE_KING)) ++counts.kings;
  return counts;
}

bool ReportSideFaults(const BoardState* position, bool white) {
  const char* colour = white ? "white" : "black";
  const SideCounts c = CountSide(position, white);
  bool fault = false;
  // Records the fault and carries on, so that one call prints every broken rule for the side.
  auto report_too_many = [&](bool broken, const char* men) {
    if (!broken) return;
    EmitMessage(SHOW_ALWAYS, "illegal position, too many %s %s\n", colour, men);
    fault = true;
  };
  report_too_many(c.pawns > 8, "pawns");
  // Each man beyond the original two must be a promoted pawn, so pawns plus knights cannot exceed
  // 8 + 2. Eight pawns with three knights make 11 and are refused; seven pawns with three knights
  // pass.
  report_too_many(c.pawns + c.knights > 10, "knights");
  report_too_many(c.pawns + c.bishops > 10, "bishops");
  report_too_many(c.pawns + c.rooks > 10, "rooks");
  report_too_many(c.pawns + c.queens > 10, "queens");
  const int king = white ? position->white_king : position->black_king;
  if (king < 0) {
    EmitMessage(SHOW_ALWAYS, "illegal position, no %s king\n", colour);
    fault = true;
  }
  // The validator rejects a second king, so set-up must too.
  report_too_many(c.kings > 1, "kings");
  report_too_many(c.pawns + c.knights + c.bishops + c.rooks + c.queens > 15, "pieces");
  const Bitboard pawns = white ? position->w_pawn : position->b_pawn;
  // The mask covers squares 0-7 and 56-63, the first and eighth ranks.
  if (pawns & 0xFF000000000000FFULL) {
    EmitMessage(SHOW_ALWAYS, "illegal position, %s pawns on first/eighth rank(s)\n", colour);
    fault = true;
  }
  return fault;
}

}  // namespace

void SetUpStartPosition(PlyStatus* status) {
  if (start_fen[0] != 0) {
    // If the start FEN proves illegal, LoadPositionFromFen calls back into this function; the flag
    // is then still set, so the inner call skips the FEN and sets up the standard position instead
    // of recursing without end.
    static bool replaying = false;
    if (!replaying) {
      replaying = true;
      WordBuffers buffers;
      const int count = BreakLineIntoWords(start_fen, " ;", buffers.words);
      LoadPositionFromFen(status, count, buffers.words, 1);
      replaying = false;
      return;
    }
    // The saved start FEN itself failed: the standard position is the only safe fallback.
  }
  SetUpStandardPosition(status);
}

void LoadPositionFromFen(PlyStatus* status, int word_count, char** words, int keep) {
  // Only a FEN that was read but found illegal brings the fallback. With an unreadable placement
  // the present position stays.
  if (ReadFenPosition(status, word_count, words, keep) != FenLoad::kIllegal) return;
  SetUpStartPosition(&RootBlock()->ply_status[0]);
  EmitMessage(SHOW_ALWAYS, "Illegal position, using normal initial chess position\n");
}

FenLoad ReadFenPosition(PlyStatus* status, int word_count, char** words, int keep) {
  // Missing words read as empty text, so a FEN of one word fails on the side to move rather than
  // reading past the array.
  auto word = [&](int i) -> const char* { return i < word_count && words[i] ? words[i] : ""; };
  // The placement is decoded into a local array, so an unreadable one returns before anything at
  // the root has changed.
  std::int8_t codes[64] = {};
  if (!ReadPlacement(word(0), codes)) {
    WriteDirect("more than 8 squares on one rank\n");
    return FenLoad::kUnread;
  }
  bool failed = false;
  int wtm = 0;
  if (word(1)[0] == 'w') {
    wtm = 1;
  } else if (word(1)[0] != 'b') {
    WriteDirect("side to move is bad\n");
    failed = true;
  }
  int castling = 0;
  if (word_count > 2 && word(2)[0] != 0 && std::strcmp(word(2), "-") != 0) castling = ReadCastling(word(2), &failed);
  int enpassant = 0;
  if (word_count > 3 && word(3)[0] != 0 && std::strcmp(word(3), "-") != 0) {
    const char* text = word(3);
    if (text[0] >= 'a' && text[0] <= 'h' && text[1] >= '1' && text[1] <= '8') {
      enpassant = (text[0] - 'a') + 8 * (text[1] - '1');
    } else if (text[0] != '-') {
      WriteDirect("enpassant status is bad.\n");
      failed = true;
    }
  }
  if (!CounterFieldSound(word(4)) || !CounterFieldSound(word(5))) {
    WriteDirect("move counters are bad.\n");
    failed = true;
  }
  SmpBlock* root = RootBlock();
  // Re-derivation restarts the repetition list; a FEN not taken leaves it as it was.
  const RootPositionSnapshot before(root);
  std::memcpy(root->board_state.board, codes, 64);
  const std::int8_t* board = root->board_state.board;
  status->white_castling = static_cast<std::int8_t>(castling & CASTLE_BOTH_SIDES);
  status->black_castling = static_cast<std::int8_t>(castling >> BLACK_RIGHTS_SHIFT);
  status->enpassant_square = 0;
  status->fifty_move_count = 0;
  // Square 0 (a1) means no en passant square, here and in the status.
  if (enpassant != 0) {
    // The square a pawn passed over must face the side to move.
    const bool sound = (RankOf(enpassant) == 5 && wtm == 1 && board[enpassant - 8] == -PIECE_PAWN) ||
                       (RankOf(enpassant) == 2 && wtm == 0 && board[enpassant + 8] == PIECE_PAWN);
    if (!sound) {
      WriteDirect("enpassant status is bad (must be on 3rd/6th rank only.\n");
      failed = true;
    } else {
      status->enpassant_square = static_cast<std::int8_t>(enpassant);
    }
  }
  if (!CastlingMatchesBoard(board, status->white_castling, status->black_castling)) {
    WriteDirect("ERROR-- castling status does not match board position\n");
    failed = true;
  }
  // An en passant square that fails the test is dropped before the re-derivation, since it would
  // otherwise alter the hash key.
  if (status->enpassant_square != 0 && !EnpassantUseful(board, status->enpassant_square, wtm))
    status->enpassant_square = 0;
  RederiveBoardState(status);
  // Must come before ReportSetUpFaults, which takes the side to move from this global. That check
  // is also called ahead of testing failed, so its messages appear even when a field was already
  // bad.
  game_wtm = wtm;
  if (ReportSetUpFaults(&root->board_state) || failed) {
    before.Restore(root);
    return FenLoad::kIllegal;
  }
  RenderBoardDiagram(DiagramTarget::kLog, root->board_state);
  if (keep == 0) {
    last_mate_score = 0;
    ClearKillersAndRepetitions();  // before the new list starts, so its first key survives
    root->pv_lines[0].pathl = root->pv_lines[0].path_depth = 0;
    previous_pv.pathl = previous_pv.path_depth = 0;
    control_block->moves_since_book = 0;
  }
  // RederiveBoardState restarts the list only for the status of ply 0; for another ply it is done
  // here, and after the clearing above the first key has to be written again.
  root->repetition_count = 0;
  root->repetition_keys[0] = root->board_state.hash_key;
  status->fifty_move_count = 0;
  return FenLoad::kLoaded;
}

RootPositionSnapshot::RootPositionSnapshot(const SmpBlock* root)
    : board_(root->board_state),
      status_(root->ply_status[0]),
      wtm_(game_wtm),
      repetition_count_(root->repetition_count) {
  std::memcpy(repetition_keys_, root->repetition_keys, sizeof(repetition_keys_));
}

// The derived fields return together with the board they were computed from, so no re-derivation
// is needed.
void RootPositionSnapshot::Restore(SmpBlock* root) const {
  root->board_state = board_;
  root->ply_status[0] = status_;
  game_wtm = wtm_;
  root->repetition_count = repetition_count_;
  std::memcpy(root->repetition_keys, repetition_keys_, sizeof(repetition_keys_));
}

// Reads just the board array and the given status and rebuilds the rest, so both must be final
// before the call. Keys are XOR sums, so the order in which men are visited does not matter.
void RederiveBoardState(PlyStatus* status) {
  SmpBlock* root = RootBlock();
  BoardState& b = root->board_state;
  b.hash_key = b.pawn_hash_key = 0;
  struct PieceSets {
    int code;
    Bitboard* white;
    Bitboard* black;
  };
  const PieceSets kinds[5] = {{PIECE_PAWN, &b.w_pawn, &b.b_pawn},
                              {PIECE_KNIGHT, &b.w_knight, &b.b_knight},
                              {PIECE_BISHOP, &b.w_bishop, &b.b_bishop},
                              {PIECE_ROOK, &b.w_rook, &b.b_rook},
                              {PIECE_QUEEN, &b.w_queen, &b.b_queen}};
  for (const PieceSets& kind : kinds) {
    *kind.white = *kind.black = 0;
    for (int s = 0; s < 64; ++s) {
      const int code = b.board[s];
      if (code != kind.code && code != -kind.code) continue;
      *(code > 0 ? kind.white : kind.black) |= SquareSet(s);
      b.hash_key ^= PieceKey(code, s);
      if (kind.code == PIECE_PAWN) b.pawn_hash_key ^= PieceKey(code, s);
    }
  }
  // -1 stands for a missing king and is what ReportSideFaults looks for. With two kings of one
  // colour the higher square is kept.
  b.white_king = b.black_king = -1;
  for (int s = 0; s < 64; ++s) {
    if (b.board[s] == PIECE_KING) b.white_king = static_cast<std::int8_t>(s);
    if (b.board[s] == -PIECE_KING) b.black_king = static_cast<std::int8_t>(s);
    if (b.board[s] == PIECE_KING || b.board[s] == -PIECE_KING) b.hash_key ^= PieceKey(b.board[s], s);
  }
  if (status->enpassant_square != 0) b.hash_key ^= key_enpassant[status->enpassant_square];
  // A castling key goes in for each right that is missing, so a position with full rights adds
  // none.
  if (!(status->white_castling & CASTLE_KING_SIDE)) b.hash_key ^= key_white_castle[0];
  if (!(status->white_castling & CASTLE_QUEEN_SIDE)) b.hash_key ^= key_white_castle[1];
  if (!(status->black_castling & CASTLE_KING_SIDE)) b.hash_key ^= key_black_castle[0];
  if (!(status->black_castling & CASTLE_QUEEN_SIDE)) b.hash_key ^= key_black_castle[1];
  b.bishops_queens = b.w_bishop | b.w_queen | b.b_bishop | b.b_queen;
  b.rooks_queens = b.w_rook | b.w_queen | b.b_rook | b.b_queen;
  // The test for a missing king keeps -1 from being used as a square.
  b.white_occupied = (b.white_king >= 0 ? SquareSet(b.white_king) : 0) | b.w_pawn | b.w_queen | b.w_rook |
                     b.w_bishop | b.w_knight;
  b.black_occupied = (b.black_king >= 0 ? SquareSet(b.black_king) : 0) | b.b_pawn | b.b_queen | b.b_rook |
                     b.b_bishop | b.b_knight;
  b.white_pieces = b.white_pawns = b.black_pieces = b.black_pawns = 0;
  b.TotalWhiteKnights = b.TotalBlackKnights = b.TotalWhiteBishops = b.TotalBlackBishops = 0;
  b.TotalWhiteRooks = b.TotalBlackRooks = b.TotalWhiteQueens = b.TotalBlackQueens = 0;
  b.material_evaluation = 0;
  for (int s = 0; s < 64; ++s) {
    const int code = b.board[s];
    const int kind = code > 0 ? code : -code;
    // Kings carry no material here, and codes that are no man are skipped; ReportSetUpFaults
    // refuses those later.
    if (kind == PIECE_NONE || kind == PIECE_KING || kind > PIECE_QUEEN || kind == 4) continue;
    const bool white = code > 0;
    b.material_evaluation += white ? MaterialValueOfCode(kind) : -MaterialValueOfCode(kind);
    if (kind == PIECE_PAWN) {
      ++(white ? b.white_pawns : b.black_pawns);
      continue;
    }
    (white ? b.white_pieces : b.black_pieces) += static_cast<std::int8_t>(PieceUnitsOfCode(kind));
    switch (kind) {
      case PIECE_KNIGHT: ++(white ? b.TotalWhiteKnights : b.TotalBlackKnights); break;
      case PIECE_BISHOP: ++(white ? b.TotalWhiteBishops : b.TotalBlackBishops); break;
      case PIECE_ROOK: ++(white ? b.TotalWhiteRooks : b.TotalBlackRooks); break;
      default: ++(white ? b.TotalWhiteQueens : b.TotalBlackQueens); break;
    }
  }
  // Kings are included: the standard position gives 32.
  b.TotalPieces = static_cast<std::int8_t>(CountSetSquares(b.white_occupied | b.black_occupied));
  if (status == &root->ply_status[0]) {
    root->repetition_count = 0;
    root->repetition_keys[0] = b.hash_key;
  }
}

int ReportSetUpFaults(const BoardState* position) {
  bool fault = ReportSideFaults(position, true);
  // The call stands to the left of || so that black's faults are printed even when white already
  // has one.
  fault = ReportSideFaults(position, false) || fault;
  for (int s = 0; s < 64; ++s) {
    const int kind = position->board[s] < 0 ? -position->board[s] : position->board[s];
    if (kind == 4 || kind > PIECE_QUEEN) {
      // Only the six men may stand on the board; the validator would stop the program later.
      EmitMessage(SHOW_ALWAYS, "illegal position, unknown piece on the board\n");
      fault = true;
      break;
    }
  }
  // Leaving here ensures that both kings exist before a king's square is used below.
  if (fault) return 1;
  // The defender is the side that has just moved: with white to move, a black king attacked by
  // white could simply be taken, so the position is refused.
  const int defender = game_wtm ? position->black_king : position->white_king;
  if (SquareAttackedBy(*position, defender, game_wtm)) {
    EmitMessage(SHOW_ALWAYS, "ERROR side not on move is in check!\n");
    return 1;
  }
  return 0;
}

}  // namespace tolvex
