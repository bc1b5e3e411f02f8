// Which files the built engine plays from and learns into: the books it builds itself, and
// books that another program puts in place while it runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/book/book_fixture.h"
#include "tests/control/transcript_support.h"

namespace tolvex::testing {
namespace {

const char* const AFTER_E4_E5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -";

// One game of the engine as white out of the line 1. e4 e5 2. <book move>, with result
// learning only: its +3.00 pawns go to e4 (1.5) and to the second white move (3.0), the two
// book positions that offered a choice.
const std::string LEARNING_GAME = "learn 2\nsd 2\ngo\ne5\nNc6\nNf6\nresult 1-0\n";

std::string Pgn(const std::string& moves, int copies) {
  std::string games;
  for (int i = 0; i < copies; ++i)
    games += "[Event \"Ladder\"]\n[Site \"Quarrow\"]\n[Result \"1-0\"]\n\n" + moves + " 1-0\n\n";
  return games;
}

// Games that build that line with second_move, each move with a rare alternative.
std::string LinePgn(const std::string& second_move) {
  return Pgn("1. e4 e5 2. " + second_move, 40) + Pgn("1. a3 a6", 1) + Pgn("1. e4 e5 2. h3", 1);
}

float Learned(const std::string& book, const std::string& fen, const char* move) {
  LoadTestPosition(fen);
  const FixtureRecord record = RecordOf(book, KeyOfMove(move, 1));
  LoadTestPosition(START_FEN);
  return record.play_count < 0 ? -99.0f : record.learned;
}

bool AllUnlearned(const std::string& book) {
  for (const ReadCluster& cluster : ClustersOf(book))
    for (const FixtureRecord& record : cluster.records)
      if (record.learned != 0) return false;
  return true;
}

class BookFilesTest : public BookTest {
 protected:
  // The line with second_move as a book of its own, each white move with an alternative,
  // and any further records.
  std::string LineBook(const char* second_move, std::vector<FixtureRecord> more = {}) {
    LoadTestPosition(START_FEN);
    const std::uint64_t e4 = KeyOfMove("e4", 1), a3 = KeyOfMove("a3", 1);
    LoadTestPosition("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
    const std::uint64_t e5 = KeyOfMove("e5", 0);
    LoadTestPosition(AFTER_E4_E5);
    const std::uint64_t second = KeyOfMove(second_move, 1), h3 = KeyOfMove("h3", 1);
    LoadTestPosition(START_FEN);
    more.insert(more.end(), {{e4, 40, BOTH_RESULTS, 0},
                             {a3, 1, BOTH_RESULTS, 0},
                             {e5, 40, BOTH_RESULTS, 0},
                             {second, 40, BOTH_RESULTS, 0},
                             {h3, 1, BOTH_RESULTS, 0}});
    return LayOutBook(more);
  }
  EngineRun Session(const std::string& input, const std::filesystem::path& bookpath) {
    return RunEngine(directory_, input, {}, {{"TOLVEX_BOOK_PATH", bookpath.string()}});
  }
};

// A book built by the engine replaces only the book that is read from the file it built:
// "books create" leaves book.bin as the book learned into, and "book create" with bookpath
// elsewhere leaves bookpath's book.bin in use.
TEST_F(BookFilesTest, ACreatedBookReplacesOnlyTheBookReadFromItsFile) {
  const struct {
    const char* subfolder;  // bookpath below the engine's directory, or "" for the directory
    const char* command;
    const char* built;
  } cases[] = {
      {"", "books create fav.pgn 20", "books.bin"},
      {"library", "book create fav.pgn 20", "book.bin"},
  };
  for (const auto& c : cases) {
    const std::filesystem::path bookpath = directory_.path() / c.subfolder;
    std::filesystem::create_directories(bookpath);
    WriteWholeFile((bookpath / "book.bin").string(), LineBook("Nf3"));
    WriteWholeFile(directory_.File("fav.pgn"), Pgn("1. e4 {play 50} e5 2. Nf3 {play 50}", 1));
    // The built file is copied as the command left it, to compare after the game.
    const EngineRun run = Session(std::string(c.command) + "\n!cp " + c.built + " built.copy\n" + LEARNING_GAME +
                                      "quit\n",
                                  bookpath);
    EXPECT_NE(run.output.find("White(2): Nf3\n"), std::string::npos) << c.command << run.output;
    const std::string main_book = ReadWholeFile((bookpath / "book.bin").string());
    EXPECT_FLOAT_EQ(Learned(main_book, START_FEN, "e4"), 1.5f) << c.command;
    EXPECT_FLOAT_EQ(Learned(main_book, AFTER_E4_E5, "Nf3"), 3.0f) << c.command;
    const std::string built = ReadWholeFile(directory_.File(c.built));
    EXPECT_TRUE(built == ReadWholeFile(directory_.File("built.copy"))) << c.command;
    EXPECT_TRUE(AllUnlearned(built)) << c.command;
  }
}

// A book.bin put in place between two games, by a second engine that builds it or by a
// rename, gives the next game's book moves and takes its learning.
TEST_F(BookFilesTest, ABookReplacedBetweenGamesIsPlayedAndLearnedInto) {
  WriteWholeFile(directory_.File("next.pgn"), LinePgn("Bc4"));
  WriteWholeFile(directory_.File("build.input"), "book create next.pgn 20\nquit\n");
  const std::vector<std::string> replacements = {
      "!mv next.bin book.bin",
      std::string("!").append(ShellQuote(TOLVEX_BINARY)).append(" < build.input > build.output 2>&1"),
  };
  for (const std::string& replacement : replacements) {
    WriteWholeFile(directory_.File("book.bin"), LineBook("Nf3"));
    WriteWholeFile(directory_.File("next.bin"), LineBook("Bc4"));
    const EngineRun run =
        Session(LEARNING_GAME + replacement + "\nnew\n" + LEARNING_GAME + "quit\n", directory_.path());
    const std::size_t second_game =
        run.output.find("book learning disabled", run.output.find("book learning disabled") + 1);
    ASSERT_NE(second_game, std::string::npos) << replacement << run.output;
    EXPECT_NE(run.output.rfind("White(2): Nf3\n", second_game), std::string::npos) << replacement << run.output;
    EXPECT_NE(run.output.find("book moves {Bc4}\n", second_game), std::string::npos) << replacement << run.output;
    EXPECT_NE(run.output.find("White(2): Bc4\n", second_game), std::string::npos) << replacement << run.output;
    const std::string book = ReadWholeFile(directory_.File("book.bin"));
    EXPECT_FLOAT_EQ(Learned(book, START_FEN, "e4"), 1.5f) << replacement;
    EXPECT_FLOAT_EQ(Learned(book, AFTER_E4_E5, "Bc4"), 3.0f) << replacement;
  }
}

// A book.bin replaced after start-up gives the first game's first book move.
TEST_F(BookFilesTest, ABookReplacedBeforeTheFirstBookMoveGivesIt) {
  LoadTestPosition(START_FEN);
  WriteWholeFile(directory_.File("book.bin"), LineBook("Nf3"));
  WriteWholeFile(directory_.File("next.bin"), LayOutBook({{KeyOfMove("d4", 1), 40, BOTH_RESULTS, 0}}));
  const EngineRun run = Session("!mv next.bin book.bin\nsd 1\ngo\nquit\n", directory_.path());
  EXPECT_NE(run.output.find("book moves {d4}\n"), std::string::npos) << run.output;
}

// A book.bin replaced during a game takes the game's learning, though its clusters lie
// elsewhere in the file (a cluster in front of them moves them on).
TEST_F(BookFilesTest, ABookReplacedDuringAGameTakesItsLearning) {
  WriteWholeFile(directory_.File("book.bin"), LineBook("Nf3"));
  WriteWholeFile(directory_.File("next.bin"), LineBook("Nf3", {{1, 1, BOTH_RESULTS, 0}}));
  const EngineRun run = Session("learn 2\nsd 2\ngo\ne5\n!mv next.bin book.bin\nNc6\nNf6\nresult 1-0\nquit\n",
                                directory_.path());
  EXPECT_NE(run.output.find("White(2): Nf3\n"), std::string::npos) << run.output;
  const std::string book = ReadWholeFile(directory_.File("book.bin"));
  EXPECT_FLOAT_EQ(Learned(book, START_FEN, "e4"), 1.5f);
  EXPECT_FLOAT_EQ(Learned(book, AFTER_E4_E5, "Nf3"), 3.0f);
}

}  // namespace
}  // namespace tolvex::testing
