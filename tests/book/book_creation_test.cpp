// Books built by the engine from PGN: the exact bytes of a one-game book, the counting and
// filtering rules, and creations that fail and keep the old book.
#include "book/book_creation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "book/book_settings.h"
#include "book/book_sort_runs.h"
#include "tests/book/book_fixture.h"
#include "tests/control/transcript_support.h"

namespace tolvex::testing {
namespace {

// Six plies, so LineKeys gives six keys for this line, one for the position after each move; the
// byte test expects one record for each.
const std::vector<std::string> SPANISH = {"e4", "e5", "Nf3", "Nc6", "Bb5", "a6"};

std::string Game(const std::string& result, const std::string& moves, const std::string& extra_tags = "") {
  return "[Event \"Club match\"]\n[Site \"Fennick\"]\n" + extra_tags + "[Result \"" + result + "\"]\n\n" + moves + " " +
         result + "\n\n";
}

class BookCreationTest : public BookTest {
 protected:
  // Runs the engine on the command with games.pgn holding the text; the engine's own output
  // from its first prompt on, times masked.
  std::string Create(const std::string& pgn, const std::string& command) {
    // The command names games.pgn without a directory, and TOLVEX_BOOK_PATH points at the same
    // test directory, so the input and the finished book lie side by side and Book() can read the
    // result.
    WriteWholeFile(directory_.File("games.pgn"), pgn);
    const EngineRun run =
        RunEngine(directory_, command + "\nquit\n", {}, {{"TOLVEX_BOOK_PATH", directory_.path().string()}});
    // Whatever is printed before the first prompt is cut off, so that tests can compare the rest
    // exactly. If no prompt came, the whole output is returned, and the failure message then shows
    // what the engine said instead.
    const std::size_t prompt = run.output.find("White(1): ");
    return tolvex::MaskTimes(prompt == std::string::npos ? run.output : run.output.substr(prompt));
  }
  std::string Book(const std::string& name = "book.bin") const { return ReadWholeFile(directory_.File(name)); }
};

// The parameters stand in the order in which the report prints them. The win/lose limit is passed
// as text because it must match the printed decimal form, such as "50.0". The elapsed time is
// written as <t>, the mark that MaskTimes leaves, so this matches output from Create but not raw
// engine output.
std::string Summary(int parsed, int games, int errors, int maxply_dropped, int maxply, int minplay_dropped, int minplay,
                    int win_lose_dropped, const char* win_lose, int unique, int deepest, int longest) {
  char text[1024];
  std::snprintf(text, sizeof(text),
                "\n\nparsed %d moves (%d games).\nfound %d errors during parsing.\n"
                "discarded %d moves (maxply=%d).\ndiscarded %d moves (minplayed=%d).\n"
                "discarded %d moves (win/lose=%s%%).\nbook contains %d unique positions.\n"
                "deepest book line was %d plies.\nlongest cluster of moves was %d.\n"
                "time used: <t> elapsed.\n",
                parsed, games, errors, maxply_dropped, maxply, minplay_dropped, minplay, win_lose_dropped, win_lose,
                unique, deepest, longest);
  return text;
}

// Pins the file layout as a whole: the expected book is laid out from computed keys and compared
// byte for byte, then size and ending are checked separately.
TEST_F(BookCreationTest, OneGameBookByteByByte) {
  const std::string pgn = ReadWholeFile(std::string(TOLVEX_FIXTURES) + "/book-one-game.pgn");
  const std::string output = Create(pgn, "book create games.pgn 30");
  EXPECT_EQ(output,
            "White(1): parsing pgn move file (100k moves/dot)\nS  <done>\n"
            "merging sorted files (1) (100k/dot)\n" +
                Summary(6, 1, 0, 0, 30, 0, 0, 0, "0.0", 6, 6, 1) + "White(1): ");
  std::vector<FixtureRecord> records;
  // Each move of the game is recorded once, moves of both colours alike, and all carry 0x80, the
  // flag of a 1-0 result. The flag tells who won the game, not who made the move.
  for (const std::uint64_t key : LineKeys(START_FEN, SPANISH)) records.push_back({key, 1, 0x80, 0});
  const std::string book = Book();
  EXPECT_TRUE(book == LayOutBook(records));
  const std::size_t clusters = ClustersOf(book).size();
  // The clusters begin at 131072, each costs 4 bytes besides its records, a record takes 16 bytes,
  // and 4 bytes close the file. With six clusters of one record this is 131072 + 24 + 96 + 4 =
  // 131196.
  EXPECT_EQ(book.size(), 131072 + 4 * clusters + 16 * 6 + 4);
  // The length 4 has to be given: built from the literal alone, the string would stop at its first
  // zero byte.
  EXPECT_EQ(book.substr(book.size() - 4), std::string("\x06\x00\x15\x00", 4));
}

// One record gathers the three games: the play count adds up while the flags are combined bit by
// bit. 1-0 gives 0x80, the draw 0x40 and 0-1 0x20, together 0xE0; the "!?" in the third game adds
// 0x0A, though the other two games carry no mark.
TEST_F(BookCreationTest, CountsFlagsAndResultsOfAMovePlayedInSeveralGames) {
  const std::string pgn = Game("1-0", "1. e4 e5") + Game("0-1", "1. e4 c5") + Game("1/2-1/2", "1. e4!? e6");
  Create(pgn, "book create games.pgn 30");
  const std::vector<std::uint64_t> keys = LineKeys(START_FEN, {"e4"});
  const FixtureRecord e4 = RecordOf(Book(), keys[0]);
  EXPECT_EQ(e4.play_count, 3);
  EXPECT_EQ(e4.flags, 0xE0 | 0x0A);
}

// The limits are applied in turn: maxply 1 drops the reply in each of the 11 games, minplay 2
// drops e4, and 50% drops d4. The percentage sets wins against losses, not against games: d4 has
// 1/3, about 33%, and c4 has 2/4, exactly 50%, which is enough to stay. Against all games c4 would
// have 2/6 and fall out as well.
TEST_F(BookCreationTest, MinplayAndWinLoseFilters) {
  // d4: one win, three losses (dropped at 50%); c4: two wins, four losses (kept); e4 once.
  std::string pgn = Game("1-0", "1. e4 e5") + Game("1-0", "1. d4 d5");
  for (int i = 0; i < 3; ++i) pgn += Game("0-1", "1. d4 d5");
  for (int i = 0; i < 2; ++i) pgn += Game("1-0", "1. c4 c5");
  for (int i = 0; i < 4; ++i) pgn += Game("0-1", "1. c4 c5");
  const std::string output = Create(pgn, "book create games.pgn 1 2 50");
  // The first 11 counts the moves within maxply, the later 11 those beyond it. The other two
  // filters count positions instead of games, so d4 adds 1 to its total although it was played
  // four times.
  EXPECT_NE(output.find(Summary(11, 11, 0, 11, 1, 1, 2, 1, "50.0", 1, 1, 1)), std::string::npos) << output;
  const std::string book = Book();
  EXPECT_EQ(RecordOf(book, LineKeys(START_FEN, {"c4"})[0]).play_count, 6);
  // A play count of -1 is how RecordOf reports a key that the book does not hold.
  EXPECT_EQ(RecordOf(book, LineKeys(START_FEN, {"d4"})[0]).play_count, -1);
  EXPECT_EQ(RecordOf(book, LineKeys(START_FEN, {"e4"})[0]).play_count, -1);
}

// Each move was played once and minplay is 2, so both records go, yet their two clusters remain
// with no records in them. The first still starts at 131072, where the clusters begin.
TEST_F(BookCreationTest, ASlotWhoseMovesWereAllDroppedKeepsAnEmptyCluster) {
  Create(Game("1-0", "1. e4 e5"), "book create games.pgn 30 2");
  const std::vector<ReadCluster> clusters = ClustersOf(Book());
  ASSERT_EQ(clusters.size(), 2u);
  EXPECT_TRUE(clusters[0].records.empty());
  EXPECT_EQ(clusters[0].offset, 131072);
}

TEST_F(BookCreationTest, RepetitionsCountTwiceAndMaxplyCountsTheRest) {
  // Seven plies against a limit of 5: the third Nf6 and e4 are plies 6 and 7 and make up the two
  // discarded moves. Nf3 is played at plies 1 and 5, both within the limit, and reaches the same
  // key each time, hence its count of 2.
  const std::string output = Create(Game("*", "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. e4"), "book create games.pgn 5");
  EXPECT_NE(output.find("discarded 2 moves (maxply=5)."), std::string::npos) << output;
  const FixtureRecord nf3 = RecordOf(Book(), LineKeys(START_FEN, {"Nf3"})[0]);
  EXPECT_EQ(nf3.play_count, 2);
  EXPECT_EQ(nf3.flags, 0xA0);  // an unknown result counts for both sides
}

// The king on e1 cannot reach e3 in one move. Reading of that game stops there, so Nc6 is not
// counted either: e4, e5, d4 and d5 make the 4 parsed moves, and both games count although one
// failed.
TEST_F(BookCreationTest, AnIllegalMoveEndsItsGameAndTheNextIsRead) {
  const std::string pgn = Game("1-0", "1. e4 e5 2. Ke3 Nc6") + Game("0-1", "1. d4 d5");
  const std::string output = Create(pgn, "book create games.pgn 30");
  EXPECT_NE(output.find("ERROR!  move 2: Ke3 is illegal (line 5)\n"), std::string::npos) << output;
  // Rank 5 of the printed board shows black's pawn on e5, so the diagram is the position before
  // the refused move.
  EXPECT_NE(output.find("    5  | . |   | . |   |<P>|   | . |   |\n"), std::string::npos) << output;
  EXPECT_NE(output.find(Summary(4, 2, 1, 0, 30, 0, 0, 0, "0.0", 4, 2, 2)), std::string::npos) << output;
  EXPECT_EQ(RecordOf(Book(), LineKeys(START_FEN, {"d4"})[0]).play_count, 1);
}

// Both games open with e4 but from different positions, so the keys differ. If the tag carried
// over, the second e4 would land on the first key, giving it a count of 2 and leaving the standard
// one absent.
TEST_F(BookCreationTest, AFenTagHoldsForItsOwnGameOnly) {
  const char* fen = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";
  const std::string pgn = Game("1-0", "1. e4 Kd7", std::string("[FEN \"") + fen + "\"]\n") + Game("0-1", "1. e4 e5");
  Create(pgn, "book create games.pgn 30");
  const std::string book = Book();
  EXPECT_EQ(RecordOf(book, LineKeys("4k3/8/8/8/8/8/4P3/4K3 w - -", {"e4"})[0]).play_count, 1);
  const FixtureRecord standard = RecordOf(book, LineKeys(START_FEN, {"e4"})[0]);
  EXPECT_EQ(standard.play_count, 1);
  // 0x20 alone is the mark of the 0-1 game; the 1-0 game with the tag has added nothing to this
  // record.
  EXPECT_EQ(standard.flags, 0x20);
}

// A FEN tag gives its game the side to move too: a game that black begins is read from
// black's move, and the game after it from white's again.
TEST_F(BookCreationTest, AFenTagGivesItsGameTheSideToMove) {
  // The line lists the moves in the order played, starting with the side to move in the FEN, since
  // LineKeys replays them from there.
  const struct {
    const char* fen;
    const char* moves;
    std::vector<std::string> line;
  } cases[] = {
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "1. e4 Kd7", {"e4", "Kd7"}},
      {"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", "1... Kd7 2. e4", {"Kd7", "e4"}},
  };
  for (const auto& c : cases) {
    const std::string pgn =
        Game("1-0", c.moves, std::string("[FEN \"") + c.fen + "\"]\n") + Game("0-1", "1. e4 e5");
    const std::string output = Create(pgn, "book create games.pgn 30");
    EXPECT_NE(output.find("found 0 errors during parsing.\n"), std::string::npos) << c.fen << "\n" << output;
    const std::string book = Book();
    for (const std::uint64_t key : LineKeys(c.fen, c.line)) EXPECT_EQ(RecordOf(book, key).play_count, 1) << c.fen;
    // Index 1 is the key after e5. It exists in the book only if the second game was read with
    // white to begin and both of its moves were accepted.
    EXPECT_EQ(RecordOf(book, LineKeys(START_FEN, {"e4", "e5"})[1]).play_count, 1) << c.fen;
  }
}

// A null move ("--"), as a saved game writes a pass, hands the move to the other side and
// is no book move; the square a pawn passed over is then no one's to take. A side in check
// cannot pass.
TEST_F(BookCreationTest, ANullMoveHandsTheMoveOver) {
  // The position after the pass is written out by hand with black to move and no en passant
  // square. In the second case d5 has just passed over d6; if that square outlived the pass, the
  // key after it could differ from the expected one. The parsed totals leave the pass out: e4, e5,
  // Nf6 and d4 make 4.
  const struct {
    const char* moves;
    const char* after_pass;
    std::vector<std::string> line;
    int parsed;
  } cases[] = {
      {"1. e4 e5 2. -- Nf6 3. d4", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -", {"Nf6", "d4"}, 4},
      {"1. e4 Nf6 2. e5 d5 3. -- Ne4", "rnbqkb1r/ppp1pppp/5n2/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq -", {"Ne4"}, 5},
  };
  for (const auto& c : cases) {
    const std::string output = Create(Game("1-0", c.moves), "book create games.pgn 30");
    EXPECT_NE(output.find("parsed " + std::to_string(c.parsed) + " moves (1 games).\nfound 0 errors"), std::string::npos)
        << c.moves << "\n" << output;
    const std::string book = Book();
    for (const std::uint64_t key : LineKeys(c.after_pass, c.line)) EXPECT_EQ(RecordOf(book, key).play_count, 1) << c.moves;
  }
  // With the f-pawn on f6, the diagonal from h5 through g6 and f7 to e8 is open, so black is in
  // check when the pass comes.
  const std::string output = Create(Game("1-0", "1. e4 f6 2. Qh5+ -- 3. Qxe8"), "book create games.pgn 30");
  EXPECT_NE(output.find("ERROR!  move 2: -- is illegal (line 5)\n"), std::string::npos) << output;
}

// Neither the set-up of the game being played nor the FEN tag of a game before (one without
// moves) is the start of a game read: without a FEN tag of its own it starts from the
// standard position.
TEST_F(BookCreationTest, AGameWithoutAFenTagStartsFromTheStandardPosition) {
  const std::string standard_game = Game("0-1", "1. e4 e5 2. Nf3");
  const std::string fen_tag = "[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n";
  // The second input puts a game with a FEN tag but no moves in front. It still counts as a game,
  // hence 2, while the parsed moves stay at 3.
  const struct {
    std::string pgn;
    std::string before;
    int games;
  } cases[] = {
      {standard_game, "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\n", 1},
      {"[Event \"Club match\"]\n[Site \"Fennick\"]\n" + fen_tag + "\n" + standard_game, "", 2},
  };
  for (const auto& c : cases) {
    const std::string output = Create(c.pgn, c.before + "book create games.pgn 30");
    EXPECT_NE(output.find(Summary(3, c.games, 0, 0, 30, 0, 0, 0, "0.0", 3, 3, 1)), std::string::npos) << output;
    EXPECT_EQ(RecordOf(Book(), LineKeys(START_FEN, {"e4", "e5"})[1]).play_count, 1) << c.pgn;
  }
}

// Creation replays other games on the board, their tags and set-ups included; the game it
// runs in goes on as it was: position, side to move, move number, record and tags.
TEST_F(BookCreationTest, CreationDuringAGameLeavesThatGameAsItWas) {
  const std::string pgn = Game("1-0", "1. Kd2 Kd7", "[White \"Orrin, Tam\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n") +
                          Game("0-1", "1. e4 e5", "[Black \"Pell, Ivo\"]\n");
  WriteWholeFile(directory_.File("games.pgn"), pgn);
  const std::string game = "sd 1\nd4\npgn White Ada Brook\n";
  // These three commands print position, tags and moves. They run before and after the creation,
  // so any state it failed to put back shows up as a difference in text.
  const std::string saves = "savepos\nsavegame\nhistory\n";
  const EngineRun run = RunEngine(directory_, game + saves + "book create games.pgn 30\n" + saves + "quit\n", {},
                                  {{"TOLVEX_BOOK_PATH", directory_.path().string()}});
  const std::string output = run.output;
  const std::size_t created = output.find(" elapsed.\n");
  ASSERT_NE(created, std::string::npos) << output;
  // The prompt has reached move 2 because d4 was answered by the engine. The search for the second
  // copy starts at the end of the creation report, so it cannot find the first one again.
  const std::size_t before = output.find("White(2): setboard");
  ASSERT_LT(before, created) << output;
  const std::size_t after = output.find("White(2): setboard", created);
  ASSERT_NE(after, std::string::npos) << output;
  // This stretch runs from the first saved position up to the creation's first output and thus
  // includes the prompt in between. Only as many characters are compared afterwards, as the second
  // copy is followed by the output of quit.
  const std::string before_text = output.substr(before, output.find("parsing pgn") - before);
  EXPECT_EQ(output.substr(after, before_text.size()), before_text) << output;
  // The space before the closing quote is expected: the tag value is stored with a space after its
  // last word.
  EXPECT_NE(before_text.find("[White \"Ada Brook \"]\n"), std::string::npos) << before_text;
  EXPECT_NE(before_text.find("\n1. d4 "), std::string::npos) << before_text;
}

// The name of the book decides what its play count means. In books.bin it holds the play values
// from the comments, combined as bits: 5 | 66 = 71. In mybook.bin the same comments are passed
// over and the two games give 2.
TEST_F(BookCreationTest, KindsOfBookByName) {
  const std::string pgn = Game("1-0", "1. e4 {play 5} e5") + Game("1-0", "1. e4 {play 66} c5");
  Create(pgn, "books create games.pgn 30");
  EXPECT_EQ(RecordOf(Book("books.bin"), LineKeys(START_FEN, {"e4"})[0]).play_count, 5 | 66);
  Create(pgn, "mybook create games.pgn 30");
  EXPECT_EQ(RecordOf(Book("mybook.bin"), LineKeys(START_FEN, {"e4"})[0]).play_count, 2);
}

TEST_F(BookCreationTest, FailedCreationsKeepTheOldBook) {
  const std::string old_book = LayOutBook({{LineKeys(START_FEN, {"d4"})[0], 7, 0xA0, 0}});
  const std::string one_game = Game("1-0", "1. e4 e5");
  // The cases are a missing maxply, a missing input file, a maxply of 0, which leaves no move to
  // store, and an empty input. The messages are whole outputs, so an extra line fails the test
  // too.
  const struct {
    std::string pgn, command, message;
  } cases[] = {
      {one_game, "book create games.pgn",
       "White(1): usage:  <binfile> create <pgn-filename> maxply [minplay] [win/lose %]\nWhite(1): "},
      {one_game, "book create missing.pgn 30", "White(1): file missing.pgn does not exist.\nWhite(1): "},
      {one_game, "book create games.pgn 0",
       "White(1): parsing pgn move file (100k moves/dot)\nS  <done>\nERROR - empty input PGN file\nWhite(1): "},
      {"", "book create games.pgn 30",
       "White(1): parsing pgn move file (100k moves/dot)\nend-of-file reached\nend-of-file reached\nS  <done>\n"
       "ERROR - empty input PGN file\nWhite(1): "},
  };
  for (const auto& c : cases) {
    // The old book is written afresh for each case, so that damage done by one case cannot show up
    // in the next.
    WriteWholeFile(directory_.File("book.bin"), old_book);
    EXPECT_EQ(Create(c.pgn, c.command), c.message) << c.command;
    EXPECT_TRUE(Book() == old_book) << c.command;
  }
  for (const auto& entry : std::filesystem::directory_iterator(directory_.path()))
    EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos) << entry.path();
}

// Runs the book command inside the test process, in the test directory: for names the
// interpreter would split at '/', and for the run size only the process can change.
std::string CreateHere(const std::filesystem::path& directory, const char* name, const char* maxply) {
  // The current directory belongs to the whole process, so it is put back before returning; other
  // tests would otherwise resolve relative names in this test's directory.
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(directory);
  // The command takes writable words, so the texts are copied into buffers. A name longer than 63
  // characters would be cut short.
  char storage[4][64] = {};
  char* words[4] = {storage[0], storage[1], storage[2], storage[3]};
  std::snprintf(storage[0], 64, "%s", name);
  std::snprintf(storage[1], 64, "create");
  std::snprintf(storage[2], 64, "games.pgn");
  std::snprintf(storage[3], 64, "%s", maxply);
  ::testing::internal::CaptureStdout();
  ExecuteBookCommand(words, 4, RootBlock());
  const std::string output = ::testing::internal::GetCapturedStdout();
  std::filesystem::current_path(saved);
  return output;
}

// The five lines have 6, 6, 4, 6 and 6 plies, and each is played in two games: 56 records. In runs
// of 3 that makes 18 full runs and one of 2, the 19 expected in the output.
TEST_F(BookCreationTest, ManySmallRunsMergeIntoTheSameBook) {
  std::string pgn;
  for (const char* line : {"1. e4 e5 2. Nf3 Nc6 3. Bb5 a6", "1. e4 c5 2. Nf3 d6 3. d4 cxd4", "1. d4 d5 2. c4 e6",
                           "1. e4 e5 2. Nf3 Nf6 3. Nxe5 d6", "1. c4 e5 2. Nc3 Nf6 3. Nf3 Nc6"})
    pgn += Game("1-0", line) + Game("0-1", line);
  WriteWholeFile(directory_.File("games.pgn"), pgn);
  CreateHere(directory_.path(), "whole", "30");
  const std::string whole = Book("whole.bin");
  book_sort_run_records = 3;
  const std::string output = CreateHere(directory_.path(), "pieces", "30");
  // The run size is a global, so it is reset before the checks; a small value left behind would
  // slow or stop later creations in this process.
  book_sort_run_records = BOOK_SORT_RECORDS;
  EXPECT_NE(output.find("merging sorted files (19) (100k/dot)\n"), std::string::npos) << output;
  EXPECT_TRUE(Book("pieces.bin") == whole);
  // 131076 is the 131072 bytes before the clusters plus the closing 4, a book with no moves. The
  // check rules out that two empty books were found equal.
  EXPECT_GT(whole.size(), 131076u);
}

// Twenty games of 6 plies give 120 records, and with one record to a run that is 120 runs, well
// above 99.
TEST_F(BookCreationTest, MoreThan99RunsAreRefused) {
  std::string pgn;
  for (int i = 0; i < 20; ++i) pgn += Game("1-0", "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6");
  WriteWholeFile(directory_.File("games.pgn"), pgn);
  const std::string old_book = LayOutBook({});
  WriteWholeFile(directory_.File("book.bin"), old_book);
  book_sort_run_records = 1;
  const std::string output = CreateHere(directory_.path(), "book", "30");
  book_sort_run_records = BOOK_SORT_RECORDS;
  EXPECT_NE(output.find("ERROR!  more than 99 sort files would be needed, book not created.\n"), std::string::npos)
      << output;
  EXPECT_TRUE(Book() == old_book);
}

// A name with a directory cannot pass the interpreter, which splits words at '/'.
TEST_F(BookCreationTest, AMissingOrReadOnlyDirectoryKeepsTheOldBook) {
  const std::string old_book = LayOutBook({});
  std::filesystem::create_directory(directory_.path() / "locked");
  WriteWholeFile(directory_.File("locked/book.bin"), old_book);
  WriteWholeFile(directory_.File("games.pgn"), Game("1-0", "1. e4 e5"));
  // Without write permission no new file can be made in the directory, while the old book in it
  // can still be read.
  std::filesystem::permissions(directory_.path() / "locked",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const std::string missing = CreateHere(directory_.path(), "nowhere/book", "30");
  const std::string locked = CreateHere(directory_.path(), "locked/book", "30");
  // Write permission returns before any check, because the skip below leaves the test early and
  // the directory must still be removable then.
  std::filesystem::permissions(directory_.path() / "locked", std::filesystem::perms::owner_all);
  EXPECT_EQ(missing, "ERROR!  unable to create book file nowhere/book.bin.\n");
  // A privileged user is not held back by the mode bits. The creation then gets as far as parsing,
  // and the refusal cannot be tested.
  if (locked.find("parsing") != std::string::npos) GTEST_SKIP() << "the directory is writable for this user";
  EXPECT_EQ(locked, "ERROR!  unable to create book file locked/book.bin.\n");
  EXPECT_TRUE(Book("locked/book.bin") == old_book);
}

// Creations stopped by a signal leave their partial books behind; no process holds them,
// so the next creation removes them all instead of running out of names.
TEST_F(BookCreationTest, PartialBooksOfStoppedCreationsAreRemoved) {
  WriteWholeFile(directory_.File("book.bin.partial"), "left by a stopped creation");
  // Together with the name without a number this makes 100 leftover files.
  for (int number = 1; number < 100; ++number)
    WriteWholeFile(directory_.File("book.bin.partial" + std::to_string(number)), "left by a stopped creation");
  const std::string output = Create(Game("1-0", "1. e4 e5"), "book create games.pgn 30");
  EXPECT_NE(output.find("book contains 2 unique positions.\n"), std::string::npos) << output;
  for (const auto& entry : std::filesystem::directory_iterator(directory_.path()))
    EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos) << entry.path();
}

// The runs have no names in the temporary folder, so that a creation stopped at any point
// leaves none of them there; they read back merged in key order.
TEST(SortRunFiles, LeaveNoNameInTheTemporaryFolder) {
  TestDirectory folder;
  const char* saved = std::getenv("TMPDIR");
  // The value is copied at once, since the pointer from getenv need not stay valid after setenv.
  // An unset variable is told from an empty one by the null pointer, which is all the pointer is
  // used for later.
  const std::string saved_value = saved != nullptr ? saved : "";
  setenv("TMPDIR", folder.path().c_str(), 1);
  {
    SortRunFiles runs;
    // The first run is handed over out of order, so the expected 3, 5, 9 needs sorting within a
    // run as well as merging across runs.
    BookSortRecord first[] = {{9, 1, 0}, {3, 2, 0}};
    BookSortRecord second[] = {{5, 3, 0}};
    ASSERT_TRUE(WriteBookSortFile(runs, first, 2));
    ASSERT_TRUE(WriteBookSortFile(runs, second, 1));
    // Checked while the runs are still open and about to be read, not after their clean-up, so a
    // file that had a name for its lifetime would be seen.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    SortRunMerger merger(runs, 2);
    ASSERT_TRUE(merger.Ready());
    std::vector<std::uint64_t> keys;
    for (BookSortRecord record{}; merger.Next(record);) keys.push_back(record.book_key);
    EXPECT_EQ(keys, (std::vector<std::uint64_t>{3, 5, 9}));
  }
  if (saved != nullptr)
    setenv("TMPDIR", saved_value.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

// The same process creates the book and then plays from it, without a restart or a new game in
// between. The book offers c4 alone, hence the 100%.
TEST_F(BookCreationTest, TheNewBookIsPlayedAtOnce) {
  std::string pgn;
  for (int i = 0; i < 3; ++i) pgn += Game("1-0", "1. c4 e5");
  WriteWholeFile(directory_.File("games.pgn"), pgn);
  const EngineRun run = RunEngine(directory_, "book create games.pgn 30\nsd 1\ngo\nquit\n", {},
                                  {{"TOLVEX_BOOK_PATH", directory_.path().string()}});
  EXPECT_NE(run.output.find("               book moves {c4}\n               book   0.0s    100%    c4 e5\n"),
            std::string::npos)
      << run.output;
}

// The books file in use when it is rebuilt gives the next book move from its new contents.
TEST_F(BookCreationTest, ARebuiltBooksFileIsReadAtOnce) {
  // KeyOfMove works from the position on the board, so the start position must be loaded before
  // the two keys are taken.
  LoadTestPosition(START_FEN);
  const std::uint64_t e4 = KeyOfMove("e4", 1), c4 = KeyOfMove("c4", 1);
  // Both moves have equal records here, so the choice between them rests on books.bin: first e4
  // with 50, then c4 with 50 once it is rebuilt.
  WriteWholeFile(directory_.File("book.bin"), LayOutBook({{e4, 40, BOTH_RESULTS, 0}, {c4, 40, BOTH_RESULTS, 0}}));
  WriteWholeFile(directory_.File("books.bin"), LayOutBook({{e4, 50, BOTH_RESULTS, 0}}));
  WriteWholeFile(directory_.File("games.pgn"), Game("1-0", "1. c4 {play 50} e5"));
  // The first go makes the engine read the old books file; new returns to the start position, so
  // that the second go asks about the same position.
  const EngineRun run = RunEngine(directory_, "sd 1\ngo\nnew\nbooks create games.pgn 30\nsd 1\ngo\nquit\n", {},
                                  {{"TOLVEX_BOOK_PATH", directory_.path().string()}});
  // The report of the creation divides the output: the old preference must appear before this
  // point and the new one after it.
  const std::size_t created = run.output.find("book contains");
  ASSERT_NE(created, std::string::npos) << run.output;
  // The old preferred move before the rebuild, the new one after it.
  EXPECT_NE(run.output.rfind("book moves {e4}\n", created), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("book moves {c4}\n", created), std::string::npos) << run.output;
}

}  // namespace
}  // namespace tolvex::testing
