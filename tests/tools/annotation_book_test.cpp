// Annotation with a book at hand: every selected move is searched, and the book plays again
// afterwards.
#include <gtest/gtest.h>

#include <string>

#include "tests/book/book_fixture.h"
#include "tests/control/transcript_support.h"

namespace tolvex::testing {
namespace {

// Lays out a one-move book and a game of one move by each side, runs the built engine over both,
// and splits its output by time. While white's e4 is annotated the book must stay silent; after
// "new" and "go" it must offer e4 again.
class AnnotationBookTest : public BookTest {};

TEST_F(AnnotationBookTest, TheBookIsOutOfPlayWhileAnnotatingAndBackAfterwards) {
  LoadTestPosition(START_FEN);
  WriteWholeFile(directory_.File("book.bin"), LayOutBook({{KeyOfMove("e4", 1), 40, BOTH_RESULTS, 0}}));
  WriteWholeFile(directory_.File("game.pgn"), "[Result \"*\"]\n\n1. e4 e5 *\n");
  const EngineRun run = RunEngine(directory_, "sd 2\nannotate game.pgn w 1 0 1\nnew\ngo\nquit\n", {},
                                  {{"TOLVEX_BOOK_PATH", directory_.path().string()}});
  EXPECT_EQ(run.exit_code, 0);
  const auto annotated = run.output.find("White(1): e4\n");
  ASSERT_NE(annotated, std::string::npos) << run.output;
  // The stretch ends where black's reply is announced, so the book line that the later "go" prints
  // cannot reach the checks on the annotation itself.
  const std::string during = run.output.substr(annotated, run.output.find("Black(1): e5", annotated) - annotated);
  EXPECT_NE(during.find("Searching all legal moves."), std::string::npos) << during;
  EXPECT_EQ(during.find("book moves"), std::string::npos) << during;
  EXPECT_NE(run.output.find("book moves {e4}", annotated), std::string::npos) << run.output;
}

}  // namespace
}  // namespace tolvex::testing
