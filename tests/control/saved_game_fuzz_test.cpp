// Random console streams of everything that changes the game: moves, take-backs, set-ups,
// mirror images, sides, new games, replaced moves, book creation and test suites. However the
// stream went, the game saved at its end leads another program (pgn-extract) to the position
// saved beside it, and a book built from a game saved on the way reads every move of it.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/control/pgn_checker.h"
#include "tests/control/transcript_support.h"

namespace tolvex {
namespace {

const char* const kMoves[] = {
    "e4", "d4", "Nf3", "c4", "Nc3", "g3", "Bc4", "Bb5", "Qh5", "Qxf7", "exd5", "O-O", "Kd2", "Ke2", "Kf1", "Ra8",
    "Ra7", "Qf7", "Qa6", "h4", "e8=Q", "e5", "d5", "Nc6", "Nf6", "c5", "e6", "g6", "Bg7", "Qxd5", "a6", "Kd7",
};

// Commands that go on with the game, and those that begin it anew from another position.
const char* const kGameCommands[] = {
    "undo", "remove", "reset 1", "reset 2", "reset 0", "white", "black", "go",
    "force e5", "force Nf3", "force d6", "book create replay-games.pgn 10",
    // The game so far, saved and read back into a book: every move of it is one.
    "savegame so-far.pgn\nbook create so-far.pgn 200",
};
const char* const kFreshStarts[] = {"flip", "flop", "new", "test test-suite.epd"};

const char* const kSetUps[] = {
    "setboard 4k3/8/8/8/8/8/4P3/4K3 w - -",
    "setboard 4k3/8/8/8/8/8/4P3/4K3 b - -",
    "setboard r3k2r/pppq1ppp/8/3pP3/8/8/PPP2PPP/R3K2R w KQkq d6",
    "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3",
    "setboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -",
    "setboard 7k/8/6K1/8/8/8/8/5Q2 w - -",
    "setboard 6rk/5Npp/8/8/8/8/8/6K1 b -",
    "setboard 4k3/4P3/4K3/8/8/8/8/8 w - -",
};

constexpr int STREAMS = 40;
constexpr int LINES_PER_STREAM = 40;

template <std::size_t N>
const char* Pick(std::mt19937& random, const char* const (&lines)[N]) {
  return lines[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

// Mostly moves, so that games grow between the commands that begin them anew.
const char* RandomLine(std::mt19937& random) {
  const int kind = std::uniform_int_distribution<int>(0, 11)(random);
  if (kind < 7) return Pick(random, kMoves);
  if (kind < 10) return Pick(random, kGameCommands);
  return kind == 10 ? Pick(random, kFreshStarts) : Pick(random, kSetUps);
}

std::string RandomStream(unsigned seed) {
  std::mt19937 random(seed);
  std::string stream = QUICK_REPLIES;
  for (int i = 0; i < LINES_PER_STREAM; ++i) stream += std::string(RandomLine(random)) + "\n";
  return stream + "savegame game.pgn\nsavepos game.fen\nquit\n";
}

TEST(SavedGameFuzz, EverySavedGameReplaysToTheSavedPosition) {
  if (PgnExtractMissing()) GTEST_SKIP() << PGN_EXTRACT_MISSING;
  const std::string fixtures = TOLVEX_FIXTURES;
  for (unsigned seed = 1; seed <= STREAMS; ++seed) {
    TestDirectory directory;
    for (const char* name : {"replay-games.pgn", "test-suite.epd"})
      WriteWholeFile(directory.File(name), ReadWholeFile(fixtures + "/" + name));
    const std::string stream = RandomStream(seed);
    const EngineRun run = RunEngine(directory, stream);
    ASSERT_EQ(run.exit_code, 0) << stream << run.output;
    const std::string saved = ReadWholeFile(directory.File("game.fen"));
    const std::string position = saved.substr(0, saved.find('\n'));
    const PgnReplay replay = ReplayWithPgnExtract(directory.File("game.pgn"));
    const std::string context = "seed " + std::to_string(seed) + "\n" + stream + "\n" + position + "\n" + replay.fen +
                                "\n" + ReadWholeFile(directory.File("game.pgn"));
    EXPECT_EQ(replay.complaints, "") << context;
    EXPECT_EQ(run.output.find(" is illegal (line "), std::string::npos) << context << run.output;
    EXPECT_TRUE(SamePosition(position, replay.fen)) << context;
  }
}

}  // namespace
}  // namespace tolvex
