// The display and information commands through the built engine.
#include <gtest/gtest.h>

#include <string>

#include "transcript_support.h"

namespace tolvex {
namespace {

// The first star lists six entries: time was switched off by the first command and general by the
// third, whose own message is already hidden. Switching on general and ply1 makes it eight in the
// second list. An unknown word prints nothing and changes nothing that the next answer shows.
TEST(DisplayTranscript, WordsChangeTheMaskAndStarListsIt) {
  // "n" is "notime" and "m" "movenum"; with the general bit off its own message is hidden.
  EXPECT_EQ(Transcript("display n\ndisplay m\ndisplay nogeneral\ndisplay *\ndisplay general\ndisplay ply1\n"
                       "display *\ndisplay nonsense\ndisplay time\nquit\n"),
            "White(1): don't display time for moves played in game.\n"
            "White(1): display move numbers in variations.\n"
            "White(1): White(1): display variation when it changes.\n"
            "display variation at end of iteration.\n"
            "display basic search stats.\n"
            "display extended search stats.\n"
            "display ply-1 moves as they are searched.\n"
            "display move numbers in variations.\n"
            "White(1): display informational messages.\n"
            "White(1): display ply-1 moves/evaluations.\n"
            "White(1): display variation when it changes.\n"
            "display variation at end of iteration.\n"
            "display basic search stats.\n"
            "display extended search stats.\n"
            "display ply-1 moves as they are searched.\n"
            "display move numbers in variations.\n"
            "display general messages.\n"
            "display ply-1 moves and evaluations.\n"
            "White(1): White(1): display time for moves played in game.\n"
            "White(1): ");
}

// The board is drawn with rank 8 at the top although Black is to move. The prompt changes to
// Black(1) as soon as the position is set, before the board is asked for.
TEST(DisplayTranscript, BoardOfTheGamePosition) {
  EXPECT_EQ(Transcript("setboard 4k3/8/8/8/8/8/8/R3K3 b\nd\nquit\n"),
            "White(1): Black(1): \n"
            "       +---+---+---+---+---+---+---+---+\n"
            "    8  |   | . |   | . |<K>| . |   | . |\n"
            "       +---+---+---+---+---+---+---+---+\n"
            "    7  | . |   | . |   | . |   | . |   |\n"
            "       +---+---+---+---+---+---+---+---+\n"
            "    6  |   | . |   | . |   | . |   | . |\n"
            "       +---+---+---+---+---+---+---+---+\n"
            "    5  | . |   | . |   | . |   | . |   |\n"
            "       +---+---+---+---+---+---+---+---+\n"
            "    4  |   | . |   | . |   | . |   | . |\n"
            "       +---+---+---+---+---+---+---+---+\n"
            "    3  | . |   | . |   | . |   | . |   |\n"
            "       +---+---+---+---+---+---+---+---+\n"
            "    2  |   | . |   | . |   | . |   | . |\n"
            "       +---+---+---+---+---+---+---+---+\n"
            "    1  |-R-|   | . |   |-K-|   | . |   |\n"
            "       +---+---+---+---+---+---+---+---+\n"
            "         a   b   c   d   e   f   g   h\n\n"
            "Black(1): ");
}

TEST(DisplayTranscript, SwitchesAnswerWithTheirMessagesOrUsage) {
  // The commands and the expected answers come from one fixture, so a change to a switch's message
  // is made there and not in this test.
  const TranscriptFixture transcript = ReadTranscriptFixture("display-switches");
  EXPECT_EQ(Transcript(transcript.commands), transcript.expected);
}

// The script changes no setting before info, so a different start-up size, time control or book
// weight shows up here.
TEST(InfoTranscript, SizesTimeControlAndBookWeights) {
  EXPECT_EQ(Transcript("info\nquit\n"),
            "White(1): Tolvex version 21.6 RV\n"
            "hash table memory =         3M bytes.\n"
            "pawn hash table memory = 1536K bytes.\n"
            "EGTB cache memory =         1M bytes.\n"
            "60 moves/30 minutes 0 seconds primary time control\n"
            "30 moves/15 minutes 0 seconds secondary time control\n"
            "frequency (freq)..............1.00\n"
            "static evaluation (eval)......0.10\n"
            "learning (learn)..............1.00\n"
            "White(1): ");
}

// The values are passed as finished text, with the leading blanks that fill the column. The order
// of the parameters is not that of the lines: passed comes first here but is printed after pawns.
// It also carries a second figure in brackets. Lines without a parameter are fixed at 0.00, so a
// position that scores on one of them needs a new parameter.
std::string Breakdown(const char* passed, const char* pawns, const char* mobility, const char* rooks,
                      const char* material, const char* total) {
  // The first piece is made a std::string because two string literals cannot be joined with a plus
  // sign.
  return std::string("note: scores are for the white side\n") + "material evaluation................." +
         material + "\ndevelopment.........................   0.00\npawn evaluation....................." + pawns +
         "\npassed pawn evaluation.............." + passed +
         "\npassed pawn race evaluation.........   0.00\n"
         "knight evaluation...................   0.00\n"
         "bishop evaluation...................   0.00\n"
         "rook evaluation....................." +
         rooks +
         "\nqueen evaluation....................   0.00\n"
         "king evaluation.....................   0.00\n"
         "mobility evaluation................." +
         mobility + "\ncombined evaluation.................   0.00\ntotal evaluation...................." + total +
         "\n";
}

// White's view whichever side is to move: only the side-to-move bonus changes sides.
TEST(ScoreTranscript, BreakdownFromWhitesViewForEitherSideToMove) {
  // In the second position Black lacks three pawns, which gives the 3.00 for material. With 0.02
  // for passed pawns, -0.18 for pawns and -0.31 for mobility the lines add up to 2.53; the bonus
  // of 0.05 makes that 2.58 with White to move and 2.48 with Black to move. The bracketed 0.12 is
  // not part of the sum. In the start position the bonus is the whole total.
  EXPECT_EQ(Transcript("score\nsetboard rnbqkbnr/pp3ppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq\nscore\n"
                       "setboard rnbqkbnr/pp3ppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq\nscore\n"
                       "setboard 4k3/8/8/8/8/8/8/R3K3 w\nscore\nquit\n"),
            "White(1): " + Breakdown("   0.00 (0.00)", "   0.00", "   0.00", "   0.00", "   0.00", "   0.05") +
                "White(1): White(1): " +
                Breakdown("   0.02 (0.12)", "  -0.18", "  -0.31", "   0.00", "   3.00", "   2.58") +
                "White(1): Black(1): " +
                Breakdown("   0.02 (0.12)", "  -0.18", "  -0.31", "   0.00", "   3.00", "   2.48") +
                "Black(1): White(1): " +
                Breakdown("   0.00 (0.00)", "   0.00", "   0.00", "   0.10", "   6.22", "   7.27") + "White(1): ");
}

}  // namespace
}  // namespace tolvex
