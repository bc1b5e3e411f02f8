/*
 * Recomputes the derived parts of a position and compares them with the stored ones, ending the
 * program when they disagree. One AuditState is passed by reference through five checks, which
 * read the position, print what differs and raise its shared flag. The piece sets are tested first
 * against the stored unions and each other, then against the counters, then against the board
 * array in both directions, and last the board is hashed again to test both keys. No check stops
 * the next one, so a single run lists the mismatches of all five before the process exits.
 */
#include "board/position_audit.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "board/bitboards.h"
#include "board/hash_keys.h"
#include "common/control_block.h"
#include "common/display.h"
#include "common/format.h"
#include "common/piece_values.h"
#include "common/print.h"

namespace tolvex {

namespace {

// A king square as a one-square set; nothing while there is no king.
Bitboard KingSet(int square) { return square >= 0 && square < 64 ? SquareSet(square) : 0; }

// Refers to the block's position without copying it, so it must not outlive the block. The flag is
// only raised, so a later check that passes cannot hide an earlier failure.
struct AuditState {
  const BoardState& position;
  bool faulty = false;

  // The format must take exactly two %d, filled in the order given. Checks whose message needs
  // fewer values, or that dump bitboards as well, call EmitMessage themselves and have to set
  // faulty by hand.
  void Fail(const char* format, int first, int second) {
    EmitMessage(SHOW_GENERAL, format, first, second);
    faulty = true;
  }
};

// Rebuilds the four stored unions from the single-kind sets, then tests that the twelve sets do
// not overlap. Kings are stored as square numbers, so KingSet turns each into one bit, or into
// nothing for -1, before it joins a union.
void AuditCombinedSets(AuditState& audit) {
  const BoardState& p = audit.position;
  struct Combined {
    Bitboard good;
    Bitboard stored;
    const char* message;
  };
  const Combined combined[] = {
      {KingSet(p.white_king) | p.w_queen | p.w_rook | p.w_bishop | p.w_knight | p.w_pawn,
       p.white_occupied, "ERROR white occupied squares is bad!\n"},
      {KingSet(p.black_king) | p.b_queen | p.b_rook | p.b_bishop | p.b_knight | p.b_pawn,
       p.black_occupied, "ERROR black occupied squares is bad!\n"},
      {p.w_bishop | p.w_queen | p.b_bishop | p.b_queen, p.bishops_queens,
       "ERROR bishops_queens is bad!\n"},
      {p.w_rook | p.w_queen | p.b_rook | p.b_queen, p.rooks_queens, "ERROR rooks_queens is bad!\n"},
  };
  for (const Combined& set : combined) {
    if (set.good == set.stored) continue;
    EmitMessage(SHOW_GENERAL, "%s", set.message);
    DumpTwoBitboards(set.good, set.stored);
    audit.faulty = true;
  }
  const Bitboard sets[] = {p.w_pawn, p.w_knight, p.w_bishop, p.w_rook, p.w_queen,
                           KingSet(p.white_king), p.b_pawn, p.b_knight, p.b_bishop, p.b_rook,
                           p.b_queen, KingSet(p.black_king)};
  Bitboard all = 0, exclusive = 0;
  // OR and XOR agree only while the sets are disjoint. If square 12 is in both w_pawn and b_rook,
  // its bit is 1 in the OR, but the second XOR turns it back to 0, and the results differ.
  for (Bitboard set : sets) {
    all |= set;
    exclusive ^= set;
  }
  if (all != exclusive) {
    EmitMessage(SHOW_GENERAL, "ERROR two pieces on same square\n");
    audit.faulty = true;
  }
}

// Takes the piece sets as the truth: the messages show the recount as good and the stored number
// as bad. Pawns stay out of white_pieces and black_pieces and have counters of their own; kings
// enter none of these numbers.
void AuditCounts(AuditState& audit) {
  const BoardState& p = audit.position;
  // The balance is White minus Black, so one extra white rook gives +rook_value and equal men give
  // 0.
  const int material =
      queen_value * (CountSetSquares(p.w_queen) - CountSetSquares(p.b_queen)) +
      rook_value * (CountSetSquares(p.w_rook) - CountSetSquares(p.b_rook)) +
      bishop_value * (CountSetSquares(p.w_bishop) - CountSetSquares(p.b_bishop)) +
      knight_value * (CountSetSquares(p.w_knight) - CountSetSquares(p.b_knight)) +
      pawn_value * (CountSetSquares(p.w_pawn) - CountSetSquares(p.b_pawn));
  if (material != p.material_evaluation)
    audit.Fail("ERROR  material_evaluation is wrong, good=%d, bad=%d\n", material,
               p.material_evaluation);
  // These weights must equal what PieceUnitsOfCode yields in RederiveBoardState, or a freshly
  // set-up position would fail here. Two knights, two bishops, a queen and two rooks make 6 + 6 +
  // 9 + 10 = 31.
  const int white_units = 3 * CountSetSquares(p.w_knight) + 3 * CountSetSquares(p.w_bishop) +
                          9 * CountSetSquares(p.w_queen) + 5 * CountSetSquares(p.w_rook);
  if (white_units != p.white_pieces)
    audit.Fail("ERROR  white_pieces is wrong, good=%d, bad=%d\n", white_units, p.white_pieces);
  const int black_units = 3 * CountSetSquares(p.b_knight) + 3 * CountSetSquares(p.b_bishop) +
                          9 * CountSetSquares(p.b_queen) + 5 * CountSetSquares(p.b_rook);
  struct Count {
    Bitboard set;
    int stored;
    const char* message;
  };
  const Count counts[] = {
      {p.w_knight, p.TotalWhiteKnights, "ERROR  TotalWhiteKnights is wrong, good=%d, bad=%d\n"},
      {p.b_knight, p.TotalBlackKnights, "ERROR  TotalBlackKnights is wrong, good=%d, bad=%d\n"},
      {p.w_bishop, p.TotalWhiteBishops, "ERROR  TotalWhiteBishops is wrong, good=%d, bad=%d\n"},
      {p.b_bishop, p.TotalBlackBishops, "ERROR  TotalBlackBishops is wrong, good=%d, bad=%d\n"},
      {p.w_rook, p.TotalWhiteRooks, "ERROR  TotalWhiteRooks is wrong, good=%d, bad=%d\n"},
      {p.b_rook, p.TotalBlackRooks, "ERROR  TotalBlackRooks is wrong, good=%d, bad=%d\n"},
      {p.w_queen, p.TotalWhiteQueens, "ERROR  TotalWhiteQueens is wrong, good=%d, bad=%d\n"},
      {p.b_queen, p.TotalBlackQueens, "ERROR  TotalBlackQueens is wrong, good=%d, bad=%d\n"},
      {p.w_pawn, p.white_pawns, "ERROR  white_pawns is wrong, good=%d, bad=%d\n"},
  };
  for (const Count& count : counts)
    if (CountSetSquares(count.set) != count.stored)
      audit.Fail(count.message, CountSetSquares(count.set), count.stored);
  if (black_units != p.black_pieces)
    audit.Fail("ERROR  black_pieces is wrong, good=%d, bad=%d\n", black_units, p.black_pieces);
  if (CountSetSquares(p.b_pawn) != p.black_pawns)
    audit.Fail("ERROR  black_pawns is wrong, good=%d, bad=%d\n", CountSetSquares(p.b_pawn),
               p.black_pawns);
}

// Every square of every set holds its code. The messages number the kinds 1-6, not by code.
void AuditSetsAgainstBoard(AuditState& audit) {
  const BoardState& p = audit.position;
  struct Kind {
    Bitboard set;
    int code;
    const char* message;
  };
  const Kind kinds[] = {
      {p.w_pawn, 1, "ERROR!  board[%d]=%d, should be 1\n"},
      {p.b_pawn, -1, "ERROR!  board[%d]=%d, should be -1\n"},
      {p.w_knight, 2, "ERROR!  board[%d]=%d, should be 2\n"},
      {p.b_knight, -2, "ERROR!  board[%d]=%d, should be -2\n"},
      {p.w_bishop, 5, "ERROR!  board[%d]=%d, should be 3\n"},
      {p.b_bishop, -5, "ERROR!  board[%d]=%d, should be -3\n"},
      {p.w_rook, 6, "ERROR!  board[%d]=%d, should be 4\n"},
      {p.b_rook, -6, "ERROR!  board[%d]=%d, should be -4\n"},
      {p.w_queen, 7, "ERROR!  board[%d]=%d, should be 5\n"},
      {p.b_queen, -7, "ERROR!  board[%d]=%d, should be -5\n"},
      {KingSet(p.white_king), 3, "ERROR!  board[%d]=%d, should be 6\n"},
      {KingSet(p.black_king), -3, "ERROR!  board[%d]=%d, should be -6\n"},
  };
  // This direction finds a bit with the wrong man, or no man, under it. A man on the board whose
  // bit is missing passes unseen here and is left to AuditBoardAgainstSets.
  for (const Kind& kind : kinds) {
    // Clearing the lowest bit each time runs the loop once per man and not at all for an empty
    // set: binary 1010 becomes 1000, then 0.
    for (Bitboard set = kind.set; set; set &= set - 1) {
      const int square = FindLowestSquare(set);
      if (p.board[square] != kind.code) audit.Fail(kind.message, square, p.board[square]);
    }
  }
}

// Every occupied entry of board lies in the set of its code; every other square is empty.
void AuditBoardAgainstSets(AuditState& audit) {
  const BoardState& p = audit.position;
  // Index code + 7; codes 4 and -4 are no piece and are passed over.
  const Bitboard sets[15] = {p.b_queen, p.b_rook, p.b_bishop, 0, KingSet(p.black_king),
                             p.b_knight, p.b_pawn, 0, p.w_pawn, p.w_knight,
                             KingSet(p.white_king), 0, p.w_bishop, p.w_rook, p.w_queen};
  // Shares its index with sets, so the two arrays must change together: a white bishop, code 5, is
  // entry 12 in both. The null entries 3, 7 and 11 belong to codes -4, 0 and 4, and the loop tests
  // for null to skip them.
  const char* const messages[15] = {
      "ERROR!  b_queen/board[%d] don't agree!\n", "ERROR!  b_rook/board[%d] don't agree!\n",
      "ERROR!  b_bishop/board[%d] don't agree!\n", nullptr,
      "ERROR!  b_king/board[%d] don't agree!\n", "ERROR!  b_knight/board[%d] don't agree!\n",
      "ERROR!  b_pawn/board[%d] don't agree!\n", nullptr,
      "ERROR!  w_pawn/board[%d] don't agree!\n", "ERROR!  w_knight/board[%d] don't agree!\n",
      "ERROR!  w_king/board[%d] don't agree!\n", nullptr,
      "ERROR!  w_bishop/board[%d] don't agree!\n", "ERROR!  w_rook/board[%d] don't agree!\n",
      "ERROR!  w_queen/board[%d] don't agree!\n"};
  for (int square = 0; square < 64; ++square) {
    const int code = p.board[square];
    // A code beyond the piece codes is caught by the set and empty-square tests.
    if (code == 0 || code < -7 || code > 7 || messages[code + 7] == nullptr) continue;
    if (!(sets[code + 7] & SquareSet(square))) {
      EmitMessage(SHOW_GENERAL, messages[code + 7], square);
      audit.faulty = true;
    }
  }
  // A square outside all twelve sets must be empty. A stray code such as 4, passed over by the
  // loop above, is reported here when no set claims its square.
  const Bitboard all = p.w_pawn | p.w_knight | p.w_bishop | p.w_rook | p.w_queen |
                       KingSet(p.white_king) | p.b_pawn | p.b_knight | p.b_bishop | p.b_rook |
                       p.b_queen | KingSet(p.black_king);
  for (int square = 0; square < 64; ++square)
    if (!(all & SquareSet(square)) && p.board[square] != 0)
      audit.Fail("ERROR!  board[%d]=%d, should be 0\n", square, p.board[square]);
  // Both kings are included, so the start position gives 32. The count relies on the stored
  // occupied sets, which AuditCombinedSets has already compared with the piece sets.
  const int occupied = CountSetSquares(p.white_occupied | p.black_occupied);
  if (occupied != p.TotalPieces)
    audit.Fail("ERROR!  TotalPieces is wrong, correct=%d  bad=%d\n", occupied, p.TotalPieces);
}

// Uses the same terms as RederiveBoardState, so a term added to one must be added to the other.
// The status has to belong to the same ply as the position, since its castling and en passant
// fields are part of the key.
void AuditKeys(AuditState& audit, const PlyStatus& status) {
  const BoardState& p = audit.position;
  std::uint64_t key = 0;
  std::uint64_t pawn_key = 0;
  for (int square = 0; square < 64; ++square) {
    const int code = p.board[square];
    if (code < -7 || code > 7) continue;  // no key; the board tests report it
    // Empty squares come through here as code 0, while RederiveBoardState leaves them out, so the
    // code 0 keys must contribute nothing for the two to agree.
    key ^= PieceKey(code, square);
    if (code == PIECE_PAWN || code == -PIECE_PAWN) pawn_key ^= PieceKey(code, square);
  }
  if (status.enpassant_square > 0 && status.enpassant_square < 64)
    key ^= key_enpassant[status.enpassant_square];
  // A negative value counts as no rights. Without this clamp -1, which has every bit set, would
  // read as both rights held.
  const int white_rights = status.white_castling > 0 ? status.white_castling : 0;
  const int black_rights = status.black_castling > 0 ? status.black_castling : 0;
  // A key goes in for each right that is missing, so a side with both rights adds nothing. Bit 1
  // pairs with entry 0 and bit 2 with entry 1, which must match how RederiveBoardState uses
  // CASTLE_KING_SIDE and CASTLE_QUEEN_SIDE.
  if (!(white_rights & 1)) key ^= key_white_castle[0];
  if (!(white_rights & 2)) key ^= key_white_castle[1];
  if (!(black_rights & 1)) key ^= key_black_castle[0];
  if (!(black_rights & 2)) key ^= key_black_castle[1];
  if (key != p.hash_key) {
    EmitMessage(SHOW_GENERAL, "ERROR!  hash_key is bad.\n");
    audit.faulty = true;
  }
  if (pawn_key != p.pawn_hash_key) {
    EmitMessage(SHOW_GENERAL, "ERROR!  pawn_hash_key is bad.\n");
    audit.faulty = true;
  }
}

// Prints the thread, the move, the board and the caller's name, then ends the whole process with
// status 1. It never returns, so AuditBoardState needs no code after the call.
[[noreturn]] void StopWithDiagnosis(SmpBlock* block, MoveWord move, const char* caller) {
  EmitMessage(SHOW_ALWAYS, "processor id: cpu-%d\n", block->owner_thread);
  EmitMessage(SHOW_ALWAYS, "current move:\n");
  DumpMoveFields(move);
  RenderBoardDiagram(DiagramTarget::kConsole, block->board_state);
  EmitMessage(SHOW_ALWAYS, "called from %s, ply=%d\n", caller, 0);
  EmitMessage(SHOW_ALWAYS, "node=%" PRIu64 "\n", block->node_count);
  EmitMessage(SHOW_ALWAYS, "active path:\n");
  // The shared flags have to be raised before std::exit, because nothing placed after that call
  // would run.
  control_block->stop_search = 1;
  control_block->threads_exit = 1;
  std::exit(1);
}

}  // namespace

// The keys are tested with the status of ply 0, so the block's position must be the one that
// belongs to that ply. The flag is read once, after the last check, and a sound position returns
// without printing.
void AuditBoardState(SmpBlock* block, MoveWord move, const char* caller) {
  AuditState audit{block->board_state};
  AuditCombinedSets(audit);
  AuditCounts(audit);
  AuditSetsAgainstBoard(audit);
  AuditBoardAgainstSets(audit);
  AuditKeys(audit, block->ply_status[0]);
  if (audit.faulty) StopWithDiagnosis(block, move, caller);
}

}  // namespace tolvex
