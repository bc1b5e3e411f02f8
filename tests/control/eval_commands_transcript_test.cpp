// The evaluation, personality and input commands through the built engine.
#include <gtest/gtest.h>

#include <string>

#include "transcript_support.h"

namespace tolvex {
namespace {

// The longest term (72 values) at values as wide as a term may take: its lines, with their
// row and title, are longer than a typed line may be.
constexpr int LONG_TERM_VALUES = 72;

// The values run from -32467 in steps of 7 up to -31970. They are all different, so a value that
// is lost or out of place shows. With its blank each takes 7 characters, 504 in all, and
// "evaluation 76" in front brings the typed line to 517, past the 511 the tests below aim at.
std::string LongTableValues() {
  std::string values;
  for (int i = 0; i < LONG_TERM_VALUES; ++i) values.append(" ").append(std::to_string(-32467 + i * 7));
  return values;
}

// Wipes the long term between a save and the reading back, so that the values found afterwards
// must have come from the file.
std::string ZeroTableValues() {
  std::string values;
  for (int i = 0; i < LONG_TERM_VALUES; ++i) values.append(" 0");
  return values;
}

TEST(EvaluationTranscript, ListBeginsWithThePieceValuesAndEndsWithABlankLine) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, "evaluation list\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  const std::string output = FromFirstPrompt(run.output);
  const std::string head =
            "White(1): ------------raw piece values----------------\n"
            "  1  pawn value                           100\n"
            "  2  knight value                         325\n"
            "  3  bishop value                         325\n"
            "  4  rook value                           500\n"
            "  5  queen value                          950\n"
            "  6  bad trade bonus/penalty               90\n"
            "  7  wtm bonus                              5\n"
            "------------pawn evaluation-----------------\n";
  // Taking the start of a text that is too short just gives a shorter string, so this comparison
  // needs no size check, unlike the one for the end.
  EXPECT_EQ(output.substr(0, head.size()), head);
  const std::string tail =
      "124  development not castled               20\n"
      "\n"
      "White(1): ";
  // Has to stop the test here: with a shorter output the subtraction below would wrap around, and
  // substr would throw.
  ASSERT_GE(output.size(), tail.size());
  EXPECT_EQ(output.substr(output.size() - tail.size()), tail);
}

TEST(EvaluationTranscript, ChangesEchoAndRefusalsChangeNothing) {
  TestDirectory directory;
  // Term 7 goes from 5 to 10 first. The last line finds "old:10", so the refused lines in between
  // left it alone. "list" with a further word, "save" without a name and a bare "evaluation" are
  // not taken as their commands but as a term number, and all three are answered as term 0.
  const EngineRun run = RunEngine(directory,
                                  "evaluation 7 10\nevaluation 26 1 2 3 4 5\nevaluation 26 1 2\nevaluation 7\n"
                                  "evaluation 300 1\nevaluation -1 1\nevaluation 0 5\nevaluation list x\n"
                                  "evaluation save\nevaluation\nevaluation 7 12\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(FromFirstPrompt(run.output),
            "White(1): wtm bonus                        old:5  new:10\n"
            "White(1): 26  pawn islands [0-4]              \n"
            "old:\n"
            "      0   0   0  15  30 \n"
            "new:\n"
            "      1   2   3   4   5 \n"
            "White(1): this eval term (pawn islands [0-4]               [26]) requires exactly 5 values.\n"
            "White(1): this eval term requires exactly 1 value.\n"
            "White(1): ERROR.  evaluation term 300 is not defined\n"
            "White(1): ERROR.  evaluation term -1 is not defined\n"
            "White(1): ERROR.  evaluation term 0 is not defined\n"
            "White(1): ERROR.  evaluation term 0 is not defined\n"
            "White(1): ERROR.  evaluation term 0 is not defined\n"
            "White(1): ERROR.  evaluation term 0 is not defined\n"
            "White(1): wtm bonus                        old:10  new:12\n"
            "White(1): ");
}

// A term file ends with "exit": read back with "input" it sets every term, even one whose
// line is longer than 511 characters, and hands reading back to the console.
TEST(EvaluationTranscript, SavedTermFileReadsBackCompletelyWithInput) {
  TestDirectory directory;
  const std::string table = LongTableValues();
  // The order carries the test: set both terms, save, spoil both, read the file back, save again
  // under another name. "mn 3" comes last to show who is reading by then.
  const EngineRun run = RunEngine(directory, "evaluation 76" + table +
                                                 "\nevaluation 7 10\nevaluation save terms\n"
                                                 "evaluation 7 99\nevaluation 76" + ZeroTableValues() +
                                                 "\ninput terms.prs\nevaluation save again\nmn 3\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  const std::string saved = ReadWholeFile(directory.File("terms.prs"));
  // The file pads the term number to three places and ends the values with a blank, so its line is
  // not the typed one letter for letter.
  EXPECT_NE(saved.find("evaluation  76" + table + " \n"), std::string::npos) << saved;
  EXPECT_GT(saved.find("evaluation  76"), 0u);
  // No newline follows "exit", so the reader also has to accept a last line that simply stops.
  EXPECT_EQ(saved.substr(saved.size() - 5), "\nexit");
  // Equal bytes mean that the terms written to the file have their saved values again, including
  // the long one that had been set to zeros.
  EXPECT_EQ(ReadWholeFile(directory.File("again.prs")), saved);
  const std::string output = FromFirstPrompt(run.output);
  EXPECT_NE(output.find("White(1): saving to file \"terms.prs\"\n"), std::string::npos) << output;
  // Reading with "input" echoes the changes as if they were typed; the personality tests below
  // expect no such echo.
  EXPECT_NE(output.find("wtm bonus                        old:99  new:10\n"), std::string::npos) << output;
  // "mn 3" was typed on the console. That it runs, and that the prompt then counts from 3, shows
  // that "exit" gave reading back.
  EXPECT_NE(output.find("White(1): move number set to 3\nWhite(3): "), std::string::npos) << output;
}

// Resizing the table clears the game position's own pawn record: a pawnless position set up
// next (whose pawn key is 0, like a cleared record's) is scored afresh, not from old pawns.
TEST(EvaluationTranscript, ScoreAfterATableResizeUsesNoOldPawnRecord) {
  const std::string bare = "setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1\nscore\n";
  const std::string fresh = Transcript(bare + "quit\n");
  // Scores a position with pawns on d5 and e5 first, so that there is a pawn record to be left
  // over, then resizes and scores the bare kings.
  const std::string resized =
      Transcript("setboard 4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1\nscore\nhash 1M\n" + bare + "quit\n");
  // This run prints two score tables, so the last one is taken; the fresh run has one. Both texts
  // go on to the end of the output.
  const std::string last_score = resized.substr(resized.rfind("note: scores are for the white side"));
  EXPECT_EQ(last_score, fresh.substr(fresh.find("note: scores are for the white side")));
}

TEST(PersonalityTranscript, SaveThenLoadRestoresEveryTermSilentlyAndSavesTheSameBytes) {
  TestDirectory directory;
  const std::string table = LongTableValues();
  // Names work with and without the ending: "first" is saved as first.prs and loaded under its
  // full name. Both terms are spoiled between the save and the load, and the second save follows
  // at once, before anything else can change a term.
  const EngineRun run = RunEngine(directory, "evaluation 7 10\nevaluation 76" + table +
                                                 "\npersonality save first\nevaluation 7 99\nevaluation 76" +
                                                 ZeroTableValues() +
                                                 "\npersonality load first.prs\npersonality save second.prs\n"
                                                 "evaluation 7 5\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  const std::string first = ReadWholeFile(directory.File("first.prs"));
  EXPECT_EQ(ReadWholeFile(directory.File("second.prs")), first);
  const std::string head =
            "# Tolvex v21.6 RV personality file\n"
            "extension/onerep      0.75\n"
            "extension/check       1.00\n"
            "extension/mate        0.75\n"
            "selective             2 3\n"
            "evaluation   1     100  -> pawn value                      \n"
            "evaluation   2  ";
  EXPECT_EQ(first.substr(0, head.size()), head);
  EXPECT_NE(first.find("evaluation   7      10  -> wtm bonus                       \n"), std::string::npos);
  EXPECT_NE(first.find("evaluation  76" + table + "   -> rook open file [9][8]           \n"), std::string::npos);
  const std::string output = FromFirstPrompt(run.output);
  // Despite its name this is the place of the first save message. The searches below start from
  // it, past the echoes of the setting-up lines.
  const auto load = output.find("White(1): saving personality to file \"./first.prs\"\n");
  ASSERT_NE(load, std::string::npos) << output;
  const auto after = output.find("White(1): ", output.find("new:", load) + 1);
  ASSERT_NE(after, std::string::npos) << output;
  // The 10 steps back take in the prompt "White(1): " before "Loading". Comparing from there to
  // the end shows the load printed no term changes, and "old:10" in the last echo shows that it
  // did restore term 7.
  EXPECT_EQ(output.substr(output.find("Loading", load) - 10),
            "White(1): Loading personality file ./first.prs\n"
            "White(1): saving personality to file \"./second.prs\"\n"
            "White(1): wtm bonus                        old:10  new:5\n"
            "White(1): ");
}

TEST(PersonalityTranscript, NamesPathsAndFilesThatCannotBeUsed) {
  TestDirectory directory;
  // One line of each awkward kind: a comment, a term with too few values ending in a carriage
  // return, an empty line, words that are no command, and a value followed by an arrow and a name.
  WriteWholeFile(directory.File("hand.prs"),
                 "# a file written by hand\nevaluation 7 3\nevaluation 26 1 2\r\n\nnonsense words\nevaluation 6 44 -> x\n");
  const EngineRun run = RunEngine(directory,
                                  "personality save plain\npersonality load plain\npersonality save ./named.prs\n"
                                  "personality save /nonexistent-dir/x\npersonality load missing.prs\n"
                                  "personality\npersonality save\npersonality other x\n"
                                  "personality load hand.prs\nevaluation 7 1\nevaluation 6 1\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  // Saving adds ".prs" to a bare name but loading does not, so "plain" is saved and then not
  // found. The three incomplete or unknown forms print nothing and leave three bare prompts. In
  // hand.prs just the short term brings a message; loading goes on past it, and "old:3" and
  // "old:44" show that the lines before and after it took effect.
  EXPECT_EQ(FromFirstPrompt(run.output),
            "White(1): saving personality to file \"./plain.prs\"\n"
            "White(1): Loading personality file ./plain\n"
            "ERROR!  unable to open ./plain: No such file or directory.\n"
            "White(1): saving personality to file \"./named.prs\"\n"
            "White(1): ERROR.  Unable to open personality file /nonexistent-dir/x for writing\n"
            "White(1): Loading personality file ./missing.prs\n"
            "ERROR!  unable to open ./missing.prs: No such file or directory.\n"
            "White(1): White(1): White(1): "
            "White(1): Loading personality file ./hand.prs\n"
            "this eval term (pawn islands [0-4]               [26]) requires exactly 5 values.\n"
            "White(1): wtm bonus                        old:3  new:1\n"
            "White(1): bad trade bonus/penalty          old:44  new:1\n"
            "White(1): ");
}

// An "exit" line ends the personality file being loaded, not the command file around it.
TEST(PersonalityTranscript, TermFileLoadedAsAPersonalityLeavesTheCommandFileOpen) {
  TestDirectory directory;
  // terms.prs ends with its own "exit". The "mn 5" after the load is there to show that the
  // command file is still being read, and the "exit" below it is the one that returns to the
  // console.
  WriteWholeFile(directory.File("commands"),
                 "evaluation 7 10\nevaluation save terms\nevaluation 7 4\npersonality load terms.prs\nmn 5\nexit\n");
  const EngineRun run = RunEngine(directory, "input commands\nevaluation 7 6\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  // Term 7 goes 5, 10, 4, back to 10 through the silent load, and then to 6 from the console,
  // which is why the last echo says "old:10".
  EXPECT_EQ(FromFirstPrompt(run.output),
            "White(1): White(1): wtm bonus                        old:5  new:10\n"
            "White(1): saving to file \"terms.prs\"\n"
            "White(1): wtm bonus                        old:10  new:4\n"
            "White(1): Loading personality file ./terms.prs\n"
            "White(1): move number set to 5\n"
            "White(5): \n"
            "White(5): wtm bonus                        old:10  new:6\n"
            "White(5): ");
}

// A file that loads itself twice would never end: the inner loads are refused.
TEST(PersonalityTranscript, AFileThatLoadsItselfIsRefusedInside) {
  TestDirectory directory;
  // The two inner loads spell the name differently, but both are reported as ./self.prs and both
  // are refused.
  WriteWholeFile(directory.File("self.prs"),
                 "personality load self.prs\nevaluation 7 8\npersonality load ./self.prs\n");
  const EngineRun run = RunEngine(directory, "personality load self.prs\nevaluation 7 9\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  // The refusals do not stop the outer load: the line between them still sets term 7, as "old:8"
  // in the last echo shows.
  EXPECT_EQ(FromFirstPrompt(run.output),
            "White(1): Loading personality file ./self.prs\n"
            "Loading personality file ./self.prs\n"
            "ERROR.  personality file ./self.prs is already being loaded\n"
            "Loading personality file ./self.prs\n"
            "ERROR.  personality file ./self.prs is already being loaded\n"
            "White(1): wtm bonus                        old:8  new:9\n"
            "White(1): ");
}

TEST(InputTranscript, UsageMissingFileAndADirectory) {
  TestDirectory directory;
  // A directory needs its own message because on some systems it can be opened like a file and
  // fails just when read. "mn 2" then shows that the console is still being read after the three
  // failures.
  const EngineRun run = RunEngine(directory, "input\ninput missing\ninput .\nmn 2\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(FromFirstPrompt(run.output),
            "White(1): usage:  input <filename>\n"
            "White(1): file does not exist.\n"
            "White(1): ERROR!  . is not a regular file.\n"
            "White(1): move number set to 2\n"
            "White(2): ");
}

}  // namespace
}  // namespace tolvex
