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
#include "tests/control/fuzz_lines.h"
#include "tests/control/test_directory.h"
#include "tools/perft.h"

namespace tolvex::command_tests {
namespace {

std::string KeywordOf(const std::string& line, std::string* argument) {
  WordBuffers words;
  const char* delimiters = TallySlashCharacters(line.c_str()) >= 7 ? " \t;=" : " \t;=/";
  BreakLineIntoWords(line.c_str(), delimiters, words.words);
  const char* keyword = MatchCommandKeyword(words.words[0], words.words[1]);
  *argument = words.words[1];
  return keyword ? keyword : "";
}

// Lines the test must not run: those that end the process, deep perft counts, the
// benchmark and table resizing, which only take long, "tt", which reads lines of its own,
// and positions saved outside the test's directory.
bool Skipped(const std::string& line) {
  std::string argument;
  const std::string keyword = KeywordOf(line, &argument);
  if (keyword == "end" || keyword == "quit") return true;
  for (const char* slow : {"bench", "hash", "hashp", "adaptive", "tt"})
    if (keyword == slow) return true;
  // Analysis runs until input stops it, and a console on a pipe is never polled.
  if (keyword == "analyze") return true;
  if (keyword == "perft") return std::atoi(argument.c_str()) > 3;
  // Files these write must stay in the run's directory.
  return (keyword == "savepos" || keyword == "personality") &&
         (line.find('/') != std::string::npos || line.find("..") != std::string::npos);
}

// The game loop's reading of a line that is no command: true when it was a legal move.
bool PlayAsMove(SmpBlock* root) {
  WordBuffers words;
  BreakLineIntoWords(command_line, " \t;", words.words);
  const MoveWord move = ParseMoveText(root, 0, words.words[0], game_wtm, REPORT_ILLEGAL, GENERATED_MOVES);
  if (move == 0) return false;
  WriteGameRecord(GameRecordIndex(control_block->game_move_number, game_wtm),
                  RenderMoveText(root, move, 0, game_wtm));
  CommitGameMove(root, game_wtm, move);
  game_has_moves = 1;
  game_wtm = 1 - game_wtm;
  if (game_wtm) ++control_block->game_move_number;
  AuditBoardState(root, move, "fuzz");
  return true;
}

// The game as the failure message shows it: its start, side, move number and records.
std::string GameSummary() {
  std::string text = "\n  start_fen \"" + std::string(start_fen) + "\" wtm " + std::to_string(game_wtm) +
                     " move " + std::to_string(control_block->game_move_number) + "\n  records:";
  char record[16];
  for (long index = 0; index < 24 && ReadGameRecord(index, record, sizeof(record)); ++index) {
    text += ' ';
    text += record;
  }
  return text;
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
  ASSERT_TRUE(same) << "derived fields disagree with the squares after: " << line << GameSummary();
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
  const bool white_rights_backed =
      status.white_castling == 0 ||
      (position.board[E1] == PIECE_KING &&
       ((status.white_castling & CASTLE_KING_SIDE) == 0 || position.board[H1] == PIECE_ROOK) &&
       ((status.white_castling & CASTLE_QUEEN_SIDE) == 0 || position.board[A1] == PIECE_ROOK));
  const bool black_rights_backed =
      status.black_castling == 0 ||
      (position.board[E8] == -PIECE_KING &&
       ((status.black_castling & CASTLE_KING_SIDE) == 0 || position.board[H8] == -PIECE_ROOK) &&
       ((status.black_castling & CASTLE_QUEEN_SIDE) == 0 || position.board[A8] == -PIECE_ROOK));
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
