// The xboard and chess-server commands and the opponent commands, through the built engine.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "transcript_support.h"

namespace tolvex {
namespace {

// Gives the built engine a whole script of input lines and compares its console output exactly,
// character by character. Most tests use Transcript, which returns the output of one run; those
// that need an exit code, prepared files or files the engine wrote call RunEngine with their own
// TestDirectory. Outside xboard mode a prompt such as "White(1): " is printed for each line read,
// so a bare prompt in the expected text stands for a command that printed nothing. After "xboard"
// the prompts stop, and the greeting's leading newline ends the one already on the screen.
constexpr const char* GREETING =
    "\n"
    "tellicsnoalias set 1 Tolvex v21.6 RV (1 cpus)\n"
    "tellicsnoalias kibitz Hello from Tolvex v21.6 RV! (1 cpus)\n";

TEST(XboardTranscript, HandshakeFeatureListAndPing) {
  // The pong comes before the next line is read, so it follows any answer of the line
  // before; general messages no longer reach the console.
  EXPECT_EQ(Transcript("xboard\nprotover 2\nping 7\nmn 5\nping 8\nxboard\nprotover 3\nquit\n"),
            std::string("White(1): ") + GREETING + FEATURES + "pong 7\npong 8\n" + FEATURES);
}

TEST(XboardTranscript, ProtocolVersionsAndFeatureReplies) {
  // Four "protover" lines give three errors, so one of them passes in silence. An accepted feature
  // is silent too; a rejected one is named.
  EXPECT_EQ(Transcript("xboard\nprotover 1\nprotover 0\nprotover 4\nprotover\naccepted ping\nrejected san\nquit\n"),
            std::string("White(1): ") + GREETING +
                "ERROR, bogus xboard protocol version received.\n"
                "ERROR, bogus xboard protocol version received.\n"
                "ERROR, bogus xboard protocol version received.\n"
                "ERROR.  feature san rejected by xboard\n");
}

// Words only a graphical program sends are commands in xboard mode and moves otherwise.
TEST(XboardTranscript, IgnoredWordsAndTheIdleStatusLine) {
  // "bk" is answered from the book and then still tried as a move, hence its two messages. The
  // same word in xboard mode, below, stops after the book's answer.
  EXPECT_EQ(Transcript("bogus\nbeep\nrandom\n.\n?\nbk\nhint\naccepted\nquit\n"),
            "White(1): Illegal move: bogus\n"
            "White(1): Illegal move: beep\n"
            "White(1): Illegal move: random\n"
            "White(1): Illegal move: .\n"
            "White(1): "
            "White(1): \tno book moves\n\nIllegal move: bk\n"
            "White(1): "
            "White(1): "
            "White(1): ");
  EXPECT_EQ(Transcript("xboard\nbogus\nbeep\nrandom\n.\n?\nbk\nhint\nquit\n"),
            std::string("White(1): ") + GREETING + "stat01: 0 0 0 0 0\n\tno book moves\n\n");
}

TEST(XboardTranscript, VariantWaitsForGoOrAMove) {
  // No search follows: the next line is read at once.
  EXPECT_EQ(Transcript("new\nvariant nocastle\nmn 4\nquit\n"),
            "White(1): White(1): command=[variant nocastle]\n"
            "White(1): move number set to 4\n"
            "White(4): ");
}

TEST(XboardTranscript, DrawSettingsResultAndResignation) {
  // A bare "resign" gives up the game for the side to move, White here, so the result is 0-1.
  // "resign 5" changes the score limit and keeps the count of 2 set by "resign 9 2". The four
  // prompts at the end belong to the three "result" lines and "quit", none of which prints
  // anything, not even for the malformed result.
  EXPECT_EQ(Transcript("draw accept\ndraw decline\ndraw offer\ndraw nooffer\ndraw maybe\ndraw\n"
                "resign\nresign 9 2\nresign 5\nresign 0\nresult 1-0\nresult maybe\nresult\nquit\n"),
            "White(1): accept draw offers\n"
            "White(1): decline draw offers\n"
            "White(1): offer draws\n"
            "White(1): do not offer draws\n"
            "White(1): usage: draw accept|decline|offer|nooffer\n"
            "White(1): "
            "White(1): result 0-1\n"
            "White(1): resign after 2 consecutive moves with score < -9.\n"
            "White(1): resign after 2 consecutive moves with score < -5.\n"
            "White(1): disabled resignations.\n"
            "White(1): White(1): White(1): White(1): ");
}

// "1/2-1/2" is one word, though it holds '/': the tag and result learning both see the draw.
TEST(XboardTranscript, ResultSetsTheSavedGamesResultTag) {
  for (const std::string result : {"1-0", "0-1", "1/2-1/2"}) {
    // A fresh directory for each result, so the x.pgn read below cannot be left over from the
    // previous round.
    TestDirectory directory;
    // "force" keeps the engine from replying, so both moves in the saved game come from this
    // script. The text in braces after the result must not end up in the result or the move list.
    const EngineRun run =
        RunEngine(directory, "xboard\nnew\nforce\ne4\ne5\nresult " + result + " {Game over}\nsavegame x.pgn\nquit\n");
    EXPECT_EQ(run.exit_code, 0) << result;
    const std::string saved = ReadWholeFile(directory.File("x.pgn"));
    EXPECT_NE(saved.find("[Result \"" + result + "\"]\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("1. e4 e5 " + result + "\n"), std::string::npos) << saved;
  }
}

// An interface reports a fallen flag as a negative clock: it counts as none left.
TEST(XboardTranscript, ANegativeClockMakesTheForfeitClaim) {
  // Three negative clocks give two claims: "otim" sets the opponent's clock, here White's, and
  // claims each time it is below zero, while "time -5" passes without one. A minus sign with no
  // digits after it is no number and gets the usage line, as "x" does.
  EXPECT_EQ(Transcript("xboard\nflag on\notim -50\ntime -5\notim -1\notim x\ntime -\nquit\n"),
            std::string("White(1): ") + GREETING +
                "0-1 {White ran out of time}\n"
                "0-1 {White ran out of time}\n"
                "usage:  otime <time(unit=.01 secs))>\n"
                "usage:  time <time(unit=.01 secs))>\n");
}

TEST(XboardTranscript, DrawScoreKibitzWhisperAndChannelUsage) {
  // The argument is in hundredths of a pawn, so -25 shows as -0.25. Without an argument the
  // current value is shown and kept; with two the line is refused.
  EXPECT_EQ(Transcript("drawscore\ndrawscore -25\ndrawscore\ndrawscore 1 2\nkibitz\nwhisper\nkibitz 3\nwhisper 2\n"
                "channel\nchannel 5 t*it*le\npost\nnopost\nquit\n"),
            "White(1): draw score set to    0.01 pawns.\n"
            "White(1): draw score set to   -0.25 pawns.\n"
            "White(1): draw score set to   -0.25 pawns.\n"
            "White(1): usage:  drawscore <n>\n"
            "White(1): usage:  kibitz <level>\n"
            "White(1): usage:  whisper <level>\n"
            "White(1): White(1): "
            "White(1): usage:  channel <n> [title]\n"
            "White(1): White(1): White(1): White(1): ");
}

// In ICS mode every line meant for the server begins with "*", and there is no prompt.
// xboard mode shows no general messages: every line it cannot take gets an answer the
// interface reads, and nothing it refused comes back later.
TEST(XboardTranscript, RefusedAndIllegalLinesAreAnswered) {
  // In the first case the lines arrive during the one-second search, and the appended "quit" ends
  // it before a move is printed. In the two set-up cases the pawn on a8 makes the new position
  // illegal; Kh7, the sole legal move of the earlier position, shows that this position is still
  // on the board.
  const struct {
    const char* what;
    const char* input;
    const char* answer;
  } cases[] = {
      {"lines that need an idle engine, sent while it thinks",
       "st 1\ngo\nsetboard 8/8/8/8/8/8/8/K6k w - - 0 1\nundo\nremove\nhash 4M\nanalyze\n",
       "Error (command not legal now): setboard 8/8/8/8/8/8/8/K6k w - - 0 1\n"
       "Error (command not legal now): undo\n"
       "Error (command not legal now): remove\n"
       "Error (command not legal now): hash 4M\n"
       "Error (command not legal now): analyze\n"},
      {"a move asked for during the interface's analysis", "analyze\ngo\nping 3\nexit\nping 4\n",
       "Analyze Mode: type \"exit\" to terminate.\n"
       "Error (command not legal now): go\n"
       "pong 3\nanalyze complete.\npong 4\n"},
      {"an illegal set-up keeps the position before it (black's king has one move)",
       "setboard 7k/5K2/8/8/8/8/8/6R1 b - - 0 1\nsetboard P6k/8/8/8/8/8/8/K7 w - - 0 1\nsd 1\ngo\n",
       "illegal position, white pawns on first/eighth rank(s)\n"
       "tellusererror Illegal position\n"
       "move Kh7\n"},
      {"an illegal edit keeps the position before it as well",
       "setboard 7k/5K2/8/8/8/8/8/6R1 b - - 0 1\nedit\n#\nKa1\nPa8\nc\nKh8\n.\nsd 1\ngo\n",
       "illegal position, white pawns on first/eighth rank(s)\n"
       "tellusererror Illegal position\n"
       "move Kh7\n"},
      {"\"read\" without a file, which would take the protocol's lines as moves", "read\nping 5\nreada\nping 6\n",
       "usage:  read <filename>\npong 5\nusage:  reada <filename>\npong 6\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Transcript(std::string("xboard\n") + c.input + "quit\n"),
              std::string("White(1): ") + GREETING + c.answer);
  }
}

// "analyze" in analyze mode restarts the analysis in the same session: one "exit" leaves
// it, and every line after it is answered (the move of the ended input's search is masked).
TEST(XboardTranscript, ASecondAnalyzeRestartsTheSession) {
  // There is no "quit": the run ends with the input. "ping 6" is read while the engine looks for
  // its move, so its pong must come after that move.
  const std::string output =
      Transcript("xboard\nprotover 2\nnew\nsd 4\nanalyze\nanalyze\nexit\nping 5\nforce\ne4\ngo\nping 6\n");
  EXPECT_EQ(std::regex_replace(output, std::regex("move [^\n]+"), "move <m>"),
            std::string("White(1): ") + GREETING + FEATURES +
                "tellicsnoalias set 1 Tolvex v21.6 RV (1 cpus)\n"
                "Analyze Mode: type \"exit\" to terminate.\n"
                "analyze complete.\n"
                "pong 5\n"
                "move <m>\n"
                "pong 6\n");
}

TEST(XboardTranscript, IcsModeMarksTheServerLines) {
  // The star marks text for the server, so "pong 3", meant for the interface, goes without it.
  // "name" repeats the kibitz greeting, and "new" whispers one and sends the set line again.
  EXPECT_EQ(Transcript("ics\nxboard\nname Someone\nping 3\nnew\nquit\n"),
            "White(1): \n"
            "*tellicsnoalias set 1 Tolvex v21.6 RV (1 cpus)\n"
            "*tellicsnoalias kibitz Hello from Tolvex v21.6 RV! (1 cpus)\n"
            "*tellicsnoalias kibitz Hello from Tolvex v21.6 RV! (1 cpus)\n"
            "pong 3\n"
            "*whisper Hello from Tolvex v21.6 RV !\n"
            "*tellicsnoalias set 1 Tolvex v21.6 RV (1 cpus)\n");
}

TEST(OpponentTranscript, ListsAreEditedAndShown) {
  // A repeated name is warned about but added all the same, so the list shows it twice and one
  // removal leaves one entry.
  EXPECT_EQ(Transcript("list GM +orlova +orlova\nlist GM\nlist GM -orlova\nlist GM\nlist GM clear\nlist GM\n"
                "list P\nlist\nlist AK brandt\nquit\n"),
            "White(1): orlova added to GM list.\n"
            "Warning: orlova is already in GM list.\n"
            "orlova added to GM list.\n"
            "White(1): GM List:\norlova\norlova\n"
            "White(1): orlova removed from GM list.\n"
            "White(1): GM List:\norlova\n"
            "White(1): White(1): GM List:\n"
            "White(1): usage:  list AK|B|C|GM|IM|P|SP +name1 -name2 etc\n"
            "White(1): usage:  list AK|B|C|GM|IM|P|SP +name1 -name2 etc\n"
            "White(1): error, name must be preceeded by +/- flag.\n"
            "White(1): ");
}

TEST(OpponentTranscript, SpecialPlayersKeepTheirBookAndPersonalityFiles) {
  TestDirectory directory;
  // Both files must exist before the run, since a book that cannot be opened is reported and not
  // stored.
  WriteWholeFile(directory.File("mine.bin"), "book");
  WriteWholeFile(directory.File("style.prs"), "# nothing\n");
  const std::string dir = directory.path().string();
  // "book mine" is looked up in the book path with ".bin" added. For bob the name is added before
  // its book fails, so he stays listed without one, and the rest of the line is dropped: carl
  // never appears. In the last line each of the two words without a sign gets its own error.
  const EngineRun run =
      RunEngine(directory, "list SP +ann book mine personality style.prs\nlist SP\n"
                           "list SP +bob book missing +carl\nlist SP\nlist SP book mine\nquit\n",
                {}, {{"TOLVEX_BOOK_PATH", dir}});
  EXPECT_EQ(run.exit_code, 0);
  // The personality directory is "." and the engine runs in the directory.
  EXPECT_EQ(FromFirstPrompt(run.output),
            "White(1): ann added to SP list.\n"
            "White(1): SP List:\nann  book=" + dir + "/mine.bin  personality=./style.prs\n"
            "White(1): bob added to SP list.\n"
            "ERROR  book file " + dir + "/missing.bin can not be opened\n"
            "White(1): SP List:\nann  book=" + dir + "/mine.bin  personality=./style.prs\nbob\n"
            "White(1): error, name must be preceeded by +/- flag.\n"
            "error, name must be preceeded by +/- flag.\n"
            "White(1): ");
}

TEST(OpponentTranscript, NameGreetsAndAdaptsToListedOpponents) {
  // Names are matched without regard to case but shown as typed. Every named opponent is greeted,
  // listed or not; "computer" announces the opponent without a greeting.
  EXPECT_EQ(Transcript("name\nlist GM +bob\nlist C +quillbot\nname Bob\nname QUILLBOT\nname Carl\ncomputer\nquit\n"),
            "White(1): usage:  name <name>\n"
            "White(1): bob added to GM list.\n"
            "White(1): quillbot added to C list.\n"
            "White(1): Tolvex 21.6 RV vs Bob\nplaying a GM!\n"
            "tellicsnoalias kibitz Hello from Tolvex v21.6 RV! (1 cpus)\n"
            "White(1): Tolvex 21.6 RV vs QUILLBOT\nplaying a computer!\n"
            "tellicsnoalias kibitz Hello from Tolvex v21.6 RV! (1 cpus)\n"
            "White(1): Tolvex 21.6 RV vs Carl\n"
            "tellicsnoalias kibitz Hello from Tolvex v21.6 RV! (1 cpus)\n"
            "White(1): playing a computer!\n"
            "White(1): ");
}

TEST(OpponentTranscript, RatingsGoToTheLog) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, "rating 2400\nrating 2400 2600\nrating 0 0\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(FromFirstPrompt(run.output),
            "White(1): usage:  rating <tolvex> <opponent>\nWhite(1): White(1): White(1): ");
  const std::string log = ReadWholeFile(directory.File("log.001"));
  EXPECT_NE(log.find("Tolvex's rating: 2400.\nopponent's rating: 2600.\n"), std::string::npos) << log;
  // The pair 0 0 is logged as the ratings that replace it, 2500 and 2300.
  EXPECT_NE(log.find("Tolvex's rating: 2500.\nopponent's rating: 2300.\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace tolvex
