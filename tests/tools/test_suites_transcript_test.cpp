// "test" and "evtest" through the built engine, on suites of positions written for them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/control/transcript_support.h"

namespace tolvex {
namespace {

// The build has to define TOLVEX_FIXTURES as a string literal, or this does not compile. Each use
// appends a name with a leading slash, so no trailing slash is needed here. The fixed suites are
// read from this directory, while files made for one test are written to its TestDirectory and
// named relative to it.
const std::string kFixtures = TOLVEX_FIXTURES;


// Cuts the output behind the settings commands of QUIET_SEARCH, so that a test compares just what
// its own command printed. If the marker is not found the whole output comes back: the comparison
// then fails and shows everything the engine wrote.
std::string AfterQuietSearch(const EngineRun& run) {
  // The prompts of "display nogeneral" and of the suite's own command.
  const std::string marker = "don't display ply-1 moves as they are searched.\nWhite(1): White(1): ";
  const auto at = run.output.find(marker);
  return at == std::string::npos ? run.output : run.output.substr(at + marker.size());
}

// The speed and the time of a summary vary from run to run, and the node count with every
// change to the search or the evaluation.
std::string MaskSummaryCounts(std::string text) {
  // These labels must match the summary text dot for dot, since the value is taken to start right
  // behind the last dot. The average search depth is left unmasked on purpose of the comparison:
  // the expected texts pin it, for example at 2.6.
  for (const char* label : {"total nodes searched..............", "nodes per second..................",
                            "total time........................"}) {
    const auto at = text.find(label);
    // A run that printed no summary passes through unchanged, so the mismatch shows up in the
    // caller's comparison.
    if (at == std::string::npos) continue;
    const auto start = at + std::string(label).size();
    // The padding in front of the number goes too, so its width does not matter: "....
    // 5120" becomes "....<n>". The newline stays. Only the first summary in the text is masked.
    text.replace(start, text.find('\n', start) - start, "<n>");
  }
  return text;
}

// Draws the engine's board with ranks 7, 6, 4 and 3 empty; the caller supplies the other four.
// Dark squares hold a dot, so an empty rank 8 or 2 starts with "|   | . |" and an empty rank 5 or
// 1 with "| . |   |". A supplied rank must follow that pattern or the text will not match.
std::string Board(const char* rank8, const char* rank5, const char* rank2, const char* rank1) {
  const std::string rule = "       +---+---+---+---+---+---+---+---+\n";
  return "\n" + rule + "    8  " + rank8 + "\n" + rule + "    7  | . |   | . |   | . |   | . |   |\n" + rule +
         "    6  |   | . |   | . |   | . |   | . |\n" + rule + "    5  " + rank5 + "\n" + rule +
         "    4  |   | . |   | . |   | . |   | . |\n" + rule + "    3  | . |   | . |   | . |   | . |   |\n" +
         rule + "    2  " + rank2 + "\n" + rule + "    1  " + rank1 + "\n" + rule +
         "         a   b   c   d   e   f   g   h\n\n";
}

// The middle row is as wide as the rules: "! " takes 2 characters, the padded title 67 and the
// closing mark 1, which makes 70. "back rank mate" has 14 characters and so gets 53 spaces.
std::string Box(const std::string& text) {
  const std::string rule(70, '=');
  // The sizes are unsigned, so the test comes before the subtraction: a title over 67 characters
  // would otherwise wrap to a huge padding. Such a title gets none and its row runs past the
  // rules.
  const std::size_t padding = text.size() < 67 ? 67 - text.size() : 0;
  return rule + "\n! " + text + std::string(padding, ' ') + "!\n" + rule + "\n";
}

// The expected text also fixes the counting rules. The line without am or bm is reported but not
// counted, which leaves seven positions. An unreadable solution is reported with the board, and
// the position is still judged by its remaining move. Percentages are cut, not rounded: 6 of 7
// gives 85 and 1 of 7 gives 14, so they add up to 99. The closing prompt is Black's, as in the
// last position.
TEST(TestSuiteTranscript, EpdSuiteJudgesBestMovesAndMovesToAvoidAndSumsUp) {
  TestDirectory directory;
  const EngineRun run =
      RunEngine(directory, std::string(QUIET_SEARCH) + "test " + kFixtures + "/test-suite.epd 2\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  // The line whose position field is "quit" sets up nothing and ends nothing: the set-up
  // refuses it and falls back to the game's start, the mate position before it.
  EXPECT_EQ(MaskSummaryCounts(AfterQuietSearch(run)),
            std::string("\n") + Box("back rank mate") +
                "solution 1. Ra8#  \n"
                "----------------------> solution correct (1/1).\n" +
                Box("not a position") +
                "side to move is bad\n"
                "illegal position, no white king\n"
                "illegal position, no black king\n"
                "Illegal position, using normal initial chess position\n"
                "solution 1. Ra8#  \n"
                "----------------------> solution correct (2/2).\n" +
                Box("rook mate in two") +
                "solution 1. Kb6  2. Kc7  \n"
                "----------------------> solution correct (3/3).\n" +
                Box("hanging queen") +
                "solution 1. Rxd5  \n"
                "----------------------> solution correct (4/4).\n" +
                Box("keep the rook") +
                "solution 1. Kf1? 2. Ke2? \n"
                "----------------------> solution correct (5/5).\n" +
                Box("avoid the mate") +
                "solution 1. Ra8#? \n"
                "----------------------> solution incorrect (5/6).\n"
                "Error am/bm field missing, input string follows\n"
                "4k3/8/8/8/8/8/8/4K3 w - - c0 \"no operation\";\n" +
                Box("black takes") + "solution 1. Qxa2  Illegal move: Zz9\n" +
                Board("|   | . |   | . |<K>| . |   | . |", "| . |   | . |<Q>| . |   | . |   |",
                      "|-R-| . |   | . |   | . |   | . |", "| . |   | . |   |-K-|   | . |   |") +
                "\n"
                "----------------------> solution correct (6/7).\n"
                "\n\n\n"
                "test results summary:\n\n"
                "total positions searched..........           7\n"
                "number right......................           6\n"
                "number wrong......................           1\n"
                "percentage right..................          85\n"
                "percentage wrong..................          14\n"
                "total nodes searched..............<n>\n"
                "average search depth..............         2.6\n"
                "nodes per second..................<n>\n"
                "total time........................<n>\n"
                "Black(1): ");
  // The mask hides the node count, so the raw output is checked here: a total of zero would mean
  // that nothing was searched.
  EXPECT_EQ(run.output.find("total nodes searched..............           0\n"), std::string::npos);
}

// Both positions are solved at an exit count of 1, and the text right behind the summary must be
// the next prompt, so any extra output from the suite's remaining lines fails the comparison.
TEST(TestSuiteTranscript, TitleFormatWithMarksEndsAtEndAndKeepsItsLinesFromTheShell) {
  TestDirectory directory;
  const EngineRun run =
      RunEngine(directory, std::string(QUIET_SEARCH) + "test " + kFixtures + "/title-suite.txt 1\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(MaskSummaryCounts(AfterQuietSearch(run)),
            std::string("\n") + Box("the hanging queen, solved with a mark") +
                "solution 1. Rxd5  \n"
                "----------------------> solution correct (1/1).\n" +
                Box("a move to avoid") +
                "solution 1. Kf1? \n"
                "----------------------> solution correct (2/2).\n"
                "\n\n\n"
                "test results summary:\n\n"
                "total positions searched..........           2\n"
                "number right......................           2\n"
                "number wrong......................           0\n"
                "percentage right..................         100\n"
                "percentage wrong..................           0\n"
                "total nodes searched..............<n>\n"
                "average search depth..............         1.0\n"
                "nodes per second..................<n>\n"
                "total time........................<n>\n"
                "White(1): ");
  // A file of this name in the test's directory would show that a line of the suite had been run
  // as a shell command.
  EXPECT_FALSE(std::filesystem::exists(directory.File("shell-was-reached")));
}

// Each of the five commands must return to the prompt with the game still at White(1). A suite
// whose only line has no am or bm field prints the error for that line and no summary.
TEST(TestSuiteTranscript, MissingFilesUsageAndAFileWithoutPositions) {
  TestDirectory directory;
  WriteWholeFile(directory.File("empty.epd"), "4k3/8/8/8/8/8/8/4K3 w - - id \"nothing to solve\";\n");
  const EngineRun run = RunEngine(directory, "test\nevtest\ntest missing.epd\nevtest missing.epd\ntest empty.epd\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  const auto at = run.output.find("White(1): ");
  // This must stop the test, because substr with npos as its start throws.
  ASSERT_NE(at, std::string::npos) << run.output;
  EXPECT_EQ(run.output.substr(at),
            "White(1): usage:  test <filename> [exitcnt]\n"
            "White(1): usage:  evtest <filename> [exitcnt]\n"
            "White(1): file missing.epd does not exist.\n"
            "White(1): file missing.epd does not exist.\n"
            "White(1): \n"
            "Error am/bm field missing, input string follows\n"
            "4k3/8/8/8/8/8/8/4K3 w - - id \"nothing to solve\";\n"
            "White(1): ");
}

// The book is closed for good before the first test position; a second suite then
// searches without it.
TEST(TestSuiteTranscript, SuitesRunAgainAfterTheBookWasClosed) {
  TestDirectory directory;
  // A book file holding only the version word of this program: opened, never probed.
  WriteWholeFile(directory.File("book.bin"), std::string("\x06\x00\x15\x00", 4));
  // The same command is typed twice in one engine process, so the second run meets whatever state
  // the first one left.
  const std::string suite = "test " + kFixtures + "/title-suite.txt 1\n";
  // The book path is set to the current directory so that the engine finds the book.bin written
  // above.
  const EngineRun run =
      RunEngine(directory, std::string(QUIET_SEARCH) + suite + suite + "quit\n", {}, {{"TOLVEX_BOOK_PATH", "."}});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  const std::string output = AfterQuietSearch(run);
  const auto first = output.find("number right......................           2\n");
  ASSERT_NE(first, std::string::npos) << output;
  // Searching from first + 1 skips the summary already found, so a match proves that the second
  // suite also finished with both positions right.
  EXPECT_NE(output.find("number right......................           2\n", first + 1), std::string::npos) << output;
}

// One run covers both halves: the ratings printed by evtest, then a short game typed afterwards to
// show which position the engine holds. "sd 1" comes before the moves to keep the engine's reply
// search short.
TEST(MobilityTestTranscript, PrintsTheSliderMobilityOfEachPositionUpToEnd) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, "evtest " + kFixtures + "/mobility.epd\nsd 1\nKe7\ne4\nhistory\n"
                                             "savegame g.pgn\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  const auto at = run.output.find("White(1): ");
  ASSERT_NE(at, std::string::npos) << run.output;
  // Equal positions score 0; a colour-mirrored bishop scores the negated value.
  const std::string output = run.output.substr(at);
  // The reply to "sd 1" marks the end of the ratings. If it is missing, find gives npos and the
  // whole output is compared, which fails with the full text shown.
  EXPECT_EQ(output.substr(0, output.find("White(1): search depth")),
            "White(1): Mobility = 0\n"
            "Mobility = 0\n"
            "Mobility = 0\n"
            "Mobility = 18\n"
            "Mobility = -18\n");
  // The game goes on from its own position, the start, not from the last one rated (black to
  // move there): the typed moves and the engine's reply are the game's record.
  EXPECT_NE(output.find("White(1): Illegal move: Ke7\n"), std::string::npos) << output;
  // The prompt has reached move 2, so e4 was accepted as White's first move and answered.
  EXPECT_NE(output.find("White(2):     white       black\n  1  e4  "), std::string::npos) << output;
  const std::string saved = ReadWholeFile(directory.File("g.pgn"));
  // A game begun from the usual start needs no FEN tag; one here would mean that the saved game
  // starts from a position evtest had set up.
  EXPECT_EQ(saved.find("[FEN"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\n\n1. e4 "), std::string::npos) << saved;
}

// Replaying the game's records onto a position that evtest left would break the board.
TEST(MobilityTestTranscript, AReplayAfterItFindsTheGamesOwnPosition) {
  TestDirectory directory;
  // Ke7 is typed between evtest and "force e4" so that a move is tried on the board before the
  // forced one is entered.
  const EngineRun run = RunEngine(directory, "ics\nevtest " + kFixtures + "/mobility.epd\nKe7\nforce e4\nquit\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // The transcript is not compared word for word; a normal exit and no "ERROR" anywhere in the
  // output are what count.
  EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace tolvex
