// Random and mutated command lines for the fuzz tests: keywords with random arguments,
// FENs, moves, binary bytes, very long lines, and mutations of the line before.
#pragma once

#include <cstdint>
#include <iterator>
#include <random>
#include <string>

#include "board/attacks.h"
#include "board/move_generation.h"
#include "board/move_text.h"
#include "common/game_state.h"
#include "common/smp_block.h"

namespace tolvex::command_tests {

// The last entries, such as "whit", "edi" and "und", are cut-off forms of longer keywords, so that
// abbreviations are tried too.
inline const char* const kKeywords[] = {
    ".", "accepted", "adaptive", "alarm", "analyze", "annotate", "annotateh", "annotatet", "ansi", "batch",
    "beep", "bench", "bk", "white", "black", "bogus", "bookw", "book", "channel", "cache", "clock",
    "computer", "display", "depth", "draw", "drawscore", "easy", "echo", "title", "edit", "egtb", "eot",
    "evaluation", "evtest", "exit", "extensions", "flag", "flip", "flop", "force", "go", "move",
    "history", "hard", "hash", "hashp", "help", "hint", "ics", "input", "info", "kibitz", "learn",
    "level", "list", "load", "log", "smpgroup", "smpmin", "smpmt", "mt", "smproot", "mn", "mode",
    "name", "new", "noise", "operator", "otime", "output", "logpath", "perspath", "bookpath", "tbpath",
    "perf", "perft", "personality", "pgn", "ping", "playother", "ponder", "post", "nopost", "protover",
    "random", "rating", "reduce", "remove", "reset", "read", "reada", "rejected", "resign", "result",
    "savegame", "savepos", "search", "selective", "settc", "setboard", "score", "sd", "show", "sn",
    "speech", "st", "surplus", "swindle", "tags", "test", "time", "timebook", "timeleft", "trace", "tt",
    "undo", "usage", "variant", "whisper", "wild", "xboard", "winboard", "?", "f", "h", "res", "u", "m",
    "whit", "edi", "sa", "savep", "und", "fla",
};

// The commands built so far, drawn more often than the rest.
inline const char* const kBuiltKeywords[] = {
    "new", "white", "black", "go", "move", "playother", "force", "reset", "undo", "remove", "setboard",
    "edit", "flip", "flop", "wild", "savepos", "search", "history", "mn", "exit", "perft", "res",
    "f", "h", "fo", "whit", "wild 7", "savepos *", "reset 1", "reset 2", "undo", "remove",
    "display", "display *", "score", "info", "show book", "output long", "output short",
    "evaluation 7 10", "evaluation 26 1 2 3 4 5", "evaluation save fuzz-terms", "input fuzz-terms.prs",
    "personality save fuzz-p", "personality load fuzz-p.prs", "test fuzz-terms.prs", "evtest fuzz-terms.prs",
};

// The spellings are mixed on purpose: short and coordinate forms, castling with letters, zeros and
// small letters, promotions, and check or mate signs. Nothing ties a move to the current position,
// so many will be refused.
inline const char* const kMoves[] = {
    "e4", "e5", "d4", "d5", "Nf3", "Nc6", "Bb5", "a6", "Ba4", "Nf6", "O-O", "Be7", "Re1", "b5", "Bb3",
    "d6", "c3", "O-O", "h3", "Nb8", "exd5", "Qxd5", "Kxe8", "e8=Q", "bxc3", "0-0-0", "o-o+", "Ng1-f3",
    "e2e4", "e7e5", "g1f3", "b8c6", "e1g1", "a7a8q", "Qh5", "Qxf7#", "Bc4", "Ke2", "Kd7", "Rh8+",
    "c5", "cxd4", "Nxd4", "g6", "Bg7", "Be3", "Qd2", "f3", "Kf1", "Ke7", "Rg1", "Rg8", "Rh1", "Rh8",
};

// Sound positions stand beside broken ones: no kings, sixteen kings, nine pawns in a rank, ranks
// left short, a stray "*", a wrong side to move, extra castling letters and the square "z9".
inline const char* const kFens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -",
    "rnbqkbnr/pppp1ppp/8/3Pp3/8/8/PPP1PPPP/RNBQKBNR w KQkq e6 0 3",
    "8/8/8/8/8/8/8/K6k b - -",
    "4k3/8/8/8/8/8/8/4R1K1 b - -",
    "8/P7/8/8/8/8/7p/K6k w - -",
    "4k/5ppp/////PPP/3K/ w",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq e3",
    "8/8/8/8/8/8/8/8 w - -",
    "kkkkkkkk/8/8/8/8/8/8/KKKKKKKK w",
    "ppppppppp/8/8/8/8/8/8/K6k w",
    "*/8/8/8/8/8/8/K6k w",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x",
    "r3k2r/8/8/8/8/8/8/R3K2R w KQkqabc -",
    "7k/8/8/8/8/8/8/K7 w - z9",
};

// Makes one input line at a time from a seeded generator. In one build, the same seed with the
// same game positions and the same order of calls gives the same lines, so a failing run can be
// repeated. Each line is remembered as raw material for a later mutation.
class LineMaker {
 public:
  // The root block is borrowed and must outlive this object; null is allowed and only turns legal
  // moves into moves from the fixed list.
  LineMaker(unsigned seed, SmpBlock* root) : random_(seed), root_(root) {}

  // Of the twelve draws, 2, 8 and 9 have no case of their own and fall to the default, so a
  // quarter of the lines are mutations. Before there is a previous line, or after an empty one, a
  // new keyword line is mutated instead.
  std::string Next() {
    std::string line;
    switch (Pick(12)) {
      case 0: case 1: line = KeywordLine(); break;
      case 10: case 11: line = LegalMove(); break;
      case 3: line = FenLine(); break;
      case 4: case 5: line = kMoves[Pick(std::size(kMoves))]; break;
      case 6: line = Bytes(Pick(40)); break;
      case 7: line = LongLine(); break;
      default: line = Mutate(previous_.empty() ? KeywordLine() : previous_); break;
    }
    // The mutated line itself is kept, so changes pile up when mutations follow one another.
    previous_ = line;
    return line;
  }

  // Editor input: squares, pieces, colours, and sometimes the end of editing.
  std::string EditorLines() {
    static const char* const kEditor[] = {"white", "black", "#", "c", "d", "Ke1", "ke8", "Ra1", "Rh8",
                                          "Qd1", "e4", "xe2", "Qz9", "Queen", "Pe8", "Ke1", "Kd8"};
    std::string text;
    // Between 0 and 11 entries, so an edit may also be ended without any change.
    const int count = Pick(12);
    for (int i = 0; i < count; ++i) text += std::string(kEditor[Pick(std::size(kEditor))]) + "\n";
    // One time in three no ending is added, and the text simply stops after its last entry.
    if (Pick(3) != 0) text += Pick(2) ? "end\n" : ".\n";
    return text;
  }

 private:
  // Gives 0 to bound - 1. The bound must not be zero, since the remainder would be undefined;
  // callers with a variable size check that first.
  int Pick(std::size_t bound) { return static_cast<int>(random_() % bound); }

  std::string Argument() {
    switch (Pick(9)) {
      // The remainder 0 to 20 less 5 gives -5 to 15, small numbers around zero.
      case 0: return std::to_string(static_cast<int>(random_() % 21) - 5);
      // The full 32-bit range, so about half of these do not fit a signed 32-bit integer.
      case 1: return std::to_string(random_());
      case 2: return kMoves[Pick(std::size(kMoves))];
      case 3: return "*";
      // Too low even for a 64-bit integer, to try number parsing beyond its range.
      case 4: return "-99999999999999999999";
      case 5: return Bytes(1 + Pick(6));
      case 6: return "1/2-1/2";
      // Only four names, fuzz-0.pos to fuzz-3.pos, so that later lines often name the same file
      // again.
      case 7: return "fuzz-" + std::to_string(Pick(4)) + ".pos";
      default: return std::string(1 + Pick(200), 'a' + static_cast<char>(Pick(26)));
    }
  }

  // A legal move of the game position as the engine writes it, so that games grow long
  // (without a root block to look at, a move from the list).
  std::string LegalMove() {
    if (root_ == nullptr) return kMoves[Pick(std::size(kMoves))];
    // The list is written at the start of the root block's own move store and overwrites what was
    // there.
    MoveWord* const first = root_->move_store;
    MoveWord* end = ListAllMoves(root_, 0, game_wtm, first);
    const int count = static_cast<int>(end - first);
    // The list may hold moves that leave the king in check, so each pick is confirmed first. After
    // eight failed picks, or with no moves at all, a fixed move is used, which keeps the loop
    // bounded.
    for (int attempt = 0; attempt < 8 && count > 0; ++attempt) {
      const MoveWord move = first[Pick(static_cast<std::size_t>(count))];
      if (ConfirmMoveLegal(root_, game_wtm, 0, move)) return RenderMoveText(root_, move, 0, game_wtm);
    }
    return kMoves[Pick(std::size(kMoves))];
  }

  std::string KeywordLine() {
    std::string line = Pick(2) ? kBuiltKeywords[Pick(std::size(kBuiltKeywords))]
                               : kKeywords[Pick(std::size(kKeywords))];
    const char* separators[] = {" ", "\t", ";", "=", "/", "  "};
    // Zero to four arguments, each with its own separator, so one line can mix tabs, slashes and
    // equals signs.
    const int count = Pick(5);
    for (int i = 0; i < count; ++i) line += separators[Pick(std::size(separators))] + Argument();
    return line;
  }

  std::string FenLine() {
    std::string fen = kFens[Pick(std::size(kFens))];
    // One time in three the listed position is replaced by a random placement with a side and
    // castling field but nothing after them.
    if (Pick(3) == 0) fen = RandomPlacement() + (Pick(2) ? " w" : " b") + (Pick(2) ? " KQkq" : " -");
    // Half of the positions go out without the keyword, as a bare line.
    return Pick(2) ? "setboard " + fen : fen;
  }

  std::string RandomPlacement() {
    static const char kLetters[] = "pnbrqkPNBRQK12345678/*x";
    std::string placement;
    // 8 to 77 characters; nothing makes the ranks add up to eight squares or their number to
    // eight.
    const int length = 8 + Pick(70);
    // The - 1 keeps the closing NUL of the array out of the draw.
    for (int i = 0; i < length; ++i) placement += kLetters[Pick(sizeof(kLetters) - 1)];
    return placement;
  }

  std::string Bytes(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
      // Bytes run from 1 to 255. Zero is left out, and a newline becomes a carriage return,
      // because it would split the text into two lines.
      char byte = static_cast<char>(1 + Pick(255));
      if (byte == '\n') byte = '\r';
      bytes += byte;
    }
    return bytes;
  }

  std::string LongLine() {
    // The target is 1000 to 20999 characters. Whole pieces are added until it is reached, so the
    // line can run past it by up to 200.
    const std::size_t length = 1000 + static_cast<std::size_t>(Pick(20000));
    std::string line = Pick(2) ? kKeywords[Pick(std::size(kKeywords))] : "";
    while (line.size() < length) line += Pick(3) ? Argument() + " " : "/";
    return line;
  }

  std::string Mutate(std::string line) {
    const int edits = 1 + Pick(4);
    // An erase can empty the line; the loop must stop then, because Pick would be called with a
    // bound of zero.
    for (int i = 0; i < edits && !line.empty(); ++i) {
      const std::size_t at = static_cast<std::size_t>(Pick(line.size()));
      switch (Pick(4)) {
        case 0: line[at] = static_cast<char>(1 + Pick(255)); break;
        // erase stops at the end of the line, so a count that reaches past it is harmless.
        case 1: line.erase(at, 1 + Pick(5)); break;
        case 2: line.insert(at, Pick(2) ? "/" : " "); break;
        default: line.insert(at, Argument()); break;
      }
    }
    // A replaced byte may have become a newline, which would turn one line into two.
    for (char& c : line)
      if (c == '\n') c = ' ';
    return line;
  }

  std::mt19937 random_;
  SmpBlock* root_;
  std::string previous_;
};

}  // namespace tolvex::command_tests
