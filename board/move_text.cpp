/*
 * Turns move words into SAN or long text and typed or recorded text back into move words. Reading
 * matches the text against generated moves or the prepared reply list, and a result counts only
 * when exactly one move remains. Writing starts from the long form and shortens it by feeding
 * shorter candidates back through the SAN reader, so both directions agree on what is unambiguous.
 * Both try moves on the block's own board and take them back, so the block must not be in use
 * elsewhere during a call. The status of the caller's ply is first copied to a work ply, where the
 * moves are tried.
 */
#include "board/move_text.h"

#include <cstdio>
#include <cstring>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/move_generation.h"
#include "common/control_block.h"
#include "common/format.h"
#include "common/game_state.h"
#include "common/print.h"

namespace tolvex {

// Only the first legal_reply_count entries are read. They are taken as legal for the side to move
// and are not tried on the board again.
MoveWord legal_reply_moves[MAX_MOVES_PER_POSITION];
int legal_reply_count = 0;

namespace {

constexpr int TEXT_PLY = 65;
// Must stay one above TEXT_PLY: the escapes are listed at the ply that follows the one where the
// move was made.
constexpr int MATE_TEST_PLY = 66;
// Longer texts are never a move; the bound keeps every working copy on the stack.
constexpr std::size_t MOVE_TEXT_SIZE = 64;

// Indexed by piece code, so the blank at 4 keeps B, R and Q at 5, 6 and 7. The code tables below
// use the same numbering with two characters per code.
constexpr char piece_letters[] = " PNK BRQ";
// Only membership counts here, not the position. Lower-case b is absent because a leading "b"
// names the b-file.
constexpr char san_piece_start[] = "  PpNnBBRrQqKk";
// N stands at index 4, giving code 2, and Q at index 14, giving 7. Reordering or closing up the
// blanks would change the codes.
constexpr char san_piece_codes[] = "  PpNnKk  BBRrQq";
// P and K are left out, so "e8=K" gets -1 and matches nothing.
constexpr char san_promotion_codes[] = "    Nn    BbRrQq";
// P and K do have codes here, but no generated move promotes to them, so such a text still ends as
// illegal.
constexpr char coordinate_promotion_codes[] = "  PpNnKk  BbRrQq";

// The code at the letter's place in table / 2, or -1 when the letter is not there (the
// terminator never counts as found).
int CodeOfLetter(const char* table, char letter) {
  if (letter == 0) return -1;
  const char* place = std::strchr(table, letter);
  return place ? static_cast<int>(place - table) / 2 : -1;
}

bool IsFileLetter(char c) { return c >= 'a' && c <= 'h'; }
bool IsRankDigit(char c) { return c >= '1' && c <= '8'; }

// What the text says about the move; -1 in a square part means any, piece 0 means any,
// piece -1 matches nothing, promote 0 means any and -1 matches nothing.
struct MovePattern {
  int piece = 0;
  int from_file = -1;
  int from_rank = -1;
  int to_file = -1;
  int to_rank = -1;
  int promote = 0;
  // False means the text had no "x", not that the move must be quiet: "Nd5" also fits a knight
  // capture on d5.
  bool is_capture = false;
  // Not looked at by FitsPattern, since it takes a trial on the board; KeepLegalMoves tests it.
  bool gives_check = false;
};

bool FitsPattern(MoveWord move, const MovePattern& pattern) {
  if (pattern.piece < 0) return false;
  if (pattern.piece && MovePiece(move) != pattern.piece) return false;
  if (pattern.from_file >= 0 && FileOf(MoveFrom(move)) != pattern.from_file) return false;
  if (pattern.from_rank >= 0 && RankOf(MoveFrom(move)) != pattern.from_rank) return false;
  if (pattern.to_file >= 0 && FileOf(MoveTo(move)) != pattern.to_file) return false;
  if (pattern.to_rank >= 0 && RankOf(MoveTo(move)) != pattern.to_rank) return false;
  if (pattern.promote < 0) return false;
  if (pattern.promote && MovePromote(move) != pattern.promote) return false;
  // En passant passes as well, because its move word carries a captured pawn although the target
  // square is empty.
  if (pattern.is_capture && MoveCaptured(move) == 0) return false;
  return true;
}

int KingSquare(const SmpBlock* block, int white) {
  return white ? block->board_state.white_king : block->board_state.black_king;
}

bool KingAttackedBy(const SmpBlock* block, int king_white, int by_white) {
  const int square = KingSquare(block, king_white);
  // The range test comes first, so a side without a king on the board counts as not attacked
  // instead of being looked up at a bad square.
  return square >= 0 && square < 64 && TestSquareUnderAttack(block, square, by_white);
}

// The candidates: the prepared reply list, or every pseudo-legal move at the text ply.
int CollectCandidates(SmpBlock* block, int wtm, int use_list, MoveWord* list) {
  if (use_list) {
    // The count is clamped to the array at both ends; a negative one would otherwise become a huge
    // size in the copy.
    int count = legal_reply_count;
    if (count < 0) count = 0;
    if (count > MAX_MOVES_PER_POSITION) count = MAX_MOVES_PER_POSITION;
    std::memcpy(list, legal_reply_moves, sizeof(MoveWord) * static_cast<std::size_t>(count));
    return count;
  }
  MoveWord* end = ListAllMoves(block, TEXT_PLY, wtm, list);
  return static_cast<int>(end - list);
}

// Keeps the moves that do not leave the own king attacked and, when asked, give check. A
// move that takes a king is never legal: such a position has no game left to play.
int KeepLegalMoves(SmpBlock* block, int wtm, bool must_check, MoveWord* list, int count) {
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    // This has to come before ApplyMove, so that a king is never taken off the board.
    if (MoveCaptured(list[i]) == PIECE_KING) continue;
    ApplyMove(block, list[i], TEXT_PLY, wtm);
    const bool legal = !KingAttackedBy(block, wtm, !wtm) &&
                       (!must_check || KingAttackedBy(block, !wtm, wtm));
    RetractMove(block, list[i], TEXT_PLY, wtm);
    // Packs the list in place: kept is never above i, so no unread entry is overwritten.
    if (legal) list[kept++] = list[i];
  }
  return kept;
}

// Copies text into buffer up to the first "!" or "?"; false when it does not fit.
bool CopyWithoutAnnotation(const char* text, char* buffer, std::size_t size) {
  const std::size_t length = std::strcspn(text, "!?");
  // Equal length is refused too, because the terminator needs a byte: 63 characters fit into 64.
  if (length >= size) return false;
  std::memcpy(buffer, text, length);
  buffer[length] = 0;
  return true;
}

void CutAt(char* text, char mark) {
  char* place = std::strchr(text, mark);
  if (place) *place = 0;
}

bool IsCastlingText(const char* text, const char* const* forms) {
  for (const char* const* form = forms; *form; ++form)
    if (std::strcmp(text, *form) == 0) return true;
  return false;
}

// Reads the SAN text (already cut at "#") into a pattern.
MovePattern ReadSanPattern(char* text, int wtm) {
  static constexpr const char* short_castles[] = {"o-o", "o-o+", "O-O", "O-O+", "0-0", "0-0+",
                                                  nullptr};
  static constexpr const char* long_castles[] = {"o-o-o", "o-o-o+", "O-O-O", "O-O-O+", "0-0-0",
                                                 "0-0-0+", nullptr};
  MovePattern pattern;
  const bool short_castle = IsCastlingText(text, short_castles);
  if (short_castle || IsCastlingText(text, long_castles)) {
    pattern.piece = PIECE_KING;
    // King from the e-file to g or c on the home rank. No ordinary king step covers two files, so
    // only castling fits. A "+" after castling is accepted, but gives_check stays false and the
    // check is not tested.
    pattern.from_file = 4;
    pattern.to_file = short_castle ? 6 : 2;
    pattern.from_rank = pattern.to_rank = wtm ? 0 : 7;
    return pattern;
  }
  // No pawn move names the b-file twice in a row, so "bb5" can only mean the bishop and is read as
  // "Bb5".
  if (text[0] == 'b' && text[1] == 'b') text[0] = 'B';
  if (char* check = std::strchr(text, '+')) {
    *check = 0;
    // The "+" becomes a condition: for generated moves, "Nf3+" fits nothing when the knight gives
    // no check.
    pattern.gives_check = true;
  }
  // From here the text is eaten from its end: promotion, target rank, target file, then from the
  // front the piece letter. For "Nbd7", 7 and d are the target, N the piece, and the remaining b
  // the from-file.
  std::size_t length = std::strlen(text);
  if (char* equals = std::strchr(text, '=')) {
    pattern.promote = CodeOfLetter(san_promotion_codes, equals[1]);
    // A "=" with no usable letter behind it must fail, not fall back to 0, which would mean any
    // promotion.
    if (pattern.promote <= 0) pattern.promote = -1;
    *equals = 0;
    length = std::strlen(text);
  } else if (length > 0 && CodeOfLetter(san_promotion_codes, text[length - 1]) >= 0) {
    // Promotion without "=", as in "e8Q". With no letter at all promote stays 0, so a bare "e8"
    // fits all four promotions of a pawn and comes out ambiguous.
    pattern.promote = CodeOfLetter(san_promotion_codes, text[length - 1]);
    text[--length] = 0;
  }
  if (length > 0 && IsRankDigit(text[length - 1])) {
    pattern.to_rank = text[length - 1] - '1';
    text[--length] = 0;
  }
  if (length > 0 && IsFileLetter(text[length - 1])) {
    pattern.to_file = text[length - 1] - 'a';
    text[--length] = 0;
  }
  const char* rest = text;
  bool piece_given = false;
  // The length test matters: strchr would also find the terminator of an empty text.
  if (length > 0 && std::strchr(san_piece_start, text[0])) {
    pattern.piece = CodeOfLetter(san_piece_codes, text[0]);
    piece_given = true;
    ++rest;
    --length;
  }
  // A dash between the squares of a long form is only a separator.
  if (length > 0 && rest[length - 1] == '-') --length;
  if (length > 0 && rest[length - 1] == 'x') {
    pattern.is_capture = true;
    --length;
  }
  // No letter means a pawn, not any piece; otherwise "e4" would also fit a knight going there.
  if (!piece_given) pattern.piece = PIECE_PAWN;
  // What is left can only be the origin: a file ("Nbd7"), a rank ("N1d2") or a whole square
  // ("Ng1-f3").
  if (length == 1 && IsFileLetter(rest[0])) {
    pattern.from_file = rest[0] - 'a';
  } else if (length == 1 && IsRankDigit(rest[0])) {
    pattern.from_rank = rest[0] - '1';
  } else if (length == 2 && IsFileLetter(rest[0]) && IsRankDigit(rest[1])) {
    pattern.from_file = rest[0] - 'a';
    pattern.from_rank = rest[1] - '1';
  } else if (length > 0) {
    pattern.piece = -1;  // unrecognizable: fits no move
  }
  return pattern;
}

// Parses without any message; reports the number of fitting legal moves through count.
MoveWord FindSanMove(SmpBlock* block, int ply, const char* text, int wtm, MoveCandidates use_list, int* count) {
  block->ply_status[TEXT_PLY] = block->ply_status[ply];
  char work[MOVE_TEXT_SIZE];
  std::snprintf(work, sizeof(work), "%s", text);
  // A mate mark is dropped without being verified.
  CutAt(work, '#');
  const MovePattern pattern = ReadSanPattern(work, wtm);
  MoveWord list[MAX_MOVES_PER_POSITION];
  const int generated = CollectCandidates(block, wtm, use_list, list);
  int fitting = 0;
  for (int i = 0; i < generated; ++i)
    if (FitsPattern(list[i], pattern)) list[fitting++] = list[i];
  if (!use_list) fitting = KeepLegalMoves(block, wtm, pattern.gives_check, list, fitting);
  *count = fitting;
  return fitting == 1 ? list[0] : 0;
}

bool StartsWithCoordinates(const char* text) {
  // A terminator fails each test and stops the chain, so a short text is not read past its end.
  return IsFileLetter(text[0]) && IsRankDigit(text[1]) && IsFileLetter(text[2]) &&
         IsRankDigit(text[3]);
}

// Appends to buffer of the given size, never past its end.
void Append(char* buffer, std::size_t size, const char* text) {
  // The buffer must already hold a terminated string; text that does not fit is cut off.
  const std::size_t used = std::strlen(buffer);
  std::snprintf(buffer + used, size - used, "%s", text);
}

void AppendSquare(char* buffer, std::size_t size, int square) {
  const char name[3] = {static_cast<char>('a' + FileOf(square)),
                        static_cast<char>('1' + RankOf(square)), 0};
  Append(buffer, size, name);
}

// "x" when it captures, the target square and the promotion.
void AppendTargetPart(char* buffer, std::size_t size, MoveWord move) {
  if (MoveCaptured(move)) Append(buffer, size, "x");
  AppendSquare(buffer, size, MoveTo(move));
  if (MovePromote(move)) {
    const char promotion[3] = {'=', piece_letters[MovePromote(move)], 0};
    Append(buffer, size, promotion);
  }
}

bool NamesMove(SmpBlock* block, int ply, int wtm, const char* text, MoveWord move) {
  int count = 0;
  const MoveWord found = FindSanMove(block, ply, text, wtm, GENERATED_MOVES, &count);
  // The piece need not be compared, since the same from-square holds the same man.
  return found && MoveFrom(found) == MoveFrom(move) && MoveTo(found) == MoveTo(move) &&
         MovePromote(found) == MovePromote(move);
}

// The shortest SAN text that names the move alone, or the long form.
void ShortenMoveText(SmpBlock* block, int ply, int wtm, MoveWord move, char* text,
                     std::size_t size) {
  char candidate[MOVE_TEXT_SIZE];
  const int from = MoveFrom(move);
  const char file_text[2] = {static_cast<char>('a' + FileOf(from)), 0};
  const char rank_text[2] = {static_cast<char>('1' + RankOf(from)), 0};
  if (MovePiece(move) == PIECE_PAWN) {
    // A pawn capture skips this step, because SAN writes it with its file: "exd5".
    if (!MoveCaptured(move)) {
      candidate[0] = 0;
      AppendTargetPart(candidate, sizeof(candidate), move);
      if (NamesMove(block, ply, wtm, candidate, move)) {
        std::snprintf(text, size, "%s", candidate);
        return;
      }
    }
    std::snprintf(candidate, sizeof(candidate), "%s", file_text);
    AppendTargetPart(candidate, sizeof(candidate), move);
    if (NamesMove(block, ply, wtm, candidate, move)) std::snprintf(text, size, "%s", candidate);
    return;
  }
  const char letter[2] = {piece_letters[MovePiece(move)], 0};
  // Tried in this order, so a file is preferred to a rank: "Nd2", then "Nbd2", then "N1d2".
  const char* const qualifiers[] = {"", file_text, rank_text};
  for (const char* qualifier : qualifiers) {
    std::snprintf(candidate, sizeof(candidate), "%s%s", letter, qualifier);
    AppendTargetPart(candidate, sizeof(candidate), move);
    if (NamesMove(block, ply, wtm, candidate, move)) {
      std::snprintf(text, size, "%s", candidate);
      return;
    }
  }
}

// "#" or "+" when the move mates or checks. Only a move that fits the position is made, so a
// stale move word cannot disturb the board.
const char* CheckMark(SmpBlock* block, int ply, int wtm, MoveWord move) {
  if (!TestMovePseudoLegal(block, wtm, move, ply)) return "";
  block->ply_status[TEXT_PLY] = block->ply_status[ply];
  ApplyMove(block, move, TEXT_PLY, wtm);
  const char* mark = "";
  if (KingAttackedBy(block, !wtm, wtm)) {
    // The escapes are only counted: an unmoved end pointer means there are none, hence mate. The
    // list must be made before the move is retracted below.
    MoveWord* scratch = block->move_store + MATE_TEST_SCRATCH;
    const MoveWord* end = ListEscapesFromCheck(block, MATE_TEST_PLY, !wtm, scratch);
    mark = end == scratch ? "#" : "+";
  }
  RetractMove(block, move, TEXT_PLY, wtm);
  return mark;
}

}  // namespace

// The returned text is overwritten by the next call on the same thread, so copy it to keep it.
const char* RenderMoveText(SmpBlock* block, MoveWord move, int ply, int wtm) {
  // One buffer per thread: helper threads render their own lines at the same time.
  static thread_local char text[MOVE_TEXT_SIZE];
  if (move == 0) {
    std::snprintf(text, sizeof(text), "null");
    return text;
  }
  const int from = MoveFrom(move);
  const int to = MoveTo(move);
  // Two squares apart identifies castling, as an ordinary king step changes the square number by
  // 1, 7, 8 or 9.
  if (MovePiece(move) == PIECE_KING && (from - to == 2 || to - from == 2)) {
    std::snprintf(text, sizeof(text), "%s", to == (wtm ? C1 : C8) ? "O-O-O" : "O-O");
  } else {
    text[0] = 0;
    if (MovePiece(move) != PIECE_PAWN) {
      const char letter[2] = {piece_letters[MovePiece(move)], 0};
      Append(text, sizeof(text), letter);
    }
    AppendSquare(text, sizeof(text), from);
    AppendTargetPart(text, sizeof(text), move);
    if (!long_notation) ShortenMoveText(block, ply, wtm, move, text, sizeof(text));
  }
  Append(text, sizeof(text), CheckMark(block, ply, wtm, move));
  return text;
}

MoveWord ParseMoveText(SmpBlock* block, int ply, const char* text, int wtm, MoveTextReport silent,
                       MoveCandidates use_list) {
  char cut[MOVE_TEXT_SIZE];
  if (!CopyWithoutAnnotation(text, cut, sizeof(cut))) {
    // Far too long for any move.
    if (!silent)
      EmitMessage(SHOW_ALWAYS, "Illegal move: %s\n",
                  FormatTypedText(std::string_view(text, std::strcspn(text, "!?"))));
    return 0;
  }
  // Empty text, or one that is only an annotation such as "!?", gives 0 without a message even
  // when reporting is on.
  if (cut[0] == 0) return 0;
  // "g1f3" goes by coordinates, while "g1-f3" has a dash in third place and is read as SAN.
  if (StartsWithCoordinates(cut))
    return ParseCoordinateMoveText(block, cut, ply, wtm, silent, use_list);
  int count = 0;
  const MoveWord move = FindSanMove(block, ply, cut, wtm, use_list, &count);
  if (move) return move;
  if (!silent) {
    if (count > 1)
      EmitMessage(SHOW_ALWAYS, "Illegal move (ambiguous): %s\n", FormatTypedText(cut));
    else
      EmitMessage(SHOW_ALWAYS, "Illegal move: %s\n", FormatTypedText(cut));
  }
  return 0;
}

MoveWord ParseCoordinateMoveText(SmpBlock* block, const char* text, int ply, int wtm, MoveTextReport silent,
                                 MoveCandidates use_list) {
  if (text[0] == 0) return 0;
  block->ply_status[TEXT_PLY] = block->ply_status[ply];
  int from = -1, to = -1, promote = 0;
  if (StartsWithCoordinates(text)) {
    // Squares count from a1 = 0 along the ranks: "e2e4" gives 4 + 8 * 1 = 12 and 4 + 8 * 3 = 28.
    // Castling is written as the king's move, "e1g1".
    from = (text[0] - 'a') + 8 * (text[1] - '1');
    to = (text[2] - 'a') + 8 * (text[3] - '1');
    if (text[4] != 0 && text[4] != ' ') {
      // Both "e7e8q" and "e7e8=q" are understood; a "=" at the end reads the terminator and yields
      // -1, which is refused below.
      const char letter = text[4] == '=' ? text[5] : text[4];
      promote = CodeOfLetter(coordinate_promotion_codes, letter);
    }
  }
  MoveWord list[MAX_MOVES_PER_POSITION];
  int count = 0;
  if (from >= 0 && promote >= 0) {
    const int generated = CollectCandidates(block, wtm, use_list, list);
    for (int i = 0; i < generated; ++i)
      if (MoveFrom(list[i]) == from && MoveTo(list[i]) == to && MovePromote(list[i]) == promote)
        list[count++] = list[i];
    if (!use_list) count = KeepLegalMoves(block, wtm, false, list, count);
  }
  if (count == 1) return list[0];
  if (!silent) EmitMessage(SHOW_ALWAYS, "Illegal move: %s\n", FormatTypedText(text));
  return 0;
}

int ResolveTextMovePiece(SmpBlock* block, int wtm, const char* text, int ply) {
  return MovePiece(ParseMoveText(block, ply, text, wtm, SILENT_ILLEGAL, GENERATED_MOVES));
}

int DecodeGameMoveToken(SmpBlock* block, const char* text, int ply, int wtm) {
  // Castling with zeros must not lose its digits to the move-number skip, whether or not a
  // move number, a check or mate mark or an annotation goes with it.
  static constexpr const char* zero_castles[] = {"0-0", "0-0+", "0-0#", "0-0-0", "0-0-0+",
                                                 "0-0-0#", nullptr};
  const char* token = text;
  const std::size_t number = std::strspn(token, "0123456789");
  // Digits are skipped as a move number only when a dot follows, so "12...Nf6" loses "12..." while
  // "0-0" stays whole.
  if (number > 0 && token[number] == '.') token += number + std::strspn(token + number, ".");
  char bare[MOVE_TEXT_SIZE];
  const bool zero_castle =
      CopyWithoutAnnotation(token, bare, sizeof(bare)) && IsCastlingText(bare, zero_castles);
  // Strips what is left of numbers and separators. Results such as "1-0" and "1/2-1/2" vanish
  // entirely here and return 0 below.
  if (!zero_castle) token += std::strspn(token, "0123456789./-");
  const bool letter = (*token >= 'a' && *token <= 'z') || (*token >= 'A' && *token <= 'Z');
  if (!letter && !zero_castle) return 0;
  // Tested before parsing, since the parser would return 0 for it like for any other text that is
  // no move.
  if (std::strcmp(token, "exit") == 0) return -1;
  return static_cast<int>(ParseMoveText(block, ply, token, wtm, SILENT_ILLEGAL, GENERATED_MOVES));
}

}  // namespace tolvex
