// The "egtb" and "cache" commands, damaged files and every fatal set-up message, through the
// built engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>

#include "../control/transcript_support.h"
#include "../search/search_harness.h"
#include "block_file_writer.h"
#include "retrograde_tables.h"
#include "tablebase_test_support.h"

namespace tolvex::testing {
namespace {

namespace fs = std::filesystem;

// Drives the built engine through whole command scripts, each in a fresh TestDirectory, and
// compares its printed text and mostly its exit code too. Table files go into a TB subdirectory,
// because the engine is seen to look in ./TB. AfterBanner drops everything up to the first prompt,
// so expectations start with the answer to the first command, and each later prompt is part of the
// expected text. KqkBlocks supplies the compressed files that the failure cases then damage.
const std::string ENABLED = "EGTB access enabled\nusing tbpath=./TB\n";

// The output after the banner's first prompt.
std::string AfterBanner(const EngineRun& run) {
  // With no prompt in the output the whole text is returned, so a process that died early shows
  // all it printed in the failed comparison.
  const std::string prompt = "White(1): ";
  const std::size_t at = run.output.find(prompt);
  return at == std::string::npos ? run.output : run.output.substr(at + prompt.size());
}

// The output after the first command's: what follows the tablebase set-up.
std::string AfterSetUp(const EngineRun& run) {
  const std::string after = AfterBanner(run);
  const std::string prompt = "White(1): ";
  const std::size_t at = after.find(prompt);
  return at == std::string::npos ? after : after.substr(at + prompt.size());
}

struct BadFile {
  const char* what;
  const char* name;
  std::vector<std::uint8_t> (*bytes)();
  const char* message;
  const char* link_target = nullptr;  // the file is a link to this instead of bytes
};

// The table holds 2 * 8192 + 2893 = 19277 bytes, which is 6352 short of the 25629 that side 0 of
// kqk needs. The block size is 2 to the power of log: 13 gives 8192 and 12 gives 4096.
std::vector<std::uint8_t> KqkBlocks(int log) {
  BlockFileOptions options;
  options.block_log = log;
  return WriteBlockFile(PatternTable(2 * 8192 + 2893), options).bytes;
}

// A regular file whose end cannot be sought, where the system has one.
constexpr const char* UNSEEKABLE_FILE = "/proc/self/ns/net";

bool SeekToEndFails(const char* name) {
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) return false;
  const bool failed = std::fseek(file, 0, SEEK_END) != 0;
  std::fclose(file);
  return failed && fs::is_regular_file(name);
}

// A damaged file costs its own table side only: the sound krk tables beside it are counted
// and the engine goes on, at the console with an "ERROR!" line, in xboard mode telling the
// interface, which still gets its pong.
void ExpectLeftOutWithItsMessage(const BadFile& c) {
  SCOPED_TRACE(c.what);
  TestDirectory directory;
  fs::create_directory(directory.File("TB"));
  SaveRetrogradeFiles(SolveKingPieceKing('r'), directory.File("TB"));
  const std::string name = directory.File("TB/") + c.name;
  if (c.link_target != nullptr) fs::create_symlink(c.link_target, name); else WriteBytes(name, c.bytes());
  const EngineRun console = RunEngine(directory, "egtb\nsd 1\ne4\nsavegame g.pgn\nquit\n");
  EXPECT_EQ(console.exit_code, 0);
  const std::string out = AfterBanner(console);
  EXPECT_EQ(out.substr(0, out.find("White(1): search depth")),
            ENABLED + "ERROR!  " + c.message + "3 piece tablebase files found\n") << out;
  EXPECT_NE(out.find("PGN save complete.\n"), std::string::npos) << out;
  EXPECT_TRUE(fs::exists(directory.File("g.pgn")));
  const EngineRun xboard = RunEngine(directory, "xboard\nprotover 2\negtb\nping 1\nquit\n");
  EXPECT_EQ(xboard.exit_code, 0);
  const std::string features_done = "feature done=1\n";
  const std::size_t at = xboard.output.find(features_done);
  ASSERT_NE(at, std::string::npos) << xboard.output;
  EXPECT_EQ(xboard.output.substr(at + features_done.size()), "tellusererror " + std::string(c.message) + "pong 1\n");
}

TEST(TablebaseCommandTranscript, FilesOfTheWrongSizeAreLeftOutWithTheirMessage) {
  const BadFile cases[] = {
      {"plain file cut short", "kqk.nbw", [] { return std::vector<std::uint8_t>(20000); },
       "./TB/kqk.nbw corrupted 25629 25629 20000\n"},
      {"compressed file with too few entries", "kqk.nbw.emd", [] { return KqkBlocks(13); },
       "./TB/kqk.nbw.emd corrupted 25629 25629 19277\n"},
      {"split part with the wrong entry count", "krbkbn.0.nbw.emd", [] { return KqkBlocks(13); },
       "./TB/krbkbn.0.nbw.emd corrupted 2147483648 1349775104 19277\n"},
  };
  for (const BadFile& c : cases) ExpectLeftOutWithItsMessage(c);
}

TEST(TablebaseCommandTranscript, UnreadableFilesAreLeftOutWithTheirMessage) {
  const BadFile cases[] = {
      {"identification", "kqk_nbw.emd",
       [] {
         auto bytes = KqkBlocks(13);
         bytes[0] = 'X';
         return bytes;
       },
       "Unable to read ./TB/kqk_nbw.emd - read error\n"},
      {"truncated header section", "kqk_nbb_emd",
       [] {
         auto bytes = KqkBlocks(13);
         bytes.resize(90);
         return bytes;
       },
       "Unable to read ./TB/kqk_nbb_emd - out of memory\n"},
      {"checksum", "kqknbw.emd",
       [] {
         auto bytes = KqkBlocks(13);
         bytes[85] ^= 1;
         return bytes;
       },
       "Unable to read ./TB/kqknbw.emd - file broken\n"},
      {"block size", "kqk.nbb.emd", [] { return KqkBlocks(12); }, "./TB/kqk.nbb.emd: Unsupported block size 4096\n"},
      {"end that cannot be sought", "kqk.nbw", nullptr, "Seek in ./TB/kqk.nbw failed\n", UNSEEKABLE_FILE},
  };
  for (const BadFile& c : cases) {
    if (c.link_target != nullptr && !SeekToEndFails(c.link_target)) {
      std::printf("skipped \"%s\": this system has no regular file without an end to seek\n", c.what);
      continue;
    }
    ExpectLeftOutWithItsMessage(c);
  }
}

TEST(TablebaseCommandTranscript, NoTablesLeaveAccessOff) {
  TestDirectory directory;
  // No TB directory is made here. Finding nothing is not fatal: the exit code stays 0 and the
  // prompt returns.
  const EngineRun run = RunEngine(directory, "egtb\negtb 4\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  // Access stays off, so the second "egtb" searches again.
  EXPECT_EQ(AfterBanner(run), ENABLED + "0 piece tablebase files found\nWhite(1): " + ENABLED +
                                  "0 piece tablebase files found\nWhite(1): ");
}

TEST(TablebaseCommandTranscript, CacheSizes) {
  TestDirectory directory;
  const EngineRun run = RunEngine(directory, "cache 8m\ncache 1g\ncache 100k\ncache 99999999999\ncache x\nquit\n");
  EXPECT_EQ(AfterBanner(run),
            "EGTB cache memory =    8M bytes.\n"
            "White(1): ERROR.  Unknown size suffix in 1g, use K or M.\n"
            "White(1): EGTB cache memory =  100K bytes.\n"
            "White(1): ERROR:  unable to malloc specified cache size, using default\n"
            "EGTB cache memory =    1M bytes.\n"
            "White(1): ERROR:  unable to malloc specified cache size, using default\n"
            "EGTB cache memory =    1M bytes.\n"
            "White(1): ");
}

TEST(TablebaseCommandTranscript, CompressedTablesReportTheirMemory) {
  TestDirectory directory;
  fs::create_directory(directory.File("TB"));
  // The length must be exactly side 0's 25629 entries to get past the check that the 19277-byte
  // files fail. This one side is enough for a count of 3 pieces.
  SaveBlockFile(WriteBlockFile(PatternTable(25629)), directory.File("TB/kqk.nbw.emd"));
  const EngineRun run = RunEngine(directory, "egtb\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  // One header and the pool of 64 decode blocks.
  EXPECT_EQ(AfterBanner(run), ENABLED + "3 piece tablebase files found\n" +
                                  "542kb of RAM used for TB indices and decompression tables\nWhite(1): ");
}

}  // namespace
}  // namespace tolvex::testing

namespace tolvex::testing {
namespace {

// Tables solved by retrograde analysis: the best line and the engine's own announcement
// give the tables' distance to mate.
TEST(TablebaseCommandTranscript, SolvedTablesGiveTheBestLineAndTheMateAnnouncement) {
  TestDirectory directory;
  fs::create_directory(directory.File("TB"));
  SaveRetrogradeFiles(SolveKingPieceKing('q'), directory.File("TB"));
  SaveRetrogradeFiles(SolveKingPieceKing('r'), directory.File("TB"));
  // White: Ka1, Qb1; Black: Kd5.
  const int moves = SolveKingPieceKing('q').distance[0][RetrogradeSlot(0, 35, 1)];
  // The first "egtb" loads the tables; with access on, the second prints the best line for the
  // position set in between.
  const EngineRun run = RunEngine(directory, "egtb\nsetboard 8/8/8/3k4/8/8/8/KQ6 w\negtb\nsd 6\ngo\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  const std::string out = AfterBanner(run);
  // The solver's own answer is pinned first, so a wrong table fails here and not in the text
  // comparison below.
  ASSERT_EQ(moves, 9);
  const std::string best_line =
      "1. Qg6 Ke5! 2. Kb2! Kf4 3. Qf6+ Ke3 4. Qf5 Ke2 5. Qf4 Kd1 6. Qe5\n"
      "Kd2 7. Qe4! Kd1 8. Kc3! Kc1 9. Qc2#\n";
  // The comparison stops where the answer to "sd 6" begins; what "go" prints is searched for
  // separately.
  EXPECT_EQ(out.substr(0, out.find("search depth")),
            ENABLED + "3 piece tablebase files found\nWhite(1): White(1): " + best_line + "White(1): ");
  // The search starts with Kb2 and the best line with Qg6; both belong to a mate in 9, so the
  // first moves need not agree.
  EXPECT_NE(out.find("Mat09   1. Kb2 <EGTB>\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nmate in 9 moves.\n"), std::string::npos) << out;
  EXPECT_NE(out.find("EGTBprobes=4  hits=4"), std::string::npos) << out;
}

// A table whose root value no successor bears out (one byte changed) must not leave the
// root without moves: the root filter is passed over and the engine still plays.
TEST(TablebaseCommandTranscript, ContradictoryTablesStillLeaveAMoveToPlay) {
  constexpr std::size_t ROOT_INDEX = 1059;  // White: Ka1, Qb1; Black: Kd5; white to move
  constexpr std::uint8_t MATE_IN_NINE = 127 - 9;
  const struct {
    const char* what;
    std::uint8_t root_byte;
  } cases[] = {
      {"won in 1, every successor won in 8 or more", 127 - 1},
      {"drawn, so swindling for a draw, every successor lost", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestDirectory directory;
    fs::create_directory(directory.File("TB"));
    RetrogradeTable table = SolveKingPieceKing('q');
    ASSERT_EQ(table.file_bytes[0][ROOT_INDEX], MATE_IN_NINE);
    table.file_bytes[0][ROOT_INDEX] = c.root_byte;
    SaveRetrogradeFiles(table, directory.File("TB"));
    const EngineRun run = RunEngine(directory, "egtb\nsetboard 8/8/8/3k4/8/8/8/KQ6 w\nsd 6\ngo\nquit\n");
    EXPECT_EQ(run.exit_code, 0);
    const std::string out = AfterBanner(run);
    EXPECT_EQ(out.find("(no moves)"), std::string::npos) << out;
    EXPECT_EQ(out.find("stalemate"), std::string::npos) << out;
    EXPECT_NE(out.find("\nBlack(1): "), std::string::npos) << out;
  }
}

// A table side that registered soundly but whose blocks cannot be read or decoded when they
// are probed gives no value: the engine searches and plays as if that side were not there.
TEST(TablebaseCommandTranscript, BlocksDamagedAfterTheSetUpLeaveTheirSideOut) {
  const RetrogradeTable& kqk = SolveKingPieceKing('q');
  const struct {
    const char* what;
    const char* name;
    std::vector<std::uint8_t> (*bytes)(const RetrogradeTable&);
  } cases[] = {
      {"compressed blocks of garbage", "kqk.nbw.emd",
       [](const RetrogradeTable& t) {
         BlockFile file = WriteBlockFile(t.file_bytes[0]);
         for (std::size_t i = file.header_size; i < file.bytes.size(); ++i) {
           file.bytes[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 11);
         }
         return file.bytes;
       }},
      {"compressed file cut after its header", "kqk.nbw.emd",
       [](const RetrogradeTable& t) {
         BlockFile file = WriteBlockFile(t.file_bytes[0]);
         file.bytes.resize(file.header_size + 1);
         return file.bytes;
       }},
      {"plain file emptied between the set-up and the search", "kqk.nbw",
       [](const RetrogradeTable& t) { return t.file_bytes[0]; }},
  };
  // White: Ka1, Qb1; Black: Kd5, white to move: the damaged side is probed first. The plain
  // file is emptied after the set-up, through the console's shell escape.
  const std::string set_up = "egtb\n!truncate -c -s 0 TB/kqk.nbw\n";
  const std::string position = "setboard 8/8/8/3k4/8/8/8/KQ6 w\n";
  const std::string console = set_up + position + "egtb\nsd 6\ngo\nquit\n";
  const std::string xboard = set_up + "xboard\nprotover 2\n" + position + "egtb\nping 1\nquit\n";
  // What follows the set-up, at the console and in xboard mode, beside a sound kqk.nbb.
  const auto run_beside_sound_side = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
    std::array<std::string, 2> outputs;
    for (int mode = 0; mode < 2; ++mode) {
      TestDirectory directory;
      fs::create_directory(directory.File("TB"));
      WriteBytes(directory.File("TB/kqk.nbb"), kqk.file_bytes[1]);
      if (name != nullptr) WriteBytes(directory.File("TB/") + name, bytes);
      const EngineRun run = RunEngine(directory, mode == 0 ? console : xboard);
      EXPECT_EQ(run.exit_code, 0) << mode;
      const std::size_t features_done = run.output.find("feature done=1\n");
      outputs[mode] = mode == 0 ? MaskSearchTimes(AfterSetUp(run))
                                : run.output.substr(std::min(features_done, run.output.size()));
    }
    return outputs;
  };
  const std::array<std::string, 2> without = run_beside_sound_side(nullptr, {});
  ASSERT_NE(without[0].find("Mat09   1. Kb2 <EGTB>\n"), std::string::npos) << without[0];
  ASSERT_NE(without[0].find("\nBlack(1): "), std::string::npos) << without[0];
  ASSERT_EQ(without[1], "feature done=1\npong 1\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::array<std::string, 2> with = run_beside_sound_side(c.name, c.bytes(kqk));
    EXPECT_EQ(with[0], without[0]);
    EXPECT_EQ(with[1], without[1]);
  }
}

}  // namespace
}  // namespace tolvex::testing
