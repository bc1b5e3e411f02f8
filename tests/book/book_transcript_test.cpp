// The built engine with a small book: its first moves come from it, the book commands answer,
// and result learning writes into the file.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "book/book_records.h"
#include "tests/book/book_fixture.h"
#include "tests/control/transcript_support.h"

namespace tolvex::testing {
namespace {

// The fixture writes a book into the test directory and then runs the built engine as a separate
// process, with the directory handed over in its environment. Keys are computed in the test
// process, so the position loaded here matters only for KeyOfMove and never reaches the engine.
class BookTranscriptTest : public BookTest {
 protected:
  EngineRun Session(const std::string& input) {
    return RunEngine(directory_, input, {}, {{"TOLVEX_BOOK_PATH", directory_.path().string()}});
  }
  // One line: 1. e4 e5 2. Nf3, each with one alternative that is never chosen (a "?").
  void WriteOpeningBook() {
    // A move's key depends on the position it is played from, so each pair is computed while its
    // own position is loaded. The second argument is 1 for White's moves and 0 for Black's.
    const std::uint64_t e4 = KeyOfMove("e4", 1), a3 = KeyOfMove("a3", 1);
    LoadTestPosition("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
    const std::uint64_t e5 = KeyOfMove("e5", 0), a6 = KeyOfMove("a6", 0);
    LoadTestPosition("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -");
    const std::uint64_t nf3 = KeyOfMove("Nf3", 1), h3 = KeyOfMove("h3", 1);
    // The start position is put back because callers ask for the key of e4 afterwards.
    LoadTestPosition(START_FEN);
    WriteWholeFile(directory_.File("book.bin"), LayOutBook({{e4, 40, BOTH_RESULTS, 0},
                                                            {a3, 1, BOTH_RESULTS, 0},
                                                            {e5, 40, BOTH_RESULTS, 0},
                                                            {a6, 1, BOTH_RESULTS, 0},
                                                            {nf3, 40, BOTH_RESULTS, 0},
                                                            {h3, 1, BOTH_RESULTS, 0}}));
  }
};

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Reads the score straight from the file's bytes, independently of the engine's own decoder: index
// slot, then cluster offset, then count, then 16-byte records with the key at 0 and the score at
// 12. The second record, for example, starts 20 bytes into the cluster. The copies take the bytes
// in host order, which suits a little-endian machine.
float LearnedValue(const std::string& book, std::uint64_t key) {
  const std::size_t slot_at = 4 * static_cast<std::size_t>(key >> 49);
  std::uint32_t offset = 0, count = 0;
  std::memcpy(&offset, book.data() + slot_at, 4);
  std::memcpy(&count, book.data() + offset, 4);
  for (std::uint32_t i = 0; i < count; ++i) {
    const char* record = book.data() + offset + 4 + 16 * i;
    std::uint64_t record_key = 0;
    std::memcpy(&record_key, record, 8);
    if (record_key != key) continue;
    float learned = 0;
    std::memcpy(&learned, record + 12, 4);
    return learned;
  }
  // No score expected by these tests equals -99, so a missing record fails the comparison instead
  // of passing as an unlearned 0.
  return -99;
}

TEST_F(BookTranscriptTest, TheFirstMovesComeFromTheBookAndTheResultIsLearned) {
  WriteOpeningBook();
  // "learn 2" switches book learning off and result learning on, so the scores checked below come
  // from the "result" line alone. The engine plays White from "go" on, and the moves in between
  // are Black's replies.
  const EngineRun run = Session("learn 2\nsd 2\ngo\ne5\nNc6\nNf6\nresult 1-0\nquit\n");
  EXPECT_TRUE(Holds(run.output,
                    "White(1): book learning disabled\nresult learning enabled\nWhite(1): search depth set to "
                    "2.\nWhite(1):                book moves {e4}\n"
                    "               book   0.0s     97%    e4 e5\n"))
      << run.output;
  EXPECT_TRUE(Holds(run.output,
                    "Black(1):               time used:   0.00\n"
                    "               book moves {Nf3}\n"
                    "               book   0.0s     97%    Nf3\n"))
      << run.output;
  EXPECT_TRUE(Holds(run.output, "White(2): Nf3\n")) << run.output;
  EXPECT_TRUE(Holds(run.output, "Black(4): LearnBook() executed\nBlack(4): ")) << run.output;
  // Two book positions, each offering two moves: the later one takes the larger share.
  const std::string book = ReadWholeFile(directory_.File("book.bin"));
  EXPECT_FLOAT_EQ(LearnedValue(book, KeyOfMove("e4", 1)), 1.5f);
  // Nf3 and h3 were stored from the position after 1. e4 e5, so it must be loaded again to get the
  // same keys.
  LoadTestPosition("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -");
  EXPECT_FLOAT_EQ(LearnedValue(book, KeyOfMove("Nf3", 1)), 3.0f);
  // h3 shares a cluster with Nf3 but was not played, so its score must stay untouched.
  EXPECT_FLOAT_EQ(LearnedValue(book, KeyOfMove("h3", 1)), 0.0f);
}

TEST_F(BookTranscriptTest, BookCommandsAndACorruptBook) {
  std::string bytes = LayOutBook({{KeyOfMove("e4", 1), 3, BOTH_RESULTS, 0}});
  // This is the third byte of a count stored low byte first, so the one record becomes 0x007F0001,
  // that is 8323073 records.
  bytes[131072 + 2] = 0x7F;  // a record count far beyond the file
  WriteWholeFile(directory_.File("book.bin"), bytes);
  const EngineRun run =
      Session("bookw freq 0.5\nbookw\nlearn 1\nlearn 0.5 2\nlearn clear\nbook width 2\nsd 1\ngo\nbook on\nquit\n");
  // The doubled prompt shows that "bookw freq 0.5" answers nothing. The error stands between the
  // answers to "learn 0.5 2" and "book width 2", so it is "learn clear", not the later "go", that
  // reads the damaged cluster and reports it.
  EXPECT_TRUE(Holds(run.output,
                    "White(1): White(1): frequency (freq)..............0.50\n"
                    "static evaluation (eval)......0.10\n"
                    "learning (learn)..............1.00\n"
                    "White(1): book learning enabled\nresult learning disabled\n"
                    "White(1): learning trigger =    0.50\nlearning cutoff =    2.00\n"
                    "White(1): ERROR!  book.bin is corrupt or truncated, it is disabled.\n"
                    "White(1): choose from 2 best moves.\n"))
      << run.output;
  // This rules out only the two lines directly after one another; either may appear elsewhere in
  // the output.
  EXPECT_TRUE(Holds(run.output,
                    "White(1): ERROR!  book.bin is corrupt or truncated, it is disabled.\n"
                    "book file enabled.\n") == false)
      << run.output;
}

// "bk" in xboard mode lists the book moves of each position with their shares of the play
// counts: the moves the book move choice keeps (a move that its side never won with is not
// among them), or a line that says there are none.
TEST_F(BookTranscriptTest, BkListsTheBookMovesOfThePosition) {
  auto game = [](const char* result, const char* moves) {
    return std::string("[Event \"Ladder\"]\n[Site \"Quarrow\"]\n[Result \"") + result + "\"]\n\n" + moves + " " +
           result + "\n\n";
  };
  WriteWholeFile(directory_.File("games.pgn"), game("1-0", "1. e4 e5 2. Nf3") + game("1-0", "1. e4 e5 2. Nf3") +
                                                   game("0-1", "1. e4 c5 2. Nf3") + game("1-0", "1. d4 d5"));
  const EngineRun run = Session(
      "book create games.pgn 20\nxboard\nprotover 2\nnew\nbk\nforce\ne4\nbk\ne5\nbk\nNf3\nbk\nquit\n");
  const std::size_t listed = run.output.find(FEATURES);
  ASSERT_NE(listed, std::string::npos) << run.output;
  EXPECT_EQ(run.output.substr(listed + std::strlen(FEATURES)),
            "tellicsnoalias set 1 Tolvex v21.6 RV (1 cpus)\n"
            "\te4 75%\n\td4 25%\n\n"
            "\tc5 33%\n\n"
            "\tNf3 100%\n\n"
            "\tno book moves\n\n");
  // The moves the engine itself chooses from at the start.
  const EngineRun console = Session("sd 1\ngo\nquit\n");
  EXPECT_TRUE(Holds(console.output, "               book moves {e4, d4}\n")) << console.output;
}

}  // namespace
}  // namespace tolvex::testing
