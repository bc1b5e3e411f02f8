// The engine's own turn through the built binary: the search's output, its move, the clock
// and search-setting commands, the benchmark.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "transcript_support.h"

namespace tolvex {
namespace {

// The part of a line after a label, up to the next blank, becomes "T".
void MaskAfter(std::string& line, const std::string& label) {
  // The replacement happens behind the label, so "at" still marks the label when the next search
  // starts one character further on. A line with the same label twice has both values masked, and
  // the loop ends because "at" only grows.
  for (auto at = line.find(label); at != std::string::npos; at = line.find(label, at + 1)) {
    // The blanks between label and value are kept: "time used:   0.02" becomes "time used:   T"
    // with its three blanks, and the expected texts below spell them out.
    std::size_t start = at + label.size();
    while (start < line.size() && line[start] == ' ') ++start;
    std::size_t end = start;
    while (end < line.size() && line[end] != ' ' && line[end] != '\n') ++end;
    // A label with no value behind it leaves the line as it is, so a missing number shows as a
    // difference and does not pass as "T".
    if (end > start) line = line.substr(0, start) + "T" + line.substr(end);
  }
}

// Times and speeds vary from run to run; status lines (ended by a carriage return) are
// dropped, the time column of variation lines and every labelled time becomes "T", and the
// time-limit line is replaced whole.
std::string MaskSearch(const std::string& text) {
  std::string masked;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    // The newline travels with its line, so "end" is one past it. A last piece without a newline,
    // such as the closing prompt, runs to the end of the text, which also ends the loop.
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(at, end - at);
    at = end;
    const auto carriage_return = line.rfind('\r');
    // Lines are split at newlines, so several status updates and the text that finally overwrites
    // them arrive as one piece. Cutting through the last carriage return leaves the text printed
    // after the last update.
    if (carriage_return != std::string::npos) line.erase(0, carriage_return + 1);
    if (line.find("time limit") != std::string::npos) {
      // The limit is printed on the prompt's own line. What stands before the run of blanks is
      // kept, and the prompt's trailing blank counts as part of that run, which is why the
      // expected text reads "White(1):<time limit line>" without a blank. With no such run the
      // whole line is replaced.
      auto indent = line.find("              ");
      if (indent == std::string::npos) indent = 0;
      line = line.substr(0, indent) + "<time limit line>\n";
    }
    // A variation row has its depth right-aligned in columns 15 and 16, then either blanks or "->
    // ". The heading fails because its text starts at column 14, and the "(no moves)" line fails
    // because column 16 is blank there. The size test comes first and keeps the later column reads
    // inside the line.
    const bool variation = line.size() > 21 && line.compare(0, 15, std::string(15, ' ')) == 0 &&
                           (line.compare(17, 3, "   ") == 0 || line.compare(17, 3, "-> ") == 0) && line[16] != ' ';
    if (variation) {
      // Column 20 is the first one past the arrow, so the next word is the time. In a row such as
      // "1->   0.01   0.36   1. Nf3" that word becomes "T", while the score and the moves stay and
      // are compared.
      std::size_t start = 20;
      while (start < line.size() && line[start] == ' ') ++start;
      std::size_t stop = start;
      while (stop < line.size() && line[stop] != ' ') ++stop;
      line = line.substr(0, start) + "T" + line.substr(stop);
    }
    // Node and evaluation counts ("n=", "evals=") are missing from this list on purpose of the
    // comparison: they do not depend on the clock, so the tests check them exactly.
    for (const char* label : {"time=", "elap=", "nps=", "time used:", "Raw nodes per second:", "Total elapsed time:"})
      MaskAfter(line, label);
    for (char c : line)
      if (c != '\a') masked += c;
  }
  return masked;
}

// Runs the script and returns the masked output from the first prompt on, so the start-up text
// does not matter to the tests. The caller owns the directory and can read the files the engine
// left there afterwards. If no prompt was printed, the whole text comes back and the failed
// comparison shows it.
std::string Session(const std::string& input, TestDirectory& directory) {
  const EngineRun run = RunEngine(directory, input);
  EXPECT_EQ(run.exit_code, 0);
  const std::string text = MaskSearch(run.output);
  const auto at = text.find("White(1): ");
  return at == std::string::npos ? text : text.substr(at);
}

// For tests that read no files: two calls use two separate directories, so nothing written in one
// run is found by the next.
std::string Session(const std::string& input) {
  TestDirectory directory;
  return Session(input, directory);
}

TEST(EngineTurn, FixedDepthSearchShowsItsLinesAndPlaysItsMove) {
  // "noise 0" comes before the search; the depth 2 search further down, which leaves it out,
  // prints no variation rows. The counts n=317 and evals=234 are compared as they stand, so a
  // change to the search or evaluation that alters the tree changes this text. The last prompt,
  // "Black(1): ", shows that the move was really played on the board.
  EXPECT_EQ(Session("noise 0\nsd 3\ngo\nquit\n"), "White(1): noise level set to 0.\n"
            "White(1): search depth set to 3.\n"
            "White(1):<time limit line>\n"
            "              depth   time  score   variation (1)\n"
            "                1     T   0.36   1. Nf3\n"
            "                1->   T   0.36   1. Nf3\n"
            "                2     T   0.05   1. Nf3 Nc6\n"
            "                2->   T   0.05   1. Nf3 Nc6\n"
            "                3     T   0.36   1. Nf3 Nc6 2. Nc3\n"
            "                3->   T   0.36   1. Nf3 Nc6 2. Nc3\n"
            "              time=T  mat=0  n=317  fh=100%  nps=T\n"
            "              ext-> check=0 1rep=0 mate=0 pp=0 reduce=139/0\n"
            "              predicted=0  evals=234  50move=0  EGTBprobes=0  hits=0\n"
            "              SMP->  splits=0  aborts=0  data=0/4096  elap=T\n"
            "\n"
            "White(1): Nf3\n"
            "              time used:   T\n"
            "Black(1): ");
}

TEST(EngineTurn, AConsoleGameAgainstTypedMoves) {
  TestDirectory directory;
  const TranscriptFixture transcript = ReadTranscriptFixture("console-game");
  EXPECT_EQ(Session(transcript.commands, directory), transcript.expected);
  // The game file holds the moves of both sides in playing order, one to a line and right-aligned,
  // the typed ones as well as the engine's.
  EXPECT_EQ(ReadWholeFile(directory.File("game.001")), "       e4\n      Nf6\n       d4\n     Nxe4\n      Nf3\n       d5\n");
}

TEST(EngineTurn, MateAndStalemateEndTheGame) {
  // The first "go" mates with Ra8#. The second finds the mated side to move, prints "(no moves)"
  // and gives the result again. In the last position the king on a8 is not in check, but the queen
  // on b6 covers a7, b7 and b8, so the same empty search ends in "stalemate".
  EXPECT_EQ(Session("sd 4\nsetboard 6k1/5ppp/8/8/8/8/8/R5K1 w\ngo\ngo\n"
                    "setboard k7/8/1Q6/8/8/8/8/7K b\ngo\nquit\n"), "White(1): search depth set to 4.\n"
            "White(1): White(1):<time limit line>\n"
            "              depth   time  score   variation (1)\n"
            "                1->   T   Mate   1. Ra8#\n"
            "                2->   T   Mate   1. Ra8#\n"
            "                3->   T   Mate   1. Ra8#\n"
            "                4->   T   Mate   1. Ra8#\n"
            "              time=T  mat=2  n=1684  fh=100%  nps=T\n"
            "              ext-> check=90 1rep=20 mate=0 pp=0 reduce=1K/0\n"
            "              predicted=0  evals=1K  50move=0  EGTBprobes=0  hits=0\n"
            "              SMP->  splits=0  aborts=0  data=0/4096  elap=T\n"
            "\n"
            "White(1): Ra8#\n"
            "1-0 {White mates}\n"
            "              time used:   T\n"
            "Black(1):               depth   time  score   variation\n"
            "                                    (no moves)\n"
            "1-0 {White mates}\n"
            "Black(1): Black(1):               depth   time  score   variation\n"
            "                                    (no moves)\n"
            "stalemate\n"
            "Black(1): ");
}

// The announcement, the search that stops once the mate is proven, the predicted reply
// typed and the mating move.
TEST(EngineTurn, AMateInTwoIsAnnouncedAndPlayed) {
  TestDirectory directory;
  const TranscriptFixture transcript = ReadTranscriptFixture("mate-in-two");
  EXPECT_EQ(Session(transcript.commands, directory), transcript.expected);
  // Three half-moves are recorded: the king move that prepares the mate, the typed reply and the
  // mating move.
  EXPECT_EQ(ReadWholeFile(directory.File("game.001")), "      Kg6\n      Kg8\n     Ra8#\n");
}

TEST(EngineTurn, ClockAndTimeControlCommands) {
  // The commands share one engine, so order matters: a "clock" shows what the lines before it left
  // behind. After the two refused "level" lines it still shows the 40-move control. Minutes are
  // printed whole, so "level 40 0:30 0" reads as 0 minutes. The 2000 seconds per move for the
  // operator exceed the 30 minutes (1800 seconds) on the clock, which brings the error and the
  // reset. "usage 80" and "usage -99" are held at 50 and -50.
  EXPECT_EQ(Session("st 2.5\nst\nst abc\nst -1\nlevel 40 5 0\nclock\nlevel 0 5 3\nclock\nlevel 40 0:30 0\n"
                    "clock\nlevel 1 2\nlevel x 5 0\nclock\ntime\ntime sd 5\ntime 40 120 sd 30\nclock\n"
                    "settc 0 5 5\nsettc\nclock 30\noperator 2000\nclock 30\nusage 80\nusage -99\n"
                    "timebook 600 10\nsd 3\nsd\nsd x\nsn 1000\nsurplus\nsurplus 5\nmode match\nmode\n"
                    "flag on\nflag\notime\ntimeleft 1\nquit\n"), "White(1): search time set to 2.50.\n"
            "White(1): usage:  st <time>\n"
            "White(1): usage:  st <time>\n"
            "White(1): usage:  st <time>\n"
            "White(1): 40 moves/5 minutes primary time control\n"
            "40 moves/5 minutes secondary time control\n"
            "White(1): time remaining   0:05 (Tolvex)    0:05 (opponent).\n"
            "40 moves to next time control (Tolvex)\n"
            "White(1):  game/5 minutes primary time control\n"
            "increment 3 seconds.\n"
            "White(1): time remaining   0:05 (Tolvex)    0:05 (opponent).\n"
            "Sudden-death time control in effect\n"
            "White(1): 40 moves/0 minutes primary time control\n"
            "40 moves/0 minutes secondary time control\n"
            "White(1): time remaining   0:00 (Tolvex)    0:00 (opponent).\n"
            "40 moves to next time control (Tolvex)\n"
            "White(1): usage:  level <nmoves> <stime> <inc>\n"
            "White(1): usage:  level <nmoves> <stime> <inc>\n"
            "White(1): time remaining   0:00 (Tolvex)    0:00 (opponent).\n"
            "40 moves to next time control (Tolvex)\n"
            "White(1): 60 moves/30 minutes primary time control\n"
            "60 moves/30 minutes secondary time control\n"
            "White(1):  game/5 minutes primary time control\n"
            "White(1): 40 moves/120 minutes primary time control\n"
            "game/30 minutes secondary time control\n"
            "White(1): time remaining   2:00 (Tolvex)    2:00 (opponent).\n"
            "40 moves to next time control (Tolvex)\n"
            "White(1): time remaining:   5:00 (tolvex).\n"
            "time remaining:   5:00 (opponent).\n"
            "0 moves to next time control (Tolvex)\n"
            "White(1): usage:  settc <moves> <ctime> <otime>\n"
            "White(1): time remaining   0:30 (Tolvex)    0:05 (opponent).\n"
            "0 moves to next time control (Tolvex)\n"
            "White(1): reserving 2000 seconds per move for operator overhead.\n"
            "White(1): ERROR:  remaining time less than operator time\n"
            "ERROR:  resetting operator time to 0:00.\n"
            "ERROR:  use \"operator n\" command to correct.\n"
            "time remaining   0:30 (Tolvex)    0:05 (opponent).\n"
            "0 moves to next time control (Tolvex)\n"
            "White(1): time usage up front set to 50 percent increase/(-)decrease.\n"
            "White(1): time usage up front set to -50 percent increase/(-)decrease.\n"
            "White(1): ERROR, factor must be >= 0 and <= 500\n"
            "White(1): search depth set to 3.\n"
            "White(1): usage:  sd <depth>\n"
            "White(1): usage:  sd <depth>\n"
            "White(1): search nodes set to 1000.\n"
            "White(1): time surplus set to  20:00.\n"
            "White(1): time surplus set to   5:00.\n"
            "White(1): normal mode.\n"
            "White(1): normal mode.\n"
            "White(1): end game on time forfeits\n"
            "White(1): usage:  flag on|off\n"
            "White(1): usage:  otime <time(unit=.01 secs))>\n"
            "White(1): usage:  timeleft <wtime> <btime>\n"
            "White(1): ");
}

TEST(EngineTurn, ModeSetsTheBookWeightsOfItsRow) {
  // Sets the three weights to a value that differs from the rows for "match" and "normal", so a
  // mode that left them alone would be noticed there.
  const std::string before = "bookw freq 0.3\nbookw eval 0.3\nbookw learn 0.3\n";
  // Builds what a bare "bookw" prints, beginning with the prompt that was waiting for it.
  const auto weights = [](const char* frequency, const char* evaluation, const char* learning) {
    return std::string("White(1): frequency (freq)..............") + frequency +
           "\nstatic evaluation (eval)......" + evaluation + "\nlearning (learn).............." + learning + "\n";
  };
  // "match" and "normal" print the same message and differ just in their weights, so the message
  // alone would not tell them apart. An unknown word, "casual", prints the usage and still ends
  // with the weights of "normal".
  const struct {
    const char* word;
    std::string printed;
    std::string shown;
  } cases[] = {
      {"match", "White(1): normal mode.\n", weights("0.20", "0.10", "1.00")},
      {"normal", "White(1): normal mode.\n", weights("1.00", "0.50", "1.00")},
      {"casual", "White(1): usage:  mode normal|tournament\nnormal mode.\n", weights("1.00", "0.50", "1.00")},
      {"tournament",
       "White(1): use 'settc' command if a game is restarted after tolvex\nhas been terminated for any reason.\n"
       "tournament mode.\n",
       weights("0.30", "0.30", "0.30")},
  };
  for (const auto& c : cases) {
    // A new engine runs for each row, so no weights carry over from the row before. The three
    // leading prompts belong to the "bookw" lines that set values, which print nothing.
    EXPECT_EQ(Session(before + "mode " + c.word + "\nbookw\nquit\n"),
              "White(1): White(1): White(1): " + c.printed + c.shown + "White(1): ")
        << c.word;
  }
}

TEST(EngineTurn, NoMovesToTheControlStillSearchesAndMoves) {
  // The engine's clock after its move depends on how long the search took: mask its seconds.
  static const std::regex engine_clock("time remaining   0:[0-9][0-9] \\(Tolvex\\)");
  // The control starts with 0 moves to go. The node count and Nf3 show that a search still took
  // place, and after the move the count stands at 29. The opponent's clock, 0:20, does not depend
  // on the search and is compared exactly.
  EXPECT_EQ(std::regex_replace(Session("settc 0 5 5\nsd 2\ngo\nclock\nquit\n"), engine_clock,
                               "time remaining   0:<s> (Tolvex)"),
            "White(1): time remaining:   5:00 (tolvex).\n"
            "time remaining:   5:00 (opponent).\n"
            "0 moves to next time control (Tolvex)\n"
            "White(1): search depth set to 2.\n"
            "White(1):<time limit line>\n"
            "              depth   time  score   variation (1)\n"
            "              time=T  mat=0  n=114  fh=100%  nps=T\n"
            "              ext-> check=0 1rep=0 mate=0 pp=0 reduce=20/0\n"
            "              predicted=0  evals=74  50move=0  EGTBprobes=0  hits=0\n"
            "              SMP->  splits=0  aborts=0  data=0/4096  elap=T\n"
            "\n"
            "White(1): Nf3\n"
            "              time used:   T\n"
            "time control reached\n"
            "Black(1): time remaining   0:<s> (Tolvex)    0:20 (opponent).\n"
            "29 moves to next time control (Tolvex)\n"
            "Black(1): ");
}

TEST(EngineTurn, SearchSettingCommands) {
  const TranscriptFixture transcript = ReadTranscriptFixture("search-settings");
  EXPECT_EQ(Session(transcript.commands), transcript.expected);
}

// The node count is the same on every run: one thread, cold tables for every position.
TEST(EngineTurn, BenchPrintsSixDotsAndItsTotals) {
  // The speed and the elapsed time are masked, the node total is not: a change that alters the
  // searched tree in any benchmark position is likely to move it.
  EXPECT_EQ(Session("bench\nquit\n"), "White(1): Running benchmark. . .\n"
            "......\n"
            "Total nodes: 56421646\n"
            "Raw nodes per second: T\n"
            "Total elapsed time: T\n"
            "White(1): ");
}

// One thread searches the same tree every time: the same nodes and the same move.
TEST(EngineTurn, TheSameDepthGivesTheSameNodeCount) {
  const char* positions[] = {
      "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w -",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq",
  };
  for (const char* fen : positions) {
    const std::string input = std::string("sd 7\nsetboard ") + fen + "\ngo\nquit\n";
    const std::string first = Session(input);
    // Checked before the comparison, because two runs that both failed to search could also print
    // equal texts. The second run is a new engine, and its variations and counts must match too,
    // not just the nodes.
    EXPECT_NE(first.find("n="), std::string::npos) << first;
    EXPECT_EQ(Session(input), first) << fen;
  }
}

// A clock typed with a stray character is read without it, as the time parser says, and
// the rest of the line still applies.
TEST(EngineTurn, AStrayCharacterInAClockIsSkipped) {
  // Without the "x", 1:x5 reads as 1:05, which is 65 units. "clock" shows it as hours and minutes,
  // 1:05; "settc" shows the same 65 minutes as 65:00; "operator" takes it as 65 seconds. The 0:45
  // behind it is still read, so the opponent gets 45 minutes. The message comes once per line,
  // ahead of the result.
  EXPECT_EQ(Session("clock 1:x5 0:45\nsettc 10 1:x5 0:45\noperator 1:x5\nquit\n"),
            "White(1): illegal character in time, please re-enter\n"
            "time remaining   1:05 (Tolvex)    0:45 (opponent).\n"
            "60 moves to next time control (Tolvex)\n"
            "White(1): illegal character in time, please re-enter\n"
            "time remaining:  65:00 (tolvex).\n"
            "time remaining:  45:00 (opponent).\n"
            "10 moves to next time control (Tolvex)\n"
            "White(1): illegal character in time, please re-enter\n"
            "reserving 65 seconds per move for operator overhead.\n"
            "White(1): ");
}

// A size in G, or beyond the largest table, says so instead of naming the minimum; the
// accepted forms are unchanged.
TEST(EngineTurn, HashSizesTooLargeOrWithAnUnknownSuffixSaySo) {
  // Accepted sizes come out as three times a power of two, no larger than asked: 64M gives 48M (3
  // x 16), 16K gives 12K (3 x 4) and 48K stays. The trailing "b" of "64mb" does no harm. 200000M
  // is about 195G and so lies beyond the 96G limit.
  EXPECT_EQ(Session("hash 1G\nhash 64mb\nhash 200000m\nhashp 2g\nhashp 200000m\nhashp 16k\nhash 48k\nquit\n"),
            "White(1): ERROR.  Unknown size suffix in 1G, use K or M.\n"
            "White(1): hash table memory =   48M bytes.\n"
            "White(1): ERROR.  Maximum hash table size is 96G bytes.\n"
            "White(1): ERROR.  Unknown size suffix in 2g, use K or M.\n"
            "White(1): ERROR.  Maximum pawn hash table size is 96G bytes.\n"
            "White(1): pawn hash table memory =   12K bytes.\n"
            "White(1): hash table memory =   48K bytes.\n"
            "White(1): ");
}

// The time line names the extra time out of book even when there is none.
TEST(EngineTurn, TheTimeLineAlwaysShowsTheOutOfBookExtra) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, "st 1\nsd 1\ngo\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  // Reads the raw output, because Session would replace this very line with its placeholder.
  EXPECT_NE(run.output.find("  time limit 1.00 (+0.00) (1.00)\n"), std::string::npos) << run.output;
}

// "savepos" runs while the engine searches its move and writes the game position, not the
// node the search is at.
TEST(EngineTurn, SavePositionRunsDuringTheEnginesSearch) {
  TestDirectory directory;
  // The script has no "quit": the end of the input must also end the engine with exit code 0.
  // "savepos" follows "go" at once, and the one second of "st 1" gives the engine time to read it
  // during the search.
  const EngineRun run = RunEngine(directory, "xboard\nsetboard r3k2r/8/8/8/8/8/8/R3K2R w KQkq\nst 1\ngo\nsavepos\n");
  EXPECT_EQ(run.exit_code, 0);
  const auto saved = run.output.find("setboard r3k2r/8/8/8/8/8/8/R3K2R w KQkq\n");
  EXPECT_NE(saved, std::string::npos) << run.output;
  // The position has to appear ahead of the engine's move. Written after it, the text would show
  // the board with Black to move.
  EXPECT_LT(saved, run.output.find("move ")) << run.output;
  EXPECT_EQ(run.output.find("command not legal now."), std::string::npos) << run.output;
}

}  // namespace
}  // namespace tolvex
