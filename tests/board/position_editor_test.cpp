// The position editor: placing men, castling rights from the back ranks, illegal results.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "board/position_audit.h"
#include "common/display.h"
#include "common/input.h"
#include "tests/board/text_test_support.h"

namespace tolvex {

// Test stand-in for the frame's line input: whole lines from command_source (standard input
// unless a file is being read). It is weak so that the frame's own routine takes its place
// once that is linked in; the tests feed standard input, which both read alike.
__attribute__((weak)) int TakeInputLine(char* destination, int) {
  destination[0] = 0;
  std::FILE* source = command_source ? command_source : stdin;
  if (std::fgets(destination, COMMAND_LINE_SIZE, source) == nullptr) return -1;
  destination[std::strcspn(destination, "\n")] = 0;
  return 1;
}

namespace {

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

class PositionEditorTest : public ::testing::Test {
 protected:
  void SetUp() override { text_test::ResetGame(); }

  void TearDown() override { std::remove(input_path_.c_str()); }

  // Feeds the lines to the editor on standard input, as typed at the console, and returns
  // what it printed.
  std::string EditWithPrompts(const std::string& lines) {
    input_path_ = text_test::UniqueTempPath("input");
    std::FILE* file = std::fopen(input_path_.c_str(), "wb");
    std::fputs(lines.c_str(), file);
    std::fclose(file);
    EXPECT_NE(std::freopen(input_path_.c_str(), "rb", stdin), nullptr);
    command_source = stdin;
    ::testing::internal::CaptureStdout();
    RunPositionEditor();
    return ::testing::internal::GetCapturedStdout();
  }

  // The same without the prompts, where only the editing counts.
  std::string Edit(const std::string& lines) {
    std::string output = EditWithPrompts(lines);
    for (const char* prompt : {"edit(white): ", "edit(black): "})
      for (std::size_t at; (at = output.find(prompt)) != std::string::npos;)
        output.erase(at, std::strlen(prompt));
    return output;
  }

  std::string input_path_;

  static int Code(int square) { return RootBlock()->board_state.board[square]; }
  static const PlyStatus& Status() { return RootBlock()->ply_status[0]; }

  // The rebuilt position passes the validator (which would end the process otherwise).
  static void ExpectSound() {
    ::testing::internal::CaptureStdout();
    AuditBoardState(RootBlock(), 0, "edit");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  }

  static std::string Diagram() {
    std::FILE* const kept_log = log_stream;
    log_stream = std::tmpfile();
    RenderBoardDiagram(DiagramTarget::kLog, RootBlock()->board_state);
    const std::string text = text_test::ReadWholeStream(log_stream);
    std::fclose(log_stream);
    log_stream = kept_log;
    return text;
  }
};

TEST_F(PositionEditorTest, BuildsAPositionAndInfersOnlyTheRightsItsMenAllow) {
  text_test::LoadFen(START);
  game_wtm = 0;
  RootBlock()->ply_status[0].fifty_move_count = 17;
  control_block->game_move_number = 23;
  control_block->moves_since_book = 4;
  RootBlock()->repetition_count = 9;
  log_stream = std::tmpfile();
  EXPECT_EQ(Edit("#\nKe1\nRa1\nc\nKe8\nend\n"), "");
  EXPECT_EQ(text_test::ReadWholeStream(log_stream), Diagram());
  std::fclose(log_stream);
  log_stream = nullptr;
  for (int square = 0; square < 64; ++square) {
    const int expected = square == E1 ? 3 : square == A1 ? 6 : square == E8 ? -3 : 0;
    EXPECT_EQ(Code(square), expected) << square;
  }
  EXPECT_EQ(Status().white_castling, 2);
  EXPECT_EQ(Status().black_castling, 0);
  EXPECT_EQ(Status().enpassant_square, 0);
  EXPECT_EQ(Status().fifty_move_count, 0);
  EXPECT_EQ(game_wtm, 0);
  EXPECT_EQ(control_block->game_move_number, 1);
  EXPECT_EQ(control_block->moves_since_book, 0);
  EXPECT_EQ(RootBlock()->repetition_count, 0);
  EXPECT_EQ(RootBlock()->repetition_keys[0], RootBlock()->board_state.hash_key);
  ExpectSound();
}

TEST_F(PositionEditorTest, PlacesMenOfTheEditColourWhateverTheLetterCase) {
  EXPECT_EQ(Edit("#\nKe1\nPe2\nc\nKe8\ne4\nqd5\nblack\nNc4\nwhite\nnh3\nPd2\nPa2\nxd2\n"
                 "Xa2\n.\n"),
            "");
  for (int square = 0; square < 64; ++square) {
    int expected = 0;
    switch (square) {
      case E1: expected = PIECE_KING; break;
      case E2: expected = PIECE_PAWN; break;
      case H3: expected = PIECE_KNIGHT; break;
      case E8: expected = -PIECE_KING; break;
      case E4: expected = -PIECE_PAWN; break;
      case D5: expected = -PIECE_QUEEN; break;
      case C4: expected = -PIECE_KNIGHT; break;
    }
    EXPECT_EQ(Code(square), expected) << square;
  }
  EXPECT_EQ(Status().white_castling, 0);
  EXPECT_EQ(Status().black_castling, 0);
  ExpectSound();
}

TEST_F(PositionEditorTest, UnknownWordsAndSquaresChangeNothing) {
  const BoardState before = RootBlock()->board_state;
  EXPECT_EQ(Edit("Qz9\nQueen\nz9\nzz9\nKe\n*e4\n\nend\n"),
            "unrecognized square Qz9\n"
            "unrecognized piece Queen\n"
            "unrecognized square z9\n"
            "unrecognized square Ke\n"
            "unrecognized piece \n");
  EXPECT_TRUE(RootBlock()->board_state == before);
}

TEST_F(PositionEditorTest, CastlingRightsFollowTheBackRanks) {
  // Full outer ranks in the initial order keep all four rights.
  Edit("Ke1\nc\nKe8\nend\n");
  EXPECT_EQ(Status().white_castling, 3);
  EXPECT_EQ(Status().black_castling, 3);
  // Full outer ranks in another order: no right for either side.
  text_test::ResetGame();
  Edit("Nc1\nBb1\nend\n");
  EXPECT_EQ(Status().white_castling, 0);
  EXPECT_EQ(Status().black_castling, 0);
  // Not full: every king at home with its rooks keeps its rights.
  text_test::ResetGame();
  Edit("Nc1\nBb1\nxa2\nxh1\nend\n");
  EXPECT_EQ(Status().white_castling, 2);
  EXPECT_EQ(Status().black_castling, 3);
  ExpectSound();
}

TEST_F(PositionEditorTest, AnIllegalResultFallsBackToTheStartPosition) {
  EXPECT_EQ(Edit("#\nKe1\nend\n"),
            "illegal position, no black king\n"
            "Illegal position, using normal initial chess position\n");
  EXPECT_EQ(Code(E1), PIECE_KING);
  EXPECT_EQ(Code(E8), -PIECE_KING);
  EXPECT_EQ(Code(D8), -PIECE_QUEEN);
  EXPECT_EQ(Status().white_castling, 3);
  ExpectSound();
}

TEST_F(PositionEditorTest, ShowsTheBoardOnRequest) {
  const std::string output = Edit("#\nKe1\nc\nKe8\nd\nend\n");
  EXPECT_EQ(output, Diagram());
}

TEST_F(PositionEditorTest, EchoesItsWordsInXboardModeWithoutPrompts) {
  xboard_mode = 1;
  EXPECT_EQ(Edit("c\nKe8 ignored words\nend\n"),
            "edit.command:c\nedit.command:Ke8\nedit.command:end\n");
  xboard_mode = 0;
}

TEST_F(PositionEditorTest, TheEndOfInputLeavesTheGamePositionAsItWas) {
  const BoardState before = RootBlock()->board_state;
  EXPECT_EQ(Edit("#\nKe1\n"), "");
  EXPECT_TRUE(RootBlock()->board_state == before);
  ExpectSound();
}

TEST_F(PositionEditorTest, PromptsAtTheConsoleByEditColour) {
  EXPECT_EQ(EditWithPrompts("c\nblack\nwhite\nQueen\nend\n"),
            "edit(white): edit(black): edit(black): edit(white): unrecognized piece Queen\n"
            "edit(white): ");
}

}  // namespace
}  // namespace tolvex
