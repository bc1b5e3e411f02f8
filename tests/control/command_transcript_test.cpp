// The game and position commands and perft, through the built engine.
#include <gtest/gtest.h>

#include <string>

#include "tests/control/transcript_support.h"

namespace tolvex {
namespace {

// A missing depth and a depth out of range are answered by different usage lines: bare "perft"
// names perftest, while 0, -3 and 65 name perft and its maxply. The four totals are the known leaf
// counts from the start position, so a wrong one points at move generation or at making and taking
// back moves.
TEST(PerftCommand, CountsTheStartPositionAndPrintsBothUsageLines) {
  // The input holds no quit. The last "White(1): " is the prompt that meets the end of the input,
  // which is why most expectations here end in a prompt with nothing after it.
  EXPECT_EQ(Transcript("perft 1\nperft 2\nperft 3\nperft 4\nperft\nperft 0\nperft -3\nperft 65\n"),
            "White(1): total moves=20  time=<t>\n"
            "White(1): total moves=400  time=<t>\n"
            "White(1): total moves=8902  time=<t>\n"
            "White(1): total moves=197281  time=<t>\n"
            "White(1): usage:  perftest <depth>\n"
            "White(1): usage:  perft <maxply>\n"
            "White(1): usage:  perft <maxply>\n"
            "White(1): usage:  perft <maxply>\n"
            "White(1): ");
}

// With both kings and all four rooks at home, many of the counted lines give up castling rights.
// The saved line must still read KQkq: a right lost inside the count and not restored would show
// up here even if the total were correct.
TEST(PerftCommand, LeavesThePositionAsItWas) {
  EXPECT_EQ(Transcript("setboard r3k2r/8/8/8/8/8/8/R3K2R w KQkq\nperft 3\nsavepos\n"),
            "White(1): White(1): total moves=13744  time=<t>\n"
            "White(1): setboard r3k2r/8/8/8/8/8/8/R3K2R w KQkq\n"
            "FEN save complete.\n"
            "White(1): ");
}

// Without a file name savepos prints the position as a setboard line. The move counters "0 3" are
// not written back, the en passant square e6 is kept because the pawn on d5 can take there, and
// the fields "- -" come out as a single "-". After Rh8 the K right is gone, since the rook has
// left h1.
TEST(SavePosition, AfterSetUpAndAfterMoves) {
  EXPECT_EQ(GameTranscript("savepos\n"
                       "setboard rnbqkbnr/pppp1ppp/8/3Pp3/8/8/PPP1PPPP/RNBQKBNR w KQkq e6 0 3\n"
                       "savepos\n"
                       "setboard 8/8/8/8/8/8/8/K6k b - -\n"
                       "savepos\n"
                       "setboard 4k3/8/8/8/8/8/8/4K2R w K\n"
                       "savepos\n"
                       "Rh8\n"
                       "savepos\n"),
            "White(1): setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq\n"
            "FEN save complete.\n"
            "White(1): "
            "White(1): setboard rnbqkbnr/pppp1ppp/8/3Pp3/8/8/PPP1PPPP/RNBQKBNR w KQkq e6\n"
            "FEN save complete.\n"
            "White(1): "
            "Black(1): setboard 8/8/8/8/8/8/8/K6k b -\n"
            "FEN save complete.\n"
            "Black(1): "
            "White(1): setboard 4k3/8/8/8/8/8/8/4K2R w K\n"
            "FEN save complete.\n"
            "White(1): " + TIME_USED + Reply("Black(1): Kd7") +
            "White(2): setboard 7R/3k4/8/8/8/8/8/4K3 w -\n"
            "FEN save complete.\n"
            "White(2): ");
}

// A named file gets the same setboard line followed by "exit". A name that cannot be opened costs
// only a message: the prompt stays at White(2), and the run still ends with code 0.
TEST(SavePosition, WritesAFileThatEndsTheInput) {
  TestDirectory directory;
  // The run is started directly because the exit code and the written file are checked as well as
  // the text. start.pos is a relative name and lands in the test's directory, the engine's current
  // one.
  const EngineRun run =
      RunEngine(directory, std::string(QUICK_REPLIES) + "e4\nsavepos start.pos\nsavepos /nonexistent-dir/x.pos\n");
  EXPECT_EQ(run.exit_code, 0);
  // The position already holds the engine's answer Nc6, so White is to move, although only e4 was
  // typed.
  EXPECT_EQ(ReadWholeFile(directory.File("start.pos")),
            "setboard r1bqkbnr/pppppppp/2n5/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq\nexit\n");
  const std::string output = FromFirstPrompt(run.output);
  EXPECT_NE(output.find("White(2): FEN save complete.\n"), std::string::npos) << output;
  EXPECT_NE(output.find("White(2): unable to open /nonexistent-dir/x.pos for write.\n"), std::string::npos)
      << output;
}

// Each typed move adds two records, the player's and the engine's reply, so three typed moves fill
// three rows. Before any move the header stands alone. The replies are written into the expected
// text, so a change that makes the engine choose another move fails this test without any fault in
// history.
TEST(History, ListsTheMovesTwoToALine) {
  EXPECT_EQ(GameTranscript("history\ne4\nNf3\nhistory\nd4\nhistory\n"),
            "White(1):     white       black\n"
            "White(1): " + TIME_USED + Reply("Black(1): Nc6") + "White(2): " + TIME_USED + Reply("Black(2): Nf6") +
            "White(3):     white       black\n"
            "  1  e4          Nc6       \n"
            "  2  Nf3         Nf6       \n"
            "White(3): " + TIME_USED + Reply("Black(3): Nxe4") +
            "White(4):     white       black\n"
            "  1  e4          Nc6       \n"
            "  2  Nf3         Nf6       \n"
            "  3  d4          Nxe4      \n"
            "White(4): ");
}

// Black's first move belongs in the black column of row 1, so the white column is filled with
// "pass". Row 2 ends in "..." because Black has not answered Kf2 yet. The draw claim for two bare
// kings does not end the game: the engine still replies and prompts again.
TEST(History, AGameSetUpWithBlackToMoveStartsWithAPass) {
  EXPECT_EQ(GameTranscript("setboard 4k3/8/8/8/8/8/8/4K3 b\nKd7\nhistory\n"),
            "White(1): Black(1): I claim a draw due to insufficient material.\n" + TIME_USED +
                Reply("White(2): Kf2") +
                "Black(2):     white       black\n"
                "  1  pass        Kd7       \n"
                "  2  Kf2         ...\n"
                "Black(2): ");
}

// undo takes back one side's move and remove takes back two: from White(3), undo leads to Black(2)
// and then White(2), and remove leads from there to White(1). With nothing played both are silent.
// After an undo the engine waits at the prompt, even when it is its own side's turn. The notice
// counts the 60 moves of the time control less the full moves completed: 59 at move 2, 60 at move
// 1.
TEST(TakeBack, UndoRemoveAndReset) {
  EXPECT_EQ(GameTranscript("undo\nremove\ne4\nNf3\n"
                           "undo\nsavepos\n"
                           "undo\nsavepos\n"
                           "reset 2\nsavepos\n"
                           "remove\nsavepos\n"
                           "reset 0\nsavepos\n"
                           "reset\n"
                           "e4\nundo\nsavepos\n"),
            "White(1): White(1): White(1): " + TIME_USED + Reply("Black(1): Nc6") + "White(2): " + TIME_USED +
                Reply("Black(2): Nf6") +
                "White(3): NOTICE: 59 moves to next time control\n"
                "Black(2): setboard r1bqkbnr/pppppppp/2n5/8/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq\n"
                "FEN save complete.\n"
                "Black(2): NOTICE: 59 moves to next time control\n"
                "White(2): setboard r1bqkbnr/pppppppp/2n5/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq\n"
                "FEN save complete.\n"
                "White(2): NOTICE: 59 moves to next time control\n"
                "White(2): setboard r1bqkbnr/pppppppp/2n5/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq\n"
                "FEN save complete.\n"
                "White(2): NOTICE: 60 moves to next time control\n"
                "White(1): setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq\n"
                "FEN save complete.\n"
                "White(1): usage:  reset <movenumber>\n"
                "White(1): setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq\n"
                "FEN save complete.\n"
                "White(1): usage:  reset <movenumber>\n"
                "White(1): " + TIME_USED + Reply("Black(1): Nc6") +
                "White(2): NOTICE: 60 moves to next time control\n"
                "Black(1): setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq\n"
                "FEN save complete.\n"
                "Black(1): ");
}

// A reset beyond the moves played replays what the file holds and stops at the first record
// never written; a move number beyond them lists only what was played.
TEST(TakeBack, NothingReadsARecordThatWasNeverWritten) {
  // reset 1 goes back without erasing the records, so the larger reset can go forward again
  // through e4 and Nc6 and stop at White(2), with the notice back at 59. mn changes the number
  // alone: the prompt says 5000 while history still ends at row 1.
  EXPECT_EQ(GameTranscript("e4\nreset 1\nreset 99999999\nsavepos\nmn 5000\nhistory\n"),
            "White(1): " + TIME_USED + Reply("Black(1): Nc6") +
            "White(2): NOTICE: 60 moves to next time control\n"
            "White(1): NOTICE: 59 moves to next time control\n"
            "White(2): setboard r1bqkbnr/pppppppp/2n5/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq\n"
            "FEN save complete.\n"
            "White(2): move number set to 5000\n"
            "White(5000):     white       black\n"
            "  1  e4          Nc6       \n"
            "White(5000): ");
}

// force replaces the move made last, here the engine's Nc6, so it is refused while no move has
// been played. The side to move afterwards is unchanged. For Qh5 the notice for Black's first move
// is printed before "illegal move.", yet c5 is still on the board and in the history: a refused
// force must leave the earlier move in place.
TEST(TakeBack, ConsoleForceReplacesTheLastMove) {
  EXPECT_EQ(GameTranscript("force e4\ne4\nforce\nforce c5\nsavepos\nforce Qh5\nsavepos\nhistory\n"),
            "White(1): illegal move.\n"
            "White(1): " + TIME_USED + Reply("Black(1): Nc6") + "White(2): usage:  force <move>\n"
            "White(2): NOTICE: 60 moves to next time control\n"
            "White(2): setboard rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq\n"
            "FEN save complete.\n"
            "White(2): NOTICE: 60 moves to next time control\n"
            "illegal move.\n"
            "White(2): setboard rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq\n"
            "FEN save complete.\n"
            "White(2):     white       black\n"
            "  1  e4          c5        \n"
            "White(2): ");
}

// flip swaps the colours and the side to move, flop mirrors the files. The start position
// therefore keeps KQkq after flip, but loses every right after flop, which puts the kings on the d
// file. The en passant square turns with the board, e6 becoming e3, and a flip at move 2 restarts
// the numbering at 1.
TEST(Position, FlipFlopAndWild) {
  EXPECT_EQ(GameTranscript("flip\nsavepos\nnew\nflop\nsavepos\nnew\ne4\nflip\nsavepos\n"
                           "wild\nwild 5\nwild 7\nsavepos\n"
                           "setboard rnbqkbnr/pppp1ppp/8/3Pp3/8/8/PPP1PPPP/RNBQKBNR w KQkq e6\nflip\nsavepos\n"),
            "White(1): Black(1): setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq\n"
            "FEN save complete.\n"
            "Black(1): White(1): White(1): setboard rnbkqbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKQBNR w -\n"
            "FEN save complete.\n"
            "White(1): White(1): " + TIME_USED + Reply("Black(1): Nc6") +
            "White(2): Black(1): setboard rnbqkbnr/pppp1ppp/8/4p3/8/2N5/PPPPPPPP/R1BQKBNR b KQkq\n"
            "FEN save complete.\n"
            "Black(1): usage:  wild <value>\n"
            "Black(1): sorry, only wild7 implemented at present\n"
            "Black(1): White(1): setboard 4k3/5ppp/8/8/8/8/PPP5/3K4 w -\n"
            "FEN save complete.\n"
            "White(1): White(1): "
            "Black(1): setboard rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3\n"
            "FEN save complete.\n"
            "Black(1): ");
}

// The editor begins with White, "#" empties the board, "c" changes the colour, and "end" or "."
// leaves. Castling rights are worked out from the pieces: Ke1 and Ra1 give Q, and a black king
// without rooks gives none. The second edit removes the white king with xe1, so it is refused as a
// whole and its pawn on e2 is dropped too.
TEST(Position, EditSequences) {
  EXPECT_EQ(Transcript("edit\n#\nKe1\nRa1\nc\nKe8\nend\nsavepos\n"
                       "edit\nPe2\nc\ne4\nxe1\n.\nsavepos\n"),
            "White(1): edit(white): edit(white): edit(white): edit(white): edit(black): edit(black): "
            "White(1): setboard 4k3/8/8/8/8/8/8/R3K3 w Q\n"
            "FEN save complete.\n"
            "White(1): edit(white): edit(white): edit(black): edit(black): edit(black): "
            "illegal position, no white king\n"
            "Illegal position, using normal initial chess position\n"
            "White(1): setboard 4k3/8/8/8/8/8/8/R3K3 w Q\n"
            "FEN save complete.\n"
            "White(1): ");
}

// A bare FEN line works without the setboard keyword, and a missing castling field means no
// rights. The board without kings gets one line for each missing king, and the position set before
// it stays.
TEST(Position, FenLineAndBadFen) {
  EXPECT_EQ(Transcript("8/8/8/4k3/8/8/8/4K3 w\nsavepos\nsetboard 8/8/8/8/8/8/8/8 w\nsavepos\n"),
            "White(1): White(1): setboard 8/8/8/4k3/8/8/8/4K3 w -\n"
            "FEN save complete.\n"
            "White(1): illegal position, no white king\n"
            "illegal position, no black king\n"
            "Illegal position, using normal initial chess position\n"
            "White(1): setboard 8/8/8/4k3/8/8/8/4K3 w -\n"
            "FEN save complete.\n"
            "White(1): ");
}

// A word that matches no keyword is tried as a move, hence "Illegal move". In "zz create" it is
// the second word that decides, and the first is taken as the book file's name. mn 12 shows in the
// next prompt; mn 0 is refused and leaves 12 standing.
TEST(Commands, UnbuiltKeywordsAnswerAndWordsThatAreNoCommandsAreMoves) {
  EXPECT_EQ(Transcript("a\nbo\nboo\nzz create\nt\nwhi\nfla\npos\nhin\nund\ned\nmn\nmn 12\nmn 0\n"),
            "White(1): "                               // a: "accepted", silent
            "White(1): Illegal move: bo\n"            // "bogus" is a word only xboard sends
            "White(1): ERROR -- this must be used on command line only\n"  // "boo" is "bookpath", refused
            "White(1): usage:  <binfile> create <pgn-filename> maxply [minplay] [win/lose %]\n"
            "White(1): "  // "t" is "title", which does nothing
            "White(1): usage:  whisper <level>\n"
            "White(1): Illegal move: fla\n"
            "White(1): Illegal move: pos\n"
            "White(1): Illegal move: hin\n"
            "White(1): Illegal move: und\n"
            "White(1): Illegal move: ed\n"
            "White(1): usage:  mn <number>\n"
            "White(1): move number set to 12\n"
            "White(12): usage:  mn <number>\n"
            "White(12): ");
}

// Each typed word from the table of what the keyword order makes of abbreviations, and
// words that are no commands (read as moves), with what the engine answers.
TEST(Commands, AbbreviationsAnswerAsTheKeywordTheyReach) {
  // White's pieces are drawn as -P-, Black's as <P>, and a dot marks an empty dark square: b6 has
  // one, a6 does not.
  constexpr const char* kStartBoard =
      "\n       +---+---+---+---+---+---+---+---+\n"
      "    8  |<R>|<N>|<B>|<Q>|<K>|<B>|<N>|<R>|\n       +---+---+---+---+---+---+---+---+\n"
      "    7  |<P>|<P>|<P>|<P>|<P>|<P>|<P>|<P>|\n       +---+---+---+---+---+---+---+---+\n"
      "    6  |   | . |   | . |   | . |   | . |\n       +---+---+---+---+---+---+---+---+\n"
      "    5  | . |   | . |   | . |   | . |   |\n       +---+---+---+---+---+---+---+---+\n"
      "    4  |   | . |   | . |   | . |   | . |\n       +---+---+---+---+---+---+---+---+\n"
      "    3  | . |   | . |   | . |   | . |   |\n       +---+---+---+---+---+---+---+---+\n"
      "    2  |-P-|-P-|-P-|-P-|-P-|-P-|-P-|-P-|\n       +---+---+---+---+---+---+---+---+\n"
      "    1  |-R-|-N-|-B-|-Q-|-K-|-B-|-N-|-R-|\n       +---+---+---+---+---+---+---+---+\n"
      "         a   b   c   d   e   f   g   h\n\n";
  // All rows run in one engine, in this order, so a row may not play a move or change the move
  // number: each one is expected at the prompt "White(1): ". One more letter can reach another
  // command: "h" lists the history, "ha" turns pondering on and "has" shows the hash size.
  const struct {
    const char* line;
    // Everything printed between this line's prompt and the next one, with its newlines; empty for
    // a command that says nothing.
    const char* answer;
  } rows[] = {
      {"a", ""},
      {"b", "usage:  batch on|off\n"},
      {"bo", "Illegal move: bo\n"},
      {"c", "usage:  channel <n> [title]\n"},
      {"d", kStartBoard},
      {"e", "pondering disabled.\n"},
      {"fo", "usage:  force <move>\n"},
      {"h", "    white       black\n"},
      {"ha", "pondering enabled.\n"},
      {"has", "hash table memory =    3M bytes.\n"},
      {"l", ""},
      {"lev", "usage:  level <nmoves> <stime> <inc>\n"},
      {"mt", "usage:  smpmt=<threads>\n"},
      {"n", "usage:  name <name>\n"},
      {"p", "usage:  bookpath|perspath|logpath|tbpath <path>\n"},
      {"pe", "usage:  bookpath|perspath|logpath|tbpath <path>\n"},
      {"perft", "usage:  perftest <depth>\n"},
      {"boo", "ERROR -- this must be used on command line only\n"},
      {"r", "Illegal move: r\n"},
      {"re", "usage:  reduce option value\ncurrent values are:\nreduce mindepth 1.0\nreduce value    1.0\n"},
      {"res", "usage:  reset <movenumber>\n"},
      {"s", "usage:  smpgroup <threads>\n"},
      {"set", "usage:  settc <moves> <ctime> <otime>\n"},
      {"t", ""},
      {"ti", ""},
      {"tim", "60 moves/30 minutes primary time control\n60 moves/30 minutes secondary time control\n"},
      {"u", "usage:  usage <percentage>\n"},
      {"w", "usage:  whisper <level>\n"},
      {"whi", "usage:  whisper <level>\n"},
      {"whit", ""},
      {"book", "usage:  book [option] [filename] [maxply] [minplay]\n"},
      {"anything create", "usage:  <binfile> create <pgn-filename> maxply [minplay] [win/lose %]\n"},
      {"hashp", "pawn hash table memory = 1536K bytes.\n"},
      {"reada nofile", "file nofile does not exist.\n"},     {"mn", "usage:  mn <number>\n"},
      {"wi", "usage:  wild <value>\n"},             {"sea", "usage:  search <move>\n"},
      {"ed", "Illegal move: ed\n"},                 {"fla", "Illegal move: fla\n"},
      {"pos", "Illegal move: pos\n"},               {"hin", "Illegal move: hin\n"},
      {"und", "Illegal move: und\n"},               {"pin", "Illegal move: pin\n"},
      {"dep", "Illegal move: dep\n"},               {"blac", "Illegal move: blac\n"},
      {"remov", "Illegal move: remov\n"},           {"whites", "Illegal move: whites\n"},
      {"flag", "usage:  flag on|off\n"},
      {"hint", ""},
      {"ping", "pong \n"},
      {"post", ""},
      {"undo", ""},
      {"remove", ""},
      {"playother", ""},
  };
  std::string input;
  std::string expected;
  // Input and expected text grow together, one prompt and one answer for each row, so a new row
  // needs no change elsewhere.
  for (const auto& row : rows) {
    input += row.line;
    input += "\n";
    expected += "White(1): ";
    expected += row.answer;
  }
  // "m" reaches "move" and "g" "go": the engine plays the side to move each time.
  input += "m\ng\nedi\nend\n";
  // These commands change the game, so they come after the table. "m" plays Nf3 for White and "g"
  // plays Nc6 for Black, which brings the prompt to White(2). Leaving the editor sets the move
  // number back to 1.
  expected += "White(1): " + Reply("White(1): Nf3") + "Black(1): " + Reply("Black(1): Nc6") +
              "White(2): edit(white): White(1): ";
  EXPECT_EQ(GameTranscript(input), expected);
}

// The first three lines hold no word and cost just a prompt each. "/" and "=" separate words as
// blanks do, so mn/7 is mn with the argument 7. KeywordOf in the fuzz test shows the limit: from
// seven slashes on a line is not split at them, which keeps a FEN whole.
TEST(Commands, CommentsBlankLinesAndSlashSplitting) {
  EXPECT_EQ(Transcript("# a comment\n\n \t;;\nmn/7\nmn=8\nsavepos\n"),
            "White(1): White(1): White(1): White(1): move number set to 7\n"
            "White(7): move number set to 8\n"
            "White(8): setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq\n"
            "FEN save complete.\n"
            "White(8): ");
}

// The shell works in the engine's current directory, so the file appears in the test's own.
// CommandFuzz checks the opposite case, where lines handed straight to the interpreter must not
// run a shell.
TEST(Commands, ShellEscapeRunsForConsoleLines) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, "!echo shell-ran > shell.txt\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(ReadWholeFile(directory.File("shell.txt")), "shell-ran\n");
}

// The perft line after quit must never be read: its total or a second prompt would make the output
// longer than the single prompt expected.
TEST(Commands, QuitEndsWithCodeZero) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, "quit\nperft 1\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(FromFirstPrompt(run.output), "White(1): ");
}

}  // namespace
}  // namespace tolvex
