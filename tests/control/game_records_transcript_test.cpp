// The game-record, log, help and directory commands through the built engine.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "control/interpreter.h"
#include "tests/control/pgn_checker.h"
#include "tests/control/transcript_support.h"

namespace tolvex {
namespace {

// Feeds scripted command lines to the built engine and compares its console text, and the files it
// leaves in a temporary directory, with the expected text. Saved games are also given to
// pgn-extract and read back by the engine, so a save is judged by an outside reader as well as by
// its own. A second run in the same TestDirectory finds the files of the first, which the
// read-back checks depend on. The help tests use the help file found two levels above the
// fixtures.
const std::string kFixtures = TOLVEX_FIXTURES;

// Replaces only a Date tag made of digits, such as 2001.02.03, with the <today> that the expected
// texts carry. A date with question marks would stay as it is.
std::string MaskDate(const std::string& text) {
  static const std::regex date(R"(\[Date "[0-9]{4}\.[0-9]{2}\.[0-9]{2}"\])");
  return std::regex_replace(text, date, "[Date \"<today>\"]");
}

// Each name stands for two fixtures: the .pgn file that is read and the .saved file that holds the
// expected output with its date masked.
constexpr const char* kGames[] = {"commented-game", "zero-castling-game", "black-first-endgame"};

TEST(GameRecordsTranscript, SavegameWritesEachReadGameAsItsFixtureAndOtherProgramsAcceptIt) {
  // Without pgn-extract this test fails, while the replay test further down is skipped.
  ASSERT_FALSE(PgnExtractMissing()) << PGN_EXTRACT_MISSING;
  for (const std::string game : kGames) {
    TestDirectory directory;
    const std::string source = kFixtures + "/pgn/" + game + ".pgn";
    const EngineRun run = RunEngine(directory, "read " + source + "\nsavegame saved.pgn\nquit\n");
    EXPECT_EQ(run.exit_code, 0) << game;
    const std::string saved = ReadWholeFile(directory.File("saved.pgn"));
    EXPECT_EQ(MaskDate(saved), ReadWholeFile(kFixtures + "/pgn/" + game + ".saved")) << game;
    EXPECT_EQ(PgnExtractComplaints(directory.File("saved.pgn")), "") << game;
    // Read back, the saved game saves the same again.
    RunEngine(directory, "read saved.pgn\nsavegame again.pgn\nquit\n");
    EXPECT_EQ(ReadWholeFile(directory.File("again.pgn")), saved) << game;
  }
}

TEST(GameRecordsTranscript, ReadPlaysTheFileEightMovesALineAndLeavesItsLastPosition) {
  // A line break follows every 16 half-moves. The three full lines and the last two half-moves
  // make 50, or 25 moves for each side, so the history ends at row 25 and the prompt moves on to
  // White(26). The 25 played and the 35 left to the time control add up to 60.
  const std::string expected =
      "White(1): e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 b5 Bb3 d6 c3 O-O \n"
      "h3 Na5 Bc2 c5 d4 Qc7 Nbd2 cxd4 cxd4 Nc6 Nb3 a5 Be3 a4 Nbd2 Bd7 \n"
      "Rc1 Qb7 Qe2 Rfe8 Bd3 exd4 Nxd4 Nxd4 Bxd4 Rac8 Rxc8 Rxc8 Bxb5 Bxb5 Qxb5 Qxe4 \n"
      "Nxe4 Nxe4 NOTICE: 35 moves to next time control\n\n";
  const std::string transcript = Transcript("read " + kFixtures + "/pgn/commented-game.pgn\nhistory\nsavepos\nquit\n");
  EXPECT_EQ(transcript.substr(0, expected.size()), expected);
  EXPECT_NE(transcript.find(" 25  Nxe4        Nxe4      \n"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("White(26): setboard 2r3k1/4bppp/3p4/1Q6/p2Bn3/7P/PP3PP1/4R1K1 w -\n"),
            std::string::npos)
      << transcript;
}

// The prompt comes once per move, not once per line: "e4 e5" is one line but answers both White(1)
// and Black(1). The illegal Kd4 is refused, the Black(2) prompt is repeated, and the saved game
// holds just the three legal half-moves.
TEST(GameRecordsTranscript, ReadAtTheConsolePromptsForEveryMoveUntilExit) {
  EXPECT_EQ(MaskDate(Transcript("read\ne4 e5\nNf3 Kd4\nexit\nsavegame\nquit\n")),
            "White(1): type \"exit\" to terminate.\n"
            "read.White(1): read.Black(1): read.White(2): read.Black(2): illegal move.\n"
            "read.Black(2): NOTICE: 59 moves to next time control\n"
            "Black(2): [Event \"?\"]\n[Site \"?\"]\n[Date \"<today>\"]\n[Round \"?\"]\n"
            "[White \"unknown\"]\n[WhiteElo \"\"]\n[Black \"Tolvex 21.6 RV\"]\n[BlackElo \"\"]\n[Result \"*\"]\n"
            "\n1. e4 e5 2. Nf3 *\nPGN save complete.\nBlack(2): ");
}

// White's pass is not written as a move. It appears as a FEN tag with Black to move, the SetUp
// tag, and move text that opens with "1...".
TEST(GameRecordsTranscript, SavegameOfAGameBegunByBlackStartsWithThePass) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, "black\nreada\ne5 Nf3 Nc6\nexit\nsavegame game.pgn\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(MaskDate(ReadWholeFile(directory.File("game.pgn"))),
            "[Event \"?\"]\n[Site \"?\"]\n[Date \"<today>\"]\n[Round \"?\"]\n[White \"unknown\"]\n"
            "[WhiteElo \"\"]\n[Black \"Tolvex 21.6 RV\"]\n[BlackElo \"\"]\n[Result \"*\"]\n"
            "[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1\"]\n[SetUp \"1\"]\n"
            "\n1... e5 2. Nf3 Nc6 *\n");
  EXPECT_EQ(PgnExtractComplaints(directory.File("game.pgn")), "");
}

// Whatever the game went through, the saved game leads another program to the position the
// engine holds: games ended on the engine's turn and taken back, move numbers below 1, mirror
// images, and passes at the start of the record (the FEN tag's side) or in mid-game ("--");
// the engine's own "read" takes it there too.
TEST(GameRecordsTranscript, TheSavedGameReplaysToTheSavedPosition) {
  if (PgnExtractMissing()) GTEST_SKIP() << PGN_EXTRACT_MISSING;
  // Ra8 is mate and Qf7 is stalemate, so in the first two streams "undo" has to reopen a finished
  // game. In the last three the side named by the command is not the one the position gives the
  // move to, so the record begins with a pass. With "black" and "go" after e4 the pass falls in
  // mid-game.
  const char* const streams[] = {
      "setboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -\nRa8\nundo\nRa7\n",
      "setboard 7k/8/6K1/8/8/8/8/5Q2 w - -\nQf7\nundo\nQa6\n",
      "e4\nreset 0\nd4\n",
      "e4\nflip\nNf6\n",
      "e4\nflop\nNf3\n",
      "e4\nblack\ngo\n",
      "e4\nundo\nwhite\nd4\n",
      "setboard 4k3/8/8/8/8/8/8/4K2R w K -\nblack\nKd7\n",
      "setboard 4k3/8/8/8/8/8/8/4K2R b K -\nwhite\nKf1\n",
      "black\ne5\n",
  };
  for (const std::string stream : streams) {
    TestDirectory directory;
    const EngineRun run = RunEngine(directory, QUICK_REPLIES + stream + "savegame game.pgn\nsavepos game.fen\nquit\n");
    EXPECT_EQ(run.exit_code, 0) << stream;
    const PgnReplay replay = ReplayWithPgnExtract(directory.File("game.pgn"));
    const std::string saved = ReadWholeFile(directory.File("game.fen"));
    // Only the first line of the savepos file is the position to compare with pgn-extract's. The
    // engine's own read-back is compared with the whole file.
    const std::string position = saved.substr(0, saved.find('\n'));
    EXPECT_EQ(replay.complaints, "") << stream << ReadWholeFile(directory.File("game.pgn"));
    EXPECT_TRUE(SamePosition(position, replay.fen))
        << stream << position << "\n" << replay.fen << "\n" << ReadWholeFile(directory.File("game.pgn"));
    // Read back, the saved game leads the engine itself there too ("--" included).
    RunEngine(directory, "read game.pgn\nsavepos again.fen\nquit\n");
    EXPECT_EQ(ReadWholeFile(directory.File("again.fen")), saved) << stream << ReadWholeFile(directory.File("game.pgn"));
  }
}

// The last game's result is not the next one's: after a mate, a new game, a set-up and the
// game with the mate taken back all go on with the result not known.
TEST(GameRecordsTranscript, ANewGameAndASetUpBeginWithNoResult) {
  const char* const next_games[] = {"new\ne4\n", "setboard 4k3/8/8/8/8/8/4P3/4K3 w - -\ne4\n", "undo\nKf1\n"};
  for (const std::string next : next_games) {
    TestDirectory directory;
    // "go" lets the engine play White, which has Re8 mate at once.
    const std::string mate = "setboard 6k1/5ppp/8/8/8/8/8/4R1K1 w - -\ngo\n";
    const EngineRun run = RunEngine(directory, QUICK_REPLIES + mate + next + "savegame game.pgn\nquit\n");
    // Proves that the first game really ended with a result. Without that, a "*" in the saved game
    // would show nothing.
    EXPECT_NE(run.output.find("1-0 {White mates}"), std::string::npos) << run.output;
    const std::string saved = ReadWholeFile(directory.File("game.pgn"));
    EXPECT_NE(saved.find("[Result \"*\"]\n"), std::string::npos) << next << saved;
    // PGN states the result twice, in the tag and at the end of the move text, and both must be
    // reset.
    EXPECT_EQ(saved.substr(saved.size() - 3), " *\n") << next << saved;
  }
}

TEST(GameRecordsTranscript, SavegameToAFileThatCannotBeOpenedSaysSo) {
  EXPECT_EQ(Transcript("savegame no/such/dir/game.pgn\nquit\n"), "White(1): unable to open no/such/dir/game.pgn for write.\nWhite(1): ");
}

// White takes all the words and adds a space after each, hence "Ada Brook " with a space at the
// end, while Round keeps only the first word, 7. Event without a value brings the usage line. The
// unknown tag Annotator is passed over in silence and does not show up in the list.
TEST(GameRecordsTranscript, PgnSetsTagsByTheirOwnRulesAndTagsShowsThem) {
  EXPECT_EQ(MaskDate(Transcript(
                "pgn White Ada Brook\npgn Round 7 8\npgn Event\npgn Annotator Someone\npgn WhiteElo 1850\ntags\nquit\n")),
            "White(1): White(1): White(1): usage:  pgn <tag> <value>\nWhite(1): White(1): White(1): "
            "[Event \"?\"]\n[Site \"?\"]\n[Date \"<today>\"]\n[Round \"7\"]\n[White \"Ada Brook \"]\n"
            "[WhiteElo \"1850\"]\n[Black \"Tolvex 21.6 RV\"]\n[BlackElo \"\"]\n[Result \"*\"]\nWhite(1): ");
}

// A quote or backslash in a tag value is escaped, so that the value ends where it should.
TEST(GameRecordsTranscript, SavegameEscapesQuotesAndBackslashesInTagValues) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, "pgn White Ann \"Q\" a\\b\nsavegame game.pgn\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  const std::string saved = ReadWholeFile(directory.File("game.pgn"));
  // The typed value is Ann "Q" a\b. Each quote and the backslash gain a backslash in front, and
  // the space before the closing quote comes from the way the words are joined.
  EXPECT_NE(saved.find("[White \"Ann \\\"Q\\\" a\\\\b \"]\n"), std::string::npos) << saved;
  EXPECT_EQ(PgnExtractComplaints(directory.File("game.pgn")), "");
}

TEST(GameRecordsTranscript, ReadAndLoadReportFilesThatCannotBeOpened) {
  EXPECT_EQ(Transcript("read missing.pgn\nload missing.txt x\nload\nquit\n"),
            "White(1): file missing.pgn does not exist.\nWhite(1): file does not exist.\n"
            "White(1): usage:  input <filename> title\nWhite(1): ");
}

// The rook position stands first in the file, so taking the first setboard line would show up at
// once. The title "pawn" matches nothing: load prints no message and the second savepos repeats
// the queen position.
TEST(GameRecordsTranscript, LoadSetsUpThePositionAfterTheNamedTitleOnly) {
  TestDirectory directory;
  WriteWholeFile(directory.File("studies.txt"),
                 "title rook ending\nsetboard 4k3/8/8/8/8/8/R7/4K3 w\n"
                 "some text naming the queen ending\n"
                 "title queen ending\nnotes\nsetboard 4k3/8/8/8/8/8/Q7/4K3 b\n");
  const EngineRun run =
      RunEngine(directory, "load studies.txt queen\nsavepos\nload studies.txt pawn\nsavepos\nquit\n");
  EXPECT_EQ(FromFirstPrompt(run.output),
            "White(1): Black(1): setboard 4k3/8/8/8/8/8/Q7/4K3 b -\nFEN save complete.\n"
            "Black(1): Black(1): setboard 4k3/8/8/8/8/8/Q7/4K3 b -\nFEN save complete.\nBlack(1): ");
}

TEST(GameRecordsTranscript, LogShowsItsLastLinesAndNumbersOnlyBeforeStartUp) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, "new\nlog +3 tail.txt\nlog -5\nlog 7\nlog\nlog +2\nquit\n");
  // The five prompts before the usage line belong to "new", "log +3", "log -5", "log 7" and the
  // bare "log"; the middle three print nothing here. "log +2" shows the two newest log lines,
  // itself included, and the usage text is not among them, so that went to the screen only.
  EXPECT_EQ(FromFirstPrompt(run.output),
            "White(1): White(1): White(1): White(1): White(1): usage:  log on|off|n [filename]\n"
            "White(1): White(1): log\nWhite(1): log +2\nWhite(1): ");
  // Three lines as asked: an empty one, "new", and the log command itself, which is logged before
  // the tail is taken.
  EXPECT_EQ(ReadWholeFile(directory.File("tail.txt")),
            "\nWhite(1): new\nWhite(1): log +3 tail.txt\n");
  // "log 7" came after start-up: no seventh log.
  RunEngine(directory, "log 7\nquit\n");
  EXPECT_FALSE(std::filesystem::exists(directory.File("log.007")));
}

TEST(GameRecordsTranscript, LogOnKeepsTheGameAndLogOffDeletesOnlyItsOwnLog) {
  TestDirectory directory;
  // With number 1 taken, the engine has to start on the next free one, and "log off" must leave
  // this file alone.
  WriteWholeFile(directory.File("log.001"), "someone else's log\n");
  const EngineRun run =
      RunEngine(directory, "reada\ne4 e5 Nf3\nexit\nlog on\nhistory\nundo\nhistory\nlog off\nquit\n");
  const std::string transcript = FromFirstPrompt(run.output);
  EXPECT_NE(transcript.find("    white       black\n  1  e4          e5        \n  2  Nf3         ...\n"),
            std::string::npos)
      << transcript;
  // The undo takes back Nf3, so the second history has a single row and White is to move again.
  EXPECT_NE(transcript.find("Black(2): NOTICE: 59 moves to next time control\nWhite(2):     white       black\n"
                           "  1  e4          e5        \nWhite(2): "),
            std::string::npos)
      << transcript;
  // The engine began with log.002 and went on to log.003, which "log off" removed.
  EXPECT_EQ(ReadWholeFile(directory.File("log.001")), "someone else's log\n");
  EXPECT_TRUE(std::filesystem::exists(directory.File("log.002")));
  EXPECT_FALSE(std::filesystem::exists(directory.File("log.003")));
  // "log off" removes the log but keeps the game history file with the same number.
  EXPECT_TRUE(std::filesystem::exists(directory.File("game.003")));
}

// The game history file that "log on" opens holds the game's records once, and none of a
// game that a set-up ended.
TEST(GameRecordsTranscript, LogOnCarriesTheGameRecordsOnceIntoTheNewFile) {
  // Each record is right-aligned in nine columns. In the second case the three moves before the
  // setboard belong to an earlier game, so only Ke2 is carried over.
  const struct {
    const char* lines;
    const char* new_file;
  } cases[] = {
      {"reada\ne4 e5 Nf3\nexit\nlog on\nquit\n", "       e4\n       e5\n      Nf3\n"},
      {"reada\ne4 e5 Nf3\nexit\nsetboard 4k3/8/8/8/8/8/3R4/4K3 w - - 0 1\nreada\nKe2\nexit\nlog on\nquit\n",
       "      Ke2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    TestDirectory directory;
    RunEngine(directory, c.lines);
    // In an empty directory the engine starts with number 1, so "log on" opens number 2.
    EXPECT_EQ(ReadWholeFile(directory.File("game.002")), c.new_file);
  }
}

// Puts the help file into the directory the engine runs in, where it looks for it by its bare
// name. Each test gets a fixture object and directory of its own, so the copy never meets an
// existing file.
class HelpTranscript : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(kFixtures + "/../../tolvex.hlp", directory_.File("tolvex.hlp"));
  }
  TestDirectory directory_;
};

TEST_F(HelpTranscript, KnownTopicShowsItsTextAndUnknownTopicIsRegretted) {
  const EngineRun run = RunEngine(directory_, "help savegame\nhelp nosuchthing\nquit\n");
  EXPECT_EQ(FromFirstPrompt(run.output),
            "White(1): savegame [file]: the game as PGN, to <file> or to the screen.\n"
            "White(1): Sorry, no help available for \"nosuchthing\"\nWhite(1): ");
}

// A topic's text alone: the end marker of the topic before is not taken for "end", and the
// sizes offered are the ones the command takes.
TEST_F(HelpTranscript, ATopicPrintsItsOwnTextAndNothingElse) {
  const std::string end_topic = "end, quit: end the program; the log and game files are closed.\n";
  const struct {
    const char* topic;
    std::string text;
  } cases[] = {
      {"end", end_topic},
      {"en", end_topic},
      {"e", end_topic},
      {"hash", "hash <size>: size of the transposition table (K or M).\n"},
  };
  for (const auto& c : cases) {
    const EngineRun run = RunEngine(directory_, std::string("help ") + c.topic + "\nquit\n");
    EXPECT_EQ(FromFirstPrompt(run.output), "White(1): " + c.text + "White(1): ") << c.topic;
  }
}

TEST_F(HelpTranscript, GeneralHelpPausesAfterTwentyThreeLines) {
  const EngineRun run = RunEngine(directory_, "help\nanswer to the pause\nquit\n");
  const std::string help = ReadWholeFile(directory_.File("tolvex.hlp"));
  std::string first_page;
  std::size_t at = 0;
  for (int line = 0; line < 23; ++line) at = help.find('\n', at) + 1;
  first_page = help.substr(0, at);
  // General help is the text from the top of the file to the first <end> marker. What follows the
  // pause is that text without its first 23 lines.
  const std::string rest = help.substr(at, help.find("<end>\n") - at);
  // The line that answers the pause is used up: it is neither a move nor a command.
  EXPECT_EQ(FromFirstPrompt(run.output), "White(1): " + first_page + "<return> for more..." + rest + "White(1): ");
}

// The first topic line that holds a command's keyword must be that command's own, since
// "help" takes the first one; and no line of text may look like a topic line.
TEST(HelpFile, EveryCommandOfTheInterpreterFindsItsOwnTopic) {
  std::istringstream help(ReadWholeFile(kFixtures + "/../../tolvex.hlp"));
  std::vector<std::string> topic_lines;
  bool in_text = false;
  for (std::string line; std::getline(help, line);) {
    ASSERT_LT(line.size(), 128u) << line;
    if (line.empty() || line[0] != '<') continue;
    if (line == "<end>") {
      // The first <end> closes the general help, which has no topic line of its own. So a marker
      // outside a topic is accepted only until the first topic line has been seen.
      ASSERT_TRUE(in_text || topic_lines.empty()) << "an empty topic before line " << line;
      in_text = false;
      continue;
    }
    // A topic must be closed by <end> before the next one opens. A text line that begins with "<"
    // is caught here too, since it would pass for a topic line.
    ASSERT_FALSE(in_text) << "a topic line inside a topic: " << line;
    ASSERT_EQ(line.back(), '>') << line;
    topic_lines.push_back(line);
    in_text = true;
  }
  // The keyword table is walked by row until a null pointer marks its end, so a newly added
  // command is checked without a change here.
  for (int row = 0; CommandKeywordAt(row) != nullptr; ++row) {
    const std::string keyword = CommandKeywordAt(row);
    std::string found;
    // The search is for a substring, as in "help" itself. If a line <logpath> came before <log>,
    // the keyword "log" would stop at the wrong one.
    for (const std::string& line : topic_lines)
      if (line.find(keyword) != std::string::npos) {
        found = line;
        break;
      }
    std::istringstream names(found.substr(1, found.size() - 2));
    bool named = false;
    // The line without its brackets is split into words, and one of them must equal the keyword.
    // Being part of a longer name is not enough.
    for (std::string name; names >> name;) named = named || name == keyword;
    EXPECT_TRUE(named) << keyword << " finds " << found;
  }
}

// Stands outside the HelpTranscript fixture, so no help file is copied for it. The engine reports
// the missing file and goes on to the next prompt.
TEST(HelpWithoutItsFile, SaysHelpIsUnavailable) {
  EXPECT_EQ(Transcript("help\nquit\n"), "White(1): ERROR.  Unable to open \"tolvex.hlp\" -- help unavailable\nWhite(1): ");
}

}  // namespace
}  // namespace tolvex
