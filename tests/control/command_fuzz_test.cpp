// Tens of thousands of random and mutated lines through the interpreter and the move
// reader, the way the game loop hands them over; after every line the game must still be
// a sound position, and at the end the engine must still answer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/move_generation.h"
#include "board/move_text.h"
#include "board/position_audit.h"
#include "board/position_setup.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "common/input.h"
#include "common/words.h"
#include "control/game_files.h"
#include "control/game_loop.h"
#include "control/interpreter.h"
#include "tests/control/engine_fixture.h"
#include "tests/control/test_directory.h"
#include "tools/perft.h"

namespace tolvex::command_tests {
namespace {

const char* const kKeywords[] = {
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
const char* const kBuiltKeywords[] = {
    "new", "white", "black", "go", "move", "playother", "force", "reset", "undo", "remove", "setboard",
    "edit", "flip", "flop", "wild", "savepos", "search", "history", "mn", "exit", "perft", "res",
    "f", "h", "fo", "whit", "wild 7", "savepos *", "reset 1", "reset 2", "undo", "remove",
};

const char* const kMoves[] = {
    "e4", "e5", "d4", "d5", "Nf3", "Nc6", "Bb5", "a6", "Ba4", "Nf6", "O-O", "Be7", "Re1", "b5", "Bb3",
    "d6", "c3", "O-O", "h3", "Nb8", "exd5", "Qxd5", "Kxe8", "e8=Q", "bxc3", "0-0-0", "o-o+", "Ng1-f3",
    "e2e4", "e7e5", "g1f3", "b8c6", "e1g1", "a7a8q", "Qh5", "Qxf7#", "Bc4", "Ke2", "Kd7", "Rh8+",
    "c5", "cxd4", "Nxd4", "g6", "Bg7", "Be3", "Qd2", "f3", "Kf1", "Ke7", "Rg1", "Rg8", "Rh1", "Rh8",
};

const char* const kFens[] = {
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

class LineMaker {
 public:
  LineMaker(unsigned seed, SmpBlock* root) : random_(seed), root_(root) {}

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
    previous_ = line;
    return line;
  }

  // Editor input: squares, pieces, colours, and sometimes the end of editing.
  std::string EditorLines() {
    static const char* const kEditor[] = {"white", "black", "#", "c", "d", "Ke1", "ke8", "Ra1", "Rh8",
                                          "Qd1", "e4", "xe2", "Qz9", "Queen", "Pe8", "Ke1", "Kd8"};
    std::string text;
    const int count = Pick(12);
    for (int i = 0; i < count; ++i) text += std::string(kEditor[Pick(std::size(kEditor))]) + "\n";
    if (Pick(3) != 0) text += Pick(2) ? "end\n" : ".\n";
    return text;
  }

 private:
  int Pick(std::size_t bound) { return static_cast<int>(random_() % bound); }

  std::string Argument() {
    switch (Pick(9)) {
      case 0: return std::to_string(static_cast<int>(random_() % 21) - 5);
      case 1: return std::to_string(random_());
      case 2: return kMoves[Pick(std::size(kMoves))];
      case 3: return "*";
      case 4: return "-99999999999999999999";
      case 5: return Bytes(1 + Pick(6));
      case 6: return "1/2-1/2";
      case 7: return "fuzz-" + std::to_string(Pick(4)) + ".pos";
      default: return std::string(1 + Pick(200), 'a' + static_cast<char>(Pick(26)));
    }
  }

  // A legal move of the game position as the engine writes it, so that games grow long.
  std::string LegalMove() {
    MoveWord* const first = root_->move_store;
    MoveWord* end = ListCaptureMoves(root_, 0, game_wtm, first);
    end = ListQuietMoves(0, root_, game_wtm, end);
    const int count = static_cast<int>(end - first);
    for (int attempt = 0; attempt < 8 && count > 0; ++attempt) {
      const MoveWord move = first[Pick(static_cast<std::size_t>(count))];
      if (ConfirmMoveLegal(root_, game_wtm, 0, move)) return RenderMoveText(root_, move, 0, game_wtm);
    }
    return kMoves[Pick(std::size(kMoves))];
  }

  std::string KeywordLine() {
    std::string line = Pick(2) ? kBuiltKeywords[Pick(std::size(kBuiltKeywords))] : kKeywords[Pick(std::size(kKeywords))];
    const char* separators[] = {" ", "\t", ";", "=", "/", "  "};
    const int count = Pick(5);
    for (int i = 0; i < count; ++i) line += separators[Pick(std::size(separators))] + Argument();
    return line;
  }

  std::string FenLine() {
    std::string fen = kFens[Pick(std::size(kFens))];
    if (Pick(3) == 0) fen = RandomPlacement() + (Pick(2) ? " w" : " b") + (Pick(2) ? " KQkq" : " -");
    return Pick(2) ? "setboard " + fen : fen;
  }

  std::string RandomPlacement() {
    static const char kLetters[] = "pnbrqkPNBRQK12345678/*x";
    std::string placement;
    const int length = 8 + Pick(70);
    for (int i = 0; i < length; ++i) placement += kLetters[Pick(sizeof(kLetters) - 1)];
    return placement;
  }

  std::string Bytes(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
      char byte = static_cast<char>(1 + Pick(255));
      if (byte == '\n') byte = '\r';
      bytes += byte;
    }
    return bytes;
  }

  std::string LongLine() {
    const std::size_t length = 1000 + static_cast<std::size_t>(Pick(20000));
    std::string line = Pick(2) ? kKeywords[Pick(std::size(kKeywords))] : "";
    while (line.size() < length) line += Pick(3) ? Argument() + " " : "/";
    return line;
  }

  std::string Mutate(std::string line) {
    const int edits = 1 + Pick(4);
    for (int i = 0; i < edits && !line.empty(); ++i) {
      const std::size_t at = static_cast<std::size_t>(Pick(line.size()));
      switch (Pick(4)) {
        case 0: line[at] = static_cast<char>(1 + Pick(255)); break;
        case 1: line.erase(at, 1 + Pick(5)); break;
        case 2: line.insert(at, Pick(2) ? "/" : " "); break;
        default: line.insert(at, Argument()); break;
      }
    }
    for (char& c : line)
      if (c == '\n') c = ' ';
    return line;
  }

  std::mt19937 random_;
  SmpBlock* root_;
  std::string previous_;
};

std::string KeywordOf(const std::string& line, std::string* argument) {
  WordBuffers words;
  const char* delimiters = TallySlashCharacters(line.c_str()) >= 7 ? " \t;=" : " \t;=/";
  BreakLineIntoWords(line.c_str(), delimiters, words.words);
  const char* keyword = MatchCommandKeyword(words.words[0], words.words[1]);
  *argument = words.words[1];
  return keyword ? keyword : "";
}

// Lines the test must not run: those that end the process, deep perft counts, which only
// take long, and positions saved outside the test's directory.
bool Skipped(const std::string& line) {
  std::string argument;
  const std::string keyword = KeywordOf(line, &argument);
  if (keyword == "end" || keyword == "quit") return true;
  if (keyword == "perft") return std::atoi(argument.c_str()) > 3;
  return keyword == "savepos" && (line.find('/') != std::string::npos || line.find("..") != std::string::npos);
}

// The game loop's reading of a line that is no command: true when it was a legal move.
bool PlayAsMove(SmpBlock* root) {
  WordBuffers words;
  BreakLineIntoWords(command_line, " \t;", words.words);
  const MoveWord move = ParseMoveText(0, root, words.words[0], game_wtm, 0, 0);
  if (move == 0) return false;
  WriteGameRecord(GameRecordIndex(control_block->game_move_number, game_wtm), RenderMoveText(root, move, 0, game_wtm));
  CommitGameMove(game_wtm, root, move);
  game_has_moves = 1;
  game_wtm = 1 - game_wtm;
  if (game_wtm) ++control_block->game_move_number;
  AuditBoardState(root, move, "fuzz");
  return true;
}

// Every derived field agrees with the square array: the position rebuilt from its squares
// is the same record (the rebuild also restarts the repetition list, which is put back).
void ExpectDerivedFieldsAgree(SmpBlock* root, const std::string& line) {
  const BoardState before = root->board_state;
  const int repetition_count = root->repetition_count;
  std::uint64_t repetition_keys[256];
  std::memcpy(repetition_keys, root->repetition_keys, sizeof(repetition_keys));
  RederiveBoardState(&root->ply_status[0]);
  const bool same = before == root->board_state;
  root->board_state = before;
  root->repetition_count = repetition_count;
  std::memcpy(root->repetition_keys, repetition_keys, sizeof(repetition_keys));
  ASSERT_TRUE(same) << "derived fields disagree with the squares after: " << line;
}

void ExpectSoundGame(SmpBlock* root, const std::string& line) {
  ExpectDerivedFieldsAgree(root, line);
  if (testing::Test::HasFatalFailure()) return;
  const BoardState& position = root->board_state;
  const PlyStatus& status = root->ply_status[0];
  ASSERT_TRUE(game_wtm == 0 || game_wtm == 1) << line;
  ASSERT_GE(control_block->game_move_number, 1) << line;
  ASSERT_TRUE(position.white_king >= 0 && position.white_king < 64) << line;
  ASSERT_TRUE(position.black_king >= 0 && position.black_king < 64) << line;
  ASSERT_EQ(position.board[position.white_king], PIECE_KING) << line;
  ASSERT_EQ(position.board[position.black_king], -PIECE_KING) << line;
  ASSERT_FALSE(SideInCheck(root, 1 - game_wtm)) << "the side to move can take the king after: " << line;
  ASSERT_TRUE(status.white_castling >= 0 && status.white_castling <= 3) << line;
  ASSERT_TRUE(status.black_castling >= 0 && status.black_castling <= 3) << line;
  const bool white_rights_backed = status.white_castling == 0 ||
                                   (position.board[E1] == PIECE_KING &&
                                    ((status.white_castling & 1) == 0 || position.board[H1] == PIECE_ROOK) &&
                                    ((status.white_castling & 2) == 0 || position.board[A1] == PIECE_ROOK));
  const bool black_rights_backed = status.black_castling == 0 ||
                                   (position.board[E8] == -PIECE_KING &&
                                    ((status.black_castling & 1) == 0 || position.board[H8] == -PIECE_ROOK) &&
                                    ((status.black_castling & 2) == 0 || position.board[A8] == -PIECE_ROOK));
  ASSERT_TRUE(white_rights_backed && black_rights_backed) << line;
  if (status.enpassant_square != 0) {
    const int rank = RankOf(status.enpassant_square);
    ASSERT_EQ(rank, game_wtm ? 5 : 2) << "an en passant square the side to move cannot use after: " << line;
  }
  ASSERT_TRUE(root->repetition_count >= 0 && root->repetition_count < 256) << line;
  ASSERT_LT(std::strlen(start_fen), sizeof(start_fen));
}

TEST(CommandFuzz, RandomAndMutatedLinesLeaveASoundGameAndAnAnsweringEngine) {
  TestDirectory directory;
  const auto previous_directory = std::filesystem::current_path();
  std::filesystem::current_path(directory.path());  // files the lines name land here
  SmpBlock* root = StartEngineInProcess(directory.path().string());
  // TOLVEX_FUZZ_SEED explores other sequences; the default keeps runs repeatable.
  const char* seed_text = std::getenv("TOLVEX_FUZZ_SEED");
  LineMaker maker(seed_text ? static_cast<unsigned>(std::strtoul(seed_text, nullptr, 10)) : 20261227u, root);
  int moves_played = 0;
  const std::string shell_marker = directory.File("shell-ran");
  constexpr int kLines = 30000;
  std::vector<std::string> recent;
  for (int i = 0; i < kLines; ++i) {
    std::string line = i % 997 == 0 ? "!touch " + shell_marker : maker.Next();
    if (Skipped(line)) continue;
    std::string argument;
    if (KeywordOf(line, &argument) == "edit") {
      std::FILE* editor_input = std::tmpfile();
      const std::string text = maker.EditorLines();
      std::fwrite(text.data(), 1, text.size(), editor_input);
      std::rewind(editor_input);
      PushCommandStream(editor_input, 0);
    }
    std::snprintf(command_line, COMMAND_LINE_SIZE, "%s", line.c_str());
    const int result = InterpretCommand(root);
    if (result == CMD_NOT_COMMAND && PlayAsMove(root)) ++moves_played;
    while (!ReadingStandardInput()) CloseCommandFile();
    recent.push_back(line.substr(0, 200));
    if (recent.size() > 12) recent.erase(recent.begin());
    std::string context;
    for (const std::string& text : recent) context += "\n  > " + text;
    ExpectSoundGame(root, context);
    if (testing::Test::HasFatalFailure()) break;
  }
  EXPECT_FALSE(std::filesystem::exists(shell_marker));
  EXPECT_GT(moves_played, kLines / 20);  // the lines did make games, not just noise
  // Still answering: a new game and its counts.
  EXPECT_EQ(RunLine("new"), CMD_STOP_SEARCH);
  EXPECT_EQ(RunLine("perft 3"), CMD_DONE);
  EXPECT_EQ(perft_total, 8902u);
  RunLine("savepos *");
  EXPECT_STREQ(start_fen, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
  std::filesystem::current_path(previous_directory);
}

}  // namespace
}  // namespace tolvex::command_tests
