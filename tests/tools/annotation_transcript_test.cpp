// "annotate", "annotateh" and "annotatet" through the built engine: the files written, the
// messages, and games that cannot be replayed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "common/game_state.h"
#include "tests/control/transcript_support.h"

namespace tolvex {
namespace {

// Drives the built engine with command scripts in a temporary directory, then checks the files
// left there and the text printed. Where nothing is searched the results are fixed and compared
// exactly, some against whole fixture files. Where a search runs, its figures are masked or only
// the structure of the output is checked. An output is named after its input with .pga, .html or
// .tex added, and is written under a further .part ending first, which is why two tests look for
// leftovers with that ending.
const std::string kFixtures = TOLVEX_FIXTURES;


// Expected files hold a marker where the engine writes its version, so they need no change when
// the version does. Each search starts again from the front of the text, so the loop ends only as
// long as the version text does not contain the marker itself.
std::string Fixture(const std::string& name) {
  std::string text = ReadWholeFile(kFixtures + "/" + name);
  const std::string marker = "@VERSION@";
  for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker))
    text.replace(at, marker.size(), version_text);
  return text;
}

// Outputs are created beside their input, so the engine works on a copy and the fixture directory
// stays as it was. The text is copied as it stands, with no marker replaced.
void CopyFixture(const TestDirectory& directory, const std::string& name) {
  WriteWholeFile(directory.File(name), ReadWholeFile(kFixtures + "/" + name));
}

// The temporaries an output is written under before it takes its name.
std::vector<std::string> TemporaryFiles(const TestDirectory& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory.path())) {
    const std::string name = entry.path().filename().string();
    if (name.find(".partial") != std::string::npos) names.push_back(name);
  }
  return names;
}

TEST(AnnotationTranscript, AMoveRangeThatSearchesNothingWritesTheGameInEveryForm) {
  TestDirectory directory;
  CopyFixture(directory, "annotate-game.pgn");
  const std::string words = " annotate-game.pgn w 1-b 0.5 1\n";
  const EngineRun run =
      RunEngine(directory, "annotate" + words + "annotateh" + words + "annotatet" + words + "quit\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(ReadWholeFile(directory.File("annotate-game.pgn.pga")), Fixture("annotate-game.pga"));
  EXPECT_EQ(ReadWholeFile(directory.File("annotate-game.pgn.html")), Fixture("annotate-game.html"));
  EXPECT_EQ(ReadWholeFile(directory.File("annotate-game.pgn.tex")), Fixture("annotate-game.tex"));
  EXPECT_TRUE(TemporaryFiles(directory).empty());
  const std::string moves =
      "e4\nBlack(1): e5\nWhite(2): Nf3\nBlack(2): Nc6\nWhite(3): Bb5\nBlack(3): a6\nWhite(4): Ba4\n"
      "Black(4): Nf6\nWhite(5): O-O\nBlack(5): Be7\nWhite(6): ";
  // Each run replays the game from its start; the game stands at its end afterwards.
  EXPECT_EQ(FromFirstPrompt(run.output), "White(1): White(1): " + moves + "White(1): " + moves + "White(1): " + moves);
}

TEST(AnnotationTranscript, UsageAndFilesThatCannotBeOpenedWriteNothing) {
  TestDirectory directory;
  CopyFixture(directory, "annotate-game.pgn");
  // An output that cannot be created: its name is taken by a directory.
  std::filesystem::create_directory(directory.File("annotate-game.pgn.tex"));
  // An earlier output survives a run that writes nothing.
  WriteWholeFile(directory.File("annotate-game.pgn.pga"), "kept\n");
  const std::string usage = "White(1): usage: annotate <file> <color> <moves> <margin> <time> [nmoves]\n";
  // No search can keep to a time below one centisecond, nor to one that is no number.
  const EngineRun run = RunEngine(directory,
                                  "annotate annotate-game.pgn w 1-b 0.5\n"
                                  "annotate annotate-game.pgn w 1-b 0.5 0.004\n"
                                  "annotate annotate-game.pgn w 1-b 0.5 0\n"
                                  "annotate annotate-game.pgn w 1-b 0.5 -2\n"
                                  "annotate annotate-game.pgn w 1-b 0.5 soon\n"
                                  "annotate missing.pgn w 1-b 0.5 1\n"
                                  "annotatet annotate-game.pgn w 1-b 0.5 1\n"
                                  "quit\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(FromFirstPrompt(run.output), usage + usage + usage + usage + usage +
                                             "White(1): unable to open missing.pgn for input\n"
                                             "White(1): unable to open annotate-game.pgn.tex for output\n"
                                             "White(1): ");
  EXPECT_EQ(ReadWholeFile(directory.File("annotate-game.pgn.pga")), "kept\n");
  EXPECT_TRUE(std::filesystem::is_directory(directory.File("annotate-game.pgn.tex")));
  EXPECT_TRUE(TemporaryFiles(directory).empty());
}

// The output is saved as the other saves are: an output name that is a link keeps the link
// and the file it names gets the annotation.
TEST(AnnotationTranscript, AnOutputNamedByALinkIsWrittenThroughTheLink) {
  TestDirectory directory;
  CopyFixture(directory, "annotate-game.pgn");
  WriteWholeFile(directory.File("kept.pga"), "old\n");
  std::filesystem::create_symlink("kept.pga", directory.File("annotate-game.pgn.pga"));
  RunEngine(directory, "annotate annotate-game.pgn w 99-b 0.5 1\nquit\n");
  EXPECT_TRUE(std::filesystem::is_symlink(directory.File("annotate-game.pgn.pga")));
  EXPECT_NE(ReadWholeFile(directory.File("kept.pga")).find("[Annotator "), std::string::npos);
  EXPECT_TRUE(TemporaryFiles(directory).empty());
}

// A player that a later game does not name ends the output before that game's header: the
// games before it stay written, and the document is closed after them.
TEST(AnnotationTranscript, APlayerThatALaterGameDoesNotNameEndsTheOutputBeforeIt) {
  const struct {
    const char* command;
    const char* extension;
    const char* closing;
  } cases[] = {
      {"annotatet", ".tex", "\\end{document}\n"},
      {"annotateh", ".html", "</BODY>\n</HTML>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    TestDirectory directory;
    CopyFixture(directory, "annotate-three.pgn");
    const EngineRun run =
        RunEngine(directory, std::string(c.command) + " annotate-three.pgn Lindahl 1-b 0.5 1\nquit\n");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.output.find("Player name doesn't match any PGN name tag, retry\nWhite(1): "), std::string::npos)
        << run.output;
    const std::string text = ReadWholeFile(directory.File(std::string("annotate-three.pgn") + c.extension));
    EXPECT_NE(text.find("Lindahl, Tove"), std::string::npos) << text;
    EXPECT_NE(text.find("  1.      d4      d5\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Moreau, Anouk"), std::string::npos) << text;
    EXPECT_EQ(text.find("Qg4"), std::string::npos) << text;
    EXPECT_EQ(text.find("Pier"), std::string::npos) << text;
    const std::string closing = c.closing;
    ASSERT_GE(text.size(), closing.size());
    EXPECT_EQ(text.substr(text.size() - closing.size()), closing) << text;
    EXPECT_TRUE(TemporaryFiles(directory).empty());
  }
}

// After a good annotation, a color code that no game can use and a player that no game names
// leave the annotation as it was, in every form.
TEST(AnnotationTranscript, ABadColorOrAnUnknownPlayerKeepsTheLastAnnotation) {
  const struct {
    std::string command;
    const char* extension;
  } cases[] = {{"annotate", ".pga"}, {"annotateh", ".html"}, {"annotatet", ".tex"}};
  for (const auto& [command, extension] : cases) {
    SCOPED_TRACE(command);
    TestDirectory directory;
    CopyFixture(directory, "annotate-three.pgn");
    const std::string words = " annotate-three.pgn ";
    const std::string range = " 1-b 0.5 0.01\n";  // a short search of the suggested move
    RunEngine(directory, command + words + "wb" + range + "quit\n");
    const std::string name = directory.File(std::string("annotate-three.pgn") + extension);
    const std::string good = ReadWholeFile(name);
    ASSERT_NE(good.find("Pier"), std::string::npos) << good;
    const EngineRun run = RunEngine(directory, command + words + "q" + range + command + words + "bx" + range +
                                                   command + words + "Nobody" + range + "quit\n");
    EXPECT_EQ(FromFirstPrompt(run.output), "White(1): invalid color specification, retry\n"
                                           "White(1): invalid color specification, retry\n"
                                           "White(1): Player name doesn't match any PGN name tag, retry\n"
                                           "White(1): ");
    EXPECT_EQ(ReadWholeFile(name), good);
    EXPECT_TRUE(TemporaryFiles(directory).empty());
  }
}

// White's second move loses the queen; only that move is annotated, with the given time
// and count words.
EngineRun AnnotateTheQueenBlunder(const TestDirectory& directory, const std::string& time_and_count) {
  WriteWholeFile(directory.File("blunder.pgn"), "[Result \"0-1\"]\n\n1. e4 d5 2. Qg4 Bxg4 0-1\n");
  return RunEngine(directory,
                   std::string(QUIET_SEARCH) + "annotate blunder.pgn w 2 1.0 " + time_and_count + "\nquit\n");
}

TEST(AnnotationTranscript, ATimeWordOfAFractionOfASecondLimitsEachSearch) {
  TestDirectory directory;
  const EngineRun run = AnnotateTheQueenBlunder(directory, "0.2");
  EXPECT_EQ(run.exit_code, 0);
  const std::string pgn = ReadWholeFile(directory.File("blunder.pgn.pga"));
  EXPECT_NE(pgn.find("{search time limit is 0.20}\n"), std::string::npos) << pgn;
  EXPECT_NE(pgn.find("  2.     Qg4\n                ({"), std::string::npos) << pgn;
}

// The two forms place the settings differently. PGN writes each as a brace comment of its own,
// followed by a blank line; LaTeX collects them in one right-aligned block directly before the end
// of the document. A margin of 0 is still printed with its sign, as +0.00.
TEST(AnnotationTranscript, APlayerNameChoosesTheSideAndIsNamedInBothHeaderAndSettingsBlock) {
  TestDirectory directory;
  CopyFixture(directory, "annotate-game.pgn");
  const EngineRun run = RunEngine(directory,
                                  "annotate annotate-game.pgn Osei 1-b 0 2\n"
                                  "annotatet annotate-game.pgn Osei 1-b 0 2\n"
                                  "quit\n");
  EXPECT_EQ(run.exit_code, 0);
  const std::string pgn = ReadWholeFile(directory.File("annotate-game.pgn.pga"));
  EXPECT_NE(pgn.find("{annotating for player Osei}\n{using a scoring margin of +0.00 pawns.}\n"
                     "{search time limit is 2.00}\n\n"),
            std::string::npos)
      << pgn;
  const std::string tex = ReadWholeFile(directory.File("annotate-game.pgn.tex"));
  EXPECT_NE(tex.find("\\begin{flushright}{\\small annotating for player Osei\\\\\n"
                     "using a scoring margin of +0.00 pawns.\\\\\n"
                     "search time limit is 2.00\\\\\n"
                     " } \\end{flushright}\n\n\\end{document}\n"),
            std::string::npos)
      << tex;
}

TEST(AnnotationTranscript, AFileWithoutGamesGivesAnEmptyButWholePage) {
  TestDirectory directory;
  WriteWholeFile(directory.File("empty.pgn"), "\n");
  const EngineRun run = RunEngine(directory, "annotateh empty.pgn w 1 0.5 1\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  const std::string page = ReadWholeFile(directory.File("empty.pgn.html"));
  EXPECT_EQ(page.substr(0, 9), "<!DOCTYPE");
  // Sixteen is the length of the two closing tags with their newlines, so nothing may follow them.
  EXPECT_EQ(page.substr(page.size() - 16), "</BODY>\n</HTML>\n");
}

// The scores and depths of a search vary with the engine's strength; the shape does not.
std::string MaskSearchFigures(const std::string& text) {
  // The first group keeps any lower-case words in front of the figures. A note such as {12:+0.35}
  // loses both numbers, while braces without a depth, a colon and a signed score stay untouched.
  static const std::regex figures("\\{([a-z ]*)[0-9]+:[-+][0-9]+\\.[0-9]+\\}");
  return std::regex_replace(text, figures, "{$1<d>:<s>}");
}

TEST(AnnotationTranscript, ABlunderGetsThePlayedLineAndTheBetterLineAtAShortTime) {
  TestDirectory directory;
  WriteWholeFile(directory.File("blunder.pgn"),
                 "[White \"Moreau, Anouk\"]\n[Black \"Tanaka, Ren\"]\n[Result \"0-1\"]\n\n"
                 "1. e4 d5 2. Qg4 Bxg4 0-1\n");
  // The range is the single move 2 for white, so e4 must come out without a block. Losing the
  // queen for a pawn's worth of nothing is far beyond the margin of 1.0, so even a one-second
  // search finds the difference.
  const EngineRun run = RunEngine(directory, std::string(QUIET_SEARCH) + "annotate blunder.pgn w 2 1.0 1\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  const std::string pgn = MaskSearchFigures(ReadWholeFile(directory.File("blunder.pgn.pga")));
  const auto moves = pgn.find("  1.      e4      d5\n");
  ASSERT_NE(moves, std::string::npos) << pgn;
  // The queen is lost: decisive for black. The engine's own move leads the second line.
  static const std::regex block(
      "  1\\.      e4      d5\n"
      "  2\\.     Qg4\n"
      "                \\(\\{<d>:<s>\\}  2\\. Qg4 Bxg4( [0-9]+\\.| [A-Za-z][a-z0-9+#=xO-]*)* \\$19\\)\n"
      "                \\(\\{<d>:<s>\\}  2\\. (?!Qg4)[A-Za-z][a-z0-9+#=xO-]*( [0-9]+\\.| [A-Za-z][a-z0-9+#=xO-]*)* "
      "\\$1[0-8]\\)\n"
      "\n"
      "  2\\.     \\.\\.\\.    Bxg4\n"
      "\n"
      "       0-1 \n");
  // The match has to cover the whole remainder, so text after the result would fail the test too.
  EXPECT_TRUE(std::regex_match(pgn.substr(moves), block)) << pgn.substr(moves);
  const std::string output = FromFirstPrompt(run.output);
  EXPECT_NE(output.find("\n              Searching all legal moves.----------------------------------\n"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("\n              Searching only the move played in game.--------------------\n"),
            std::string::npos)
      << output;
}

// With no search of all moves there is nothing to compare the played move with.
TEST(AnnotationTranscript, NoSearchOfAllMovesWritesNoBlock) {
  TestDirectory directory;
  const EngineRun run = AnnotateTheQueenBlunder(directory, "1 0");
  EXPECT_EQ(run.exit_code, 0);
  const std::string pgn = ReadWholeFile(directory.File("blunder.pgn.pga"));
  EXPECT_NE(pgn.find("\n\n  1.      e4      d5\n  2.     Qg4    Bxg4\n\n       0-1 \n"), std::string::npos) << pgn;
  EXPECT_EQ(run.output.find("Searching"), std::string::npos) << run.output;
}

// A small parse of the page: every element but the empty ones is closed in order, the page
// has one head and one body, and no text of a game file became markup.
void ExpectWellFormedPage(const std::string& page) {
  // The first group is the slash of a closing tag and the second the element's name. The last
  // alternative accepts any other text up to the bracket, so a tag with attributes in an unusual
  // form still takes part in the nesting check.
  static const std::regex tag("<(/?)([A-Za-z0-9]+)((?:\\s+[A-Za-z]+=\"[^\"<>]*\")*|[^>]*)>");
  const std::vector<std::string> empty_elements = {"BR", "IMG", "META"};
  std::vector<std::string> open;
  std::map<std::string, int> counts;
  // A failed ASSERT leaves only this helper; the calling test runs on.
  ASSERT_EQ(page.rfind("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\"\n", 0), 0u);
  const std::string body = page.substr(page.find("<HTML>"));
  for (std::sregex_iterator it(body.begin(), body.end(), tag), end; it != end; ++it) {
    std::string name = (*it)[2];
    // Tags appear in both cases, as in <br> and <BR>, and must count as one element. The cast
    // keeps toupper from being handed a negative value.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if ((*it)[1].length() == 0) {
      ++counts[name];
      if (std::find(empty_elements.begin(), empty_elements.end(), name) == empty_elements.end()) open.push_back(name);
      continue;
    }
    ASSERT_FALSE(open.empty()) << "</" << name << "> closes nothing";
    ASSERT_EQ(open.back(), name) << "at offset " << it->position();
    open.pop_back();
  }
  EXPECT_TRUE(open.empty());
  EXPECT_EQ(counts["HTML"], 1);
  EXPECT_EQ(counts["HEAD"], 1);
  EXPECT_EQ(counts["BODY"], 1);
  EXPECT_EQ(counts["TITLE"], 1);
  EXPECT_EQ(counts.count("B"), 0u);  // the tag value "<b>Spring</b>" stays text
  EXPECT_EQ(body.substr(body.size() - 16), "</BODY>\n</HTML>\n");
}

// Environments nest, braces pair (escaped ones aside, comments skipped), and everything
// stands in one document.
void ExpectOneLatexDocument(const std::string& text) {
  std::vector<std::string> environments;
  int braces = 0;
  int documents = 0;
  static const std::regex environment("\\\\(begin|end)\\{([a-z]+)\\}");
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      std::smatch match;
      // Forty characters are enough for \begin with a name of up to 32 letters, and save copying
      // the rest of the document at every backslash. The match points into this string, so it
      // needs a name and must live while the match is read.
      const std::string rest = text.substr(i, 40);
      // The flag ties the match to the backslash itself; without it an environment further along
      // would be counted here and again at its own place.
      if (std::regex_search(rest, match, environment, std::regex_constants::match_continuous)) {
        if (match[1] == "begin") {
          environments.push_back(match[2]);
          documents += match[2] == "document";
        } else {
          ASSERT_FALSE(environments.empty()) << "at offset " << i;
          ASSERT_EQ(environments.back(), match[2]) << "at offset " << i;
          environments.pop_back();
        }
      }
      // Only one character is skipped, so the braces of \begin{center} are still counted, one up
      // and one down, while the brace of \{ is jumped over.
      ++i;  // the escaped character, or the first of a command's letters
      continue;
    }
    if (c == '%') {
      // An escaped percent sign never gets here, as the backslash branch has already stepped over
      // it. The index stops on the newline, and a comment that runs to the end of the text ends
      // the scan.
      i = text.find('\n', i);
      if (i == std::string::npos) break;
      continue;
    }
    if (c == '{') ++braces;
    if (c == '}') {
      --braces;
      // Checked at each closing brace, because a pair in the wrong order would still add up to
      // zero at the end.
      ASSERT_GE(braces, 0) << "at offset " << i;
    }
  }
  EXPECT_TRUE(environments.empty());
  EXPECT_EQ(braces, 0);
  EXPECT_EQ(documents, 1);
  EXPECT_EQ(text.rfind("\\documentclass[12pt,twocolumn]{article}\n", 0), 0u);
  const std::string end = "\n\n\\end{document}\n";
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

TEST(AnnotationTranscript, ThreeGamesMakeOnePageAndOneDocumentEachGameFromItsOwnStart) {
  TestDirectory directory;
  CopyFixture(directory, "annotate-three.pgn");
  const std::string words = " annotate-three.pgn wb 1-99 0.3 1\n";
  const EngineRun run =
      RunEngine(directory, std::string(QUIET_SEARCH) + "sd 3\nannotateh" + words + "annotatet" + words + "quit\n");
  EXPECT_EQ(run.exit_code, 0);
  const std::string page = ReadWholeFile(directory.File("annotate-three.pgn.html"));
  ExpectWellFormedPage(page);
  EXPECT_NE(page.find("[Site \"Quay Street &amp; Pier\"]<br>\n"), std::string::npos);
  const std::string tex = ReadWholeFile(directory.File("annotate-three.pgn.tex"));
  ExpectOneLatexDocument(tex);
  EXPECT_NE(tex.find("{\\em Quay Street \\& Pier, 2026.03.14}\\\\\n"), std::string::npos);
  // Three headers, three results; the third game starts with black's move from its FEN.
  for (const std::string& text : {page, tex}) {
    EXPECT_NE(text.find("1/2-1/2 "), std::string::npos);
    EXPECT_NE(text.find("0-1 "), std::string::npos);
    EXPECT_NE(text.find("\n       * "), std::string::npos);
    EXPECT_NE(text.find("  1.     ...     Kd7\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  2.     Kf2"), std::string::npos) << text;
  }
  // The second game's header knows nothing of the first game's.
  const std::string pgn_words = " annotate-three.pgn w 1-b 0.3 1\n";
  RunEngine(directory, "annotate" + pgn_words + "quit\n");
  const std::string pgn = ReadWholeFile(directory.File("annotate-three.pgn.pga"));
  EXPECT_NE(pgn.find("[Round \"2\"]\n[White \"Moreau, Anouk\"]\n[WhiteElo \"\"]\n[Black \"Tanaka, Ren\"]\n"
                     "[BlackElo \"\"]\n[Result \"0-1\"]\n"),
            std::string::npos)
      << pgn;
  EXPECT_NE(pgn.find("\n\n  1.     ...     Kd7\n  2.     Kf2     Ke6\n\n       * \n"), std::string::npos) << pgn;
}

TEST(AnnotationTranscript, AnIllegalMoveSkipsTheRestOfItsGameAndNoGameInheritsAPosition) {
  TestDirectory directory;
  // The first game's third move is illegal; its fourth would be legal there. The second
  // game has no FEN (it starts from the standard position) and no result, so the third
  // game's FEN tag, its first, is read with the second game's moves.
  WriteWholeFile(directory.File("broken.pgn"),
                 "[Event \"First\"]\n[FEN \"4k3/8/8/8/8/8/8/R3K3 w - - 0 1\"]\n\n"
                 "1. Ra7 Kd8 2. Qd1 Ke8 3. Ra8+ *\n\n"
                 "[Event \"Second\"]\n\n1. e4 e5 2. Nf3\n\n"
                 "[FEN \"8/8/8/8/8/8/k7/4K2R w K - 0 1\"]\n[Event \"Third\"]\n\n1. O-O Kb3 *\n");
  // The range again searches nothing, so the replay alone decides what is written.
  const EngineRun run = RunEngine(directory, "annotate broken.pgn wb 1-b 0 1\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  const std::string pgn = ReadWholeFile(directory.File("broken.pgn.pga"));
  const auto first = pgn.find("[Event \"First\"]");
  const auto second = pgn.find("[Event \"Second\"]");
  const auto third = pgn.find("[Event \"Third\"]");
  ASSERT_TRUE(first != std::string::npos && second != std::string::npos && third != std::string::npos) << pgn;
  // The result still closes a game whose moves were cut short: Qd1 fails because white has no
  // queen, and the moves after it are dropped.
  EXPECT_NE(pgn.find("  1.     Ra7     Kd8\n\n       * \n", first), std::string::npos) << pgn;
  // An asterisk stands in for the result that the second game lacks.
  EXPECT_NE(pgn.find("  1.      e4      e5\n  2.     Nf3\n       * \n", second), std::string::npos) << pgn;
  EXPECT_NE(pgn.find("  1.     O-O     Kb3\n\n       * \n", third), std::string::npos) << pgn;
  EXPECT_EQ(pgn.find("Ra8"), std::string::npos);
  // The refused Qd1 is not echoed, and no prompt for a second move appears before the next game
  // starts at White(1):. The closing White(2): is the command prompt after the third game's full
  // move.
  EXPECT_EQ(FromFirstPrompt(run.output),
            "White(1): White(1): Ra7\nBlack(1): Kd8\n"
            "White(1): e4\nBlack(1): e5\nWhite(2): Nf3\n"
            "White(1): O-O\nBlack(1): Kb3\nWhite(2): ");
}

// Every character TeX treats as special outside the preamble is part of an escape: a
// backslash takes the character after it with it.
void ExpectNoUnescapedSpecials(const std::string& text) {
  const std::string body_start = "\\begin{document}";
  const std::size_t body = text.find(body_start);
  ASSERT_NE(body, std::string::npos);
  for (std::size_t i = body + body_start.size(); i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
      continue;
    }
    EXPECT_EQ(std::string("#$%&_~^").find(text[i]), std::string::npos)
        << "unescaped '" << text[i] << "' in: " << text.substr(text.rfind('\n', i) + 1, 80);
  }
}

// A mate in the moves and the lines, and every special character of TeX in a tag value.
std::string AnnotateMateInLatex(const TestDirectory& directory) {
  CopyFixture(directory, "annotate-mate.pgn");
  // A negative margin writes a block for every selected move.
  RunEngine(directory, std::string(QUIET_SEARCH) + "sd 3\nannotatet annotate-mate.pgn b 1-99 -5 1\nquit\n");
  return ReadWholeFile(directory.File("annotate-mate.pgn.tex"));
}

TEST(AnnotationTranscript, TheLatexOfAMatedGameEscapesEverySpecialCharacter) {
  TestDirectory directory;
  const std::string tex = AnnotateMateInLatex(directory);
  ExpectOneLatexDocument(tex);
  ExpectNoUnescapedSpecials(tex);
  EXPECT_NE(tex.find("{\\small Cup \\#2: 100\\% \\& \\$5\\_prize \\{open\\} \\~{} \\^{} \\textbackslash{} end, "
                     "Round: 1}\\\\\n"),
            std::string::npos)
      << tex;
  EXPECT_NE(tex.find("  2.      g4   Qh4\\#\n"), std::string::npos) << tex;
  EXPECT_NE(tex.find("   \\begin{variation}\\{3:-Mate\\}  2. ... Qh4\\# \\bdecisive\n"), std::string::npos) << tex;
  EXPECT_NE(tex.find("({suggested 3:-Mate} Qh4\\# \\bdecisive)"), std::string::npos) << tex;
}

bool PdflatexInstalled() { return std::system("command -v pdflatex >/dev/null 2>&1") == 0; }

// Typeset with stand-ins for the chess packages (and the font and page packages that a small
// TeX installation lacks), kept beside the fixtures.
TEST(AnnotationTranscript, TheLatexOfAMatedGameCompiles) {
  if (!PdflatexInstalled()) GTEST_SKIP() << "pdflatex is not installed";
  TestDirectory directory;
  AnnotateMateInLatex(directory);
  const std::string command = "cd '" + directory.path().string() + "' && TEXINPUTS='" + kFixtures +
                              "/latex:' pdflatex -interaction=nonstopmode -halt-on-error annotate-mate.pgn.tex "
                              ">pdflatex.out 2>&1 </dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadWholeFile(directory.File("pdflatex.out"));
  EXPECT_TRUE(std::filesystem::exists(directory.File("annotate-mate.pgn.pdf")));
}

}  // namespace
}  // namespace tolvex
