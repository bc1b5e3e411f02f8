// The position validator: sound positions pass, each corrupted field is named.
#include "board/position_audit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "board/hash_keys.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "common/display.h"
#include "tests/board/text_test_support.h"

namespace tolvex {
namespace {

using text_test::LoadFen;

// Binary mode hands the bytes over unchanged, so the text can be compared exactly. A file that
// cannot be opened gives an empty string, which then shows up as a mismatch in the caller.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A sound board is audited in the test's own process, because the validator then simply returns. A
// fault ends the process, so that audit runs in a child, and the expected text is joined from the
// case's own fault lines and the common Diagnosis.
class PositionAuditTest : public ::testing::Test {
 protected:
  void SetUp() override { text_test::ResetGame(); }

  // Runs the validator in a child process whose standard output goes to a file, and
  // returns what it wrote; the child must end with exit code 1.
  std::string AuditOutputOfFault(MoveWord move, const char* caller) {
    // Chosen before the child starts, since the child writes to this name and the parent reads it
    // afterwards.
    const std::string path = text_test::UniqueTempPath("audit");
    // The child works on a copy of the board the caller has already corrupted. A failed freopen
    // aborts, which is not exit code 1, and a validator that returns also fails the check. The
    // empty pattern accepts whatever is on standard error; the text proper is compared through the
    // file.
    EXPECT_EXIT(
        {
          if (std::freopen(path.c_str(), "w", stdout) == nullptr) std::abort();
          AuditBoardState(RootBlock(), move, caller);
        },
        ::testing::ExitedWithCode(1), "");
    const std::string output = ReadFile(path);
    std::remove(path.c_str());
    return output;
  }

  // What the diagnosis after the fault lines says for the root block.
  static std::string Diagnosis(const char* move_fields, const char* caller) {
    ::testing::internal::CaptureStdout();
    // Drawn from the board as it stands now, so call this after the corruption: the child's
    // diagram shows the damaged squares too.
    RenderBoardDiagram(DiagramTarget::kConsole, RootBlock()->board_state);
    const std::string diagram = ::testing::internal::GetCapturedStdout();
    return std::string("processor id: cpu-0\ncurrent move:\nmove=  ") + move_fields + "\n" +
           diagram + "called from " + caller + ", ply=0\nnode=0\nactive path:\n";
  }
};

TEST_F(PositionAuditTest, SoundPositionsPassSilently) {
  // Between them the games cover captures, castling by both sides and on both wings, an en passant
  // capture (exd6 after d5) and a capturing promotion to a knight (bxa8=N).
  const std::vector<std::vector<const char*>> games = {
      {"e4", "d5", "exd5", "Qxd5", "Nc3", "Qa5"},
      {"e4", "e5", "Nf3", "Nc6", "Bc4", "Nf6", "O-O", "Bc5", "Re1", "O-O"},
      {"d4", "Nf6", "c4", "e6", "Nc3", "Bb4", "Qc2", "O-O", "a3", "Bxc3+", "Qxc3", "b6"},
      {"e4", "Nf6", "e5", "d5", "exd6", "Qxd6", "d4", "Bf5", "Nc3", "Nc6", "Be3", "O-O-O",
       "Qd2", "e5"},
      {"e4", "d5", "exd5", "c6", "dxc6", "Nf6", "cxb7", "Bd7", "bxa8=N", "e5", "Nb6", "axb6"},
  };
  for (const auto& game : games) {
    // SetUp runs once for the whole test, so each game needs its own reset to begin from the start
    // position.
    text_test::ResetGame();
    ::testing::internal::CaptureStdout();
    AuditBoardState(RootBlock(), 0, "Main(1)");
    SmpBlock* root = RootBlock();
    int wtm = 1;
    for (const char* text : game) {
      const MoveWord move = ParseMoveText(root, 0, text, wtm, REPORT_ILLEGAL, GENERATED_MOVES);
      // ADD_FAILURE with break, not an ASSERT, so that the captured output is still collected
      // below before the next capture begins.
      if (move == 0) {
        ADD_FAILURE() << text;
        break;
      }
      ApplyMove(root, move, 0, wtm);
      // ApplyMove at ply 0 leaves the new status at ply 1. Copying it back makes the result the
      // root again, so the next move can also be played from ply 0.
      root->ply_status[0] = root->ply_status[1];
      wtm = !wtm;
      AuditBoardState(root, move, wtm ? "Main(2)" : "Main(1)");
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  }
  // Only two of the four castling rights are held and d6 can be taken en passant from e5, so the
  // key must include the absent rights as well as the en passant square.
  LoadFen("r3k2r/8/8/3pP3/8/8/8/R3K2R w Qk d6 0 1");
  ::testing::internal::CaptureStdout();
  AuditBoardState(RootBlock(), 0, "Main(1)");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

struct FaultCase {
  const char* name;
  const char* fen;
  std::function<void(SmpBlock*)> corrupt;
  std::string lines;
};

TEST_F(PositionAuditTest, EachCorruptedFieldPrintsItsLinesThenTheDiagnosisAndEnds) {
  constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  // In the bitboard pictures the correct set is on the left and the stored one on the right, with
  // rank 8 on top and the h-file first, so the pawn missing from e2 is the fourth column. "Good"
  // numbers are recounted from the bitboards, even corrupted ones: the extra knight on e2 makes 3
  // knights, 31+3=34 for white_pieces and 325 in material. Changing a bitboard alone leaves
  // hash_key in agreement with board[].
  const FaultCase cases[] = {
      {"bishop square holds a rook code", START,
       [](SmpBlock* b) { b->board_state.board[C1] = 6; },
       "ERROR!  board[2]=6, should be 3\n"
       "ERROR!  w_rook/board[2] don't agree!\n"
       "ERROR!  hash_key is bad.\n"},
      {"missing key of an absent castling right", "r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1",
       [](SmpBlock* b) { b->board_state.hash_key ^= key_white_castle[0]; },
       "ERROR!  hash_key is bad.\n"},
      {"white occupancy lost a pawn", START,
       [](SmpBlock* b) { b->board_state.white_occupied &= ~(Bitboard{1} << E2); },
       "ERROR white occupied squares is bad!\n"
       "- - - - - - - -     - - - - - - - - \n"
       "- - - - - - - -     - - - - - - - - \n"
       "- - - - - - - -     - - - - - - - - \n"
       "- - - - - - - -     - - - - - - - - \n"
       "- - - - - - - -     - - - - - - - - \n"
       "- - - - - - - -     - - - - - - - - \n"
       "X X X X X X X X     X X X - X X X X \n"
       "X X X X X X X X     X X X X X X X X \n"
       "ERROR!  TotalPieces is wrong, correct=31  bad=32\n"},
      {"rooks_queens lost the black queen", START,
       [](SmpBlock* b) { b->board_state.rooks_queens &= ~(Bitboard{1} << D8); },
       "ERROR rooks_queens is bad!\n"
       "X - - - X - - X     X - - - - - - X \n"
       "- - - - - - - -     - - - - - - - - \n"
       "- - - - - - - -     - - - - - - - - \n"
       "- - - - - - - -     - - - - - - - - \n"
       "- - - - - - - -     - - - - - - - - \n"
       "- - - - - - - -     - - - - - - - - \n"
       "- - - - - - - -     - - - - - - - - \n"
       "X - - - X - - X     X - - - X - - X \n"},
      {"a knight on a pawn's square", START,
       [](SmpBlock* b) { b->board_state.w_knight |= Bitboard{1} << E2; },
       "ERROR two pieces on same square\n"
       "ERROR  material_evaluation is wrong, good=325, bad=0\n"
       "ERROR  white_pieces is wrong, good=34, bad=31\n"
       "ERROR  TotalWhiteKnights is wrong, good=3, bad=2\n"
       "ERROR!  board[12]=1, should be 2\n"},
      {"counts drifted", START,
       [](SmpBlock* b) {
         // The expected lines follow the validator's order, not the order of these assignments:
         // white_pawns is reported before black_pieces.
         b->board_state.TotalBlackQueens = 2;
         b->board_state.black_pieces = 40;
         b->board_state.white_pawns = 7;
         b->board_state.black_pawns = 9;
       },
       "ERROR  TotalBlackQueens is wrong, good=1, bad=2\n"
       "ERROR  white_pawns is wrong, good=8, bad=7\n"
       "ERROR  black_pieces is wrong, good=31, bad=40\n"
       "ERROR  black_pawns is wrong, good=8, bad=9\n"},
      {"a stray man on an empty square", START,
       [](SmpBlock* b) { b->board_state.board[E4] = -1; },
       "ERROR!  b_pawn/board[28] don't agree!\n"
       "ERROR!  board[28]=-1, should be 0\n"
       "ERROR!  hash_key is bad.\n"
       "ERROR!  pawn_hash_key is bad.\n"},
      {"a king square that lost its king", START,
       [](SmpBlock* b) { b->board_state.board[E8] = 0; },
       "ERROR!  board[60]=0, should be -6\n"
       "ERROR!  hash_key is bad.\n"},
      {"a code no piece has", START,
       [](SmpBlock* b) { b->board_state.board[H4] = 100; },
       "ERROR!  board[31]=100, should be 0\n"},
      {"pawn key", START, [](SmpBlock* b) { b->board_state.pawn_hash_key ^= 1; },
       "ERROR!  pawn_hash_key is bad.\n"},
  };
  for (const FaultCase& test : cases) {
    SCOPED_TRACE(test.name);
    // Also clears the damage of the previous case, which stays in this process because only the
    // child ends.
    LoadFen(test.fen);
    test.corrupt(RootBlock());
    // The move is only decoded for the diagnosis, never made: the low six bits of 0x1314 are 20,
    // the next six are 12, and the bits above give piece 1.
    const std::string output = AuditOutputOfFault(0x1314, "Main(1)");
    EXPECT_EQ(output, test.lines + Diagnosis("piece=1, from=20, to=12, captured=0, promote=0",
                                             "Main(1)"));
  }
}

}  // namespace
}  // namespace tolvex
