// Move text typed at the console: disambiguation, check and mate marks, illegal and
// ambiguous moves, as the game loop reports them and the history shows them.
#include <gtest/gtest.h>

#include <string>

#include "transcript_support.h"

namespace tolvex {
namespace {

TEST(MoveTextTranscript, DisambiguationAndRefusals) {
  TestDirectory directory;
  // The knights on a1 and c1 both reach b3, so plain Nb3 is ambiguous, while the file letter in
  // Ncb3 settles it. When Na1-b3 is typed, b3 already holds White's own knight, so even a fully
  // spelled move is refused.
  const EngineRun run = RunEngine(directory, std::string(QUICK_REPLIES) +
                                                 "setboard 4k3/8/8/8/8/8/8/N1N1K3 w - -\n"
                                                 "Nb3\n"
                                                 "Zz9\n"
                                                 "Ncb3\n"
                                                 "Na1-b3\n"
                                                 "history\n"
                                                 "quit\n");
  EXPECT_EQ(run.exit_code, 0);
  // Refused moves leave the prompt at White(1) and stay out of the history. The draw claim does
  // not stop play: Black still answers, and that Kd7 is the engine's own choice, so a change to
  // its search may alter this text.
  EXPECT_EQ(GameFromFirstPrompt(run), std::string("White(1): White(1): Illegal move (ambiguous): Nb3\n"
                                                  "White(1): Illegal move: Zz9\n"
                                                  "White(1): I claim a draw due to insufficient material.\n") +
                                          TIME_USED + "\nBlack(1): Kd7\n" + TIME_USED +
                                          "White(2): Illegal move: Na1-b3\n"
                                          "White(2):     white       black\n"
                                          "  1  Ncb3        Kd7       \n"
                                          "White(2): ");
}

// A typed mate leaves the engine without a move: it ends the game, and the mated side stays
// to move.
TEST(MoveTextTranscript, CheckAndMateMarksInTheHistory) {
  TestDirectory directory;
  // With e7 empty the queen goes from d8 to h4, and the missing f2 and g2 pawns open the diagonal
  // to the king on e1.
  const EngineRun fools_mate = RunEngine(
      directory, std::string(QUICK_REPLIES) +
                     "setboard rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq\nQh4\nhistory\nquit\n");
  // Black moves first here, so White's half of move 1 is shown as "pass" and the next prompt is
  // White(2). The mark "#" was not typed; the history adds it.
  EXPECT_EQ(GameFromFirstPrompt(fools_mate), std::string("White(1): Black(1): ") + TIME_USED +
                                                 "0-1 {Black mates}\n"
                                                 "White(2):     white       black\n"
                                                 "  1  pass        Qh4#      \n"
                                                 "White(2): ");
  // Black's own pawns on f7, g7 and h7 shut the king in against the rook on a8.
  const EngineRun back_rank = RunEngine(
      directory, std::string(QUICK_REPLIES) + "setboard 6k1/5ppp/8/8/8/8/8/R3K3 w Q -\nRa8\nhistory\nquit\n");
  // White mates in the first half of move 1, so the number stays at 1 and "..." fills Black's
  // column.
  EXPECT_EQ(GameFromFirstPrompt(back_rank), std::string("White(1): White(1): ") + TIME_USED +
                                                "1-0 {White mates}\n"
                                                "Black(1):     white       black\n"
                                                "  1  Ra8#        ...\n"
                                                "Black(1): ");
}

}  // namespace
}  // namespace tolvex
