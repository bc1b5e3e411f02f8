// Saves through the built engine, all of them written through a pending file: a target the
// user may not write is refused and kept, and two engines saving one name at once both succeed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/control/transcript_support.h"

extern char** environ;

namespace tolvex {
namespace {

constexpr uid_t UNPRIVILEGED_ID = 65534;  // nobody
constexpr int CANNOT_RUN_UNPRIVILEGED = 77;

// The engine's environment: the log in the directory, no other folder or mode from outside.
std::vector<std::string> EngineEnvironment(const TestDirectory& directory) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (std::string(*entry).rfind("TOLVEX_", 0) != 0) environment.emplace_back(*entry);
  environment.push_back("TOLVEX_LOG_PATH=" + directory.path().string());
  return environment;
}

// Runs the engine on the input in the directory as a user without privileges (dropped to
// nobody when the tests run as root); false when no such run is possible here, or the user
// could still write the file probe.
bool RunUnprivileged(TestDirectory& directory, const std::string& input, const std::string& probe,
                     std::string& output) {
  std::filesystem::permissions(directory.path(), std::filesystem::perms::all);
  WriteWholeFile(directory.File(".input"), input);
  // Everything the child needs is made before the fork: it only calls what is safe there.
  const std::string folder = directory.path().string();
  const std::string binary = TOLVEX_BINARY;
  std::vector<std::string> environment = EngineEnvironment(directory);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(binary.c_str()), nullptr};
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(CANNOT_RUN_UNPRIVILEGED);
    const int read_from = open(".input", O_RDONLY);
    const int written_to = open(".output", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (read_from < 0 || written_to < 0) _exit(CANNOT_RUN_UNPRIVILEGED);
    dup2(read_from, 0);
    dup2(written_to, 1);
    dup2(written_to, 2);
    if (getuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(UNPRIVILEGED_ID) != 0 || setuid(UNPRIVILEGED_ID) != 0))
      _exit(CANNOT_RUN_UNPRIVILEGED);
    if (access(probe.c_str(), W_OK) == 0 || access(".", W_OK) != 0) _exit(CANNOT_RUN_UNPRIVILEGED);
    execve(argv[0], argv, envp.data());
    _exit(CANNOT_RUN_UNPRIVILEGED);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return false;
  if (!WIFEXITED(status) || WEXITSTATUS(status) == CANNOT_RUN_UNPRIVILEGED) return false;
  output = ReadWholeFile(directory.File(".output"));
  return true;
}

// Each save over a file the user may not write, though the folder would take a new one:
// refused with the command's own line, the file as it was.
TEST(SavesOverAReadOnlyFile, AreRefusedAndKeepTheFile) {
  const struct {
    const char* commands;
    const char* file;
    const char* said;  // after the prompt of the save
  } cases[] = {
      {"sd 1\ne4\nsavegame games.pgn\n", "games.pgn", "unable to open games.pgn for write.\n"},
      {"savepos pos.fen\n", "pos.fen", "unable to open pos.fen for write.\n"},
      {"personality save mine\n", "mine.prs", "ERROR.  Unable to open personality file mine for writing\n"},
      {"evaluation save mine\n", "mine.prs", "ERROR.  Unable to open mine for writing\n"},
      {"annotate game.pgn w 1 1 0.1\n", "game.pgn.pga", "unable to open game.pgn.pga for output\n"},
      {"books create game.pgn 20\n", "books.bin", "ERROR!  unable to create book file books.bin.\n"},
      {"log +2 lines.txt\n", "lines.txt", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commands);
    TestDirectory directory;
    const std::string kept = "my collection\n";
    WriteWholeFile(directory.File(c.file), kept);
    std::filesystem::permissions(directory.File(c.file), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::group_read |
                                                             std::filesystem::perms::others_read);
    WriteWholeFile(directory.File("game.pgn"), "[White \"Ann\"]\n[Black \"Bo\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n");
    std::string output;
    if (!RunUnprivileged(directory, std::string(c.commands) + "quit\n", directory.File(c.file), output))
      GTEST_SKIP() << "privileges cannot be dropped here";
    const std::string last_prompt = "): ";
    const std::size_t quit_prompt = output.rfind(last_prompt);
    ASSERT_NE(quit_prompt, std::string::npos) << output;
    const std::size_t save_prompt = output.rfind(last_prompt, quit_prompt - 1);
    ASSERT_NE(save_prompt, std::string::npos) << output;
    const std::size_t said_at = save_prompt + last_prompt.size();
    EXPECT_EQ(output.substr(said_at, quit_prompt - said_at).substr(0, std::string(c.said).size()), c.said) << output;
    EXPECT_EQ(output.find("save complete"), std::string::npos) << output;
    EXPECT_EQ(output.find("book contains"), std::string::npos) << output;
    EXPECT_EQ(ReadWholeFile(directory.File(c.file)), kept);
    EXPECT_FALSE(HasTemporaryBeside(directory));
  }
}

constexpr int SAVES_PER_ENGINE = 100;

std::string Repeated(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Two engines in one folder save one name many times at once: every save of both succeeds
// and the file is one of theirs, whole.
TEST(SavesOfOneNameByTwoEngines, AllSucceedAndLeaveOneWholeFile) {
  // Each engine first makes its files differ from the other's.
  const struct {
    const char* save;
    const char* file;
    const char* done;
    const char* preludes[2];
  } cases[] = {
      {"savepos shared.fen\n", "shared.fen", "FEN save complete.\n", {"sd 1\ne4\n", "sd 1\nd4\n"}},
      {"savegame shared.pgn\n", "shared.pgn", "PGN save complete.\n", {"sd 1\ne4\n", "sd 1\nd4\n"}},
      {"personality save shared\n", "shared.prs", "saving personality to file \"./shared.prs\"\n",
       {"", "extensions check 0.5\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.save);
    TestDirectory directory;
    std::string engines = "cd " + ShellQuote(directory.path().string()) + " || exit 1; ";
    for (int engine = 0; engine < 2; ++engine) {
      const std::string name = "engine" + std::to_string(engine);
      std::filesystem::create_directory(directory.File(name + "-logs"));
      WriteWholeFile(directory.File(name + ".input"),
                     c.preludes[engine] + Repeated(c.save, SAVES_PER_ENGINE) + "quit\n");
      engines += "env -u TOLVEX_XBOARD -u TOLVEX_BOOK_PATH -u TOLVEX_TB_PATH -u TOLVEX_RC_PATH TOLVEX_LOG_PATH=" +
                 name + "-logs " + ShellQuote(TOLVEX_BINARY) + " < " + name + ".input > " + name +
                 ".output 2>&1 & ";
    }
    ASSERT_EQ(std::system((engines + "wait").c_str()), 0);
    for (int engine = 0; engine < 2; ++engine) {
      const std::string output = ReadWholeFile(directory.File("engine" + std::to_string(engine) + ".output"));
      EXPECT_EQ(Count(output, c.done), SAVES_PER_ENGINE) << output;
      EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
      EXPECT_EQ(output.find(" for write."), std::string::npos) << output;
    }
    const std::string saved = ReadWholeFile(directory.File(c.file));
    // What each engine saves alone, for comparison.
    std::vector<std::string> alone;
    for (const char* prelude : c.preludes) {
      TestDirectory single;
      RunEngine(single, std::string(prelude) + c.save + "quit\n");
      alone.push_back(ReadWholeFile(single.File(c.file)));
    }
    EXPECT_NE(alone[0], alone[1]);
    EXPECT_TRUE(saved == alone[0] || saved == alone[1]) << saved;
    EXPECT_FALSE(HasTemporaryBeside(directory));
  }
}

}  // namespace
}  // namespace tolvex
