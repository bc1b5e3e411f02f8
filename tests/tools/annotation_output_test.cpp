// The annotation texts on their own: evaluation glyphs, escaping, board pictures, move lines.
#include "tools/annotation_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "board/move_text.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "common/search_hooks.h"
#include "tests/board/board_fixture.h"
#include "tools/annotation.h"

namespace tolvex {
namespace {

// Calls the annotation writers directly, with no engine process, and compares the text they return
// or print. The glyph rows and one awkward string are put through the PGN, HTML and LaTeX forms.
// The board tests set up a position from FEN and capture what a writer prints to a temporary file.
// The variation test plays its moves to build a line, then sets the position up again, because
// rendering has to start from the line's first move.
struct GlyphCase {
  int score;
  int wtm;
  const char* pgn;
  const char* html;
  const char* latex;
};

// The edges of every row, from both sides' view.
constexpr GlyphCase glyph_cases[] = {
    {151, 1, "$18", "+-", "\\wdecisive"},      {32000, 1, "$18", "+-", "\\wdecisive"},
    {150, 1, "$16", "+/-", "\\wupperhand"},    {71, 1, "$16", "+/-", "\\wupperhand"},
    {70, 1, "$14", "+=", "\\wbetter"},         {31, 1, "$14", "+=", "\\wbetter"},
    {30, 1, "$10", "=", "\\equal"},            {0, 1, "$10", "=", "\\equal"},
    {-30, 1, "$10", "=", "\\equal"},           {-31, 1, "$15", "=+", "\\bbetter"},
    {-70, 1, "$15", "=+", "\\bbetter"},        {-71, 1, "$17", "-/+", "\\bupperhand"},
    {-150, 1, "$17", "-/+", "\\bupperhand"},   {-151, 1, "$19", "-+", "\\bdecisive"},
    {-32767, 1, "$19", "-+", "\\bdecisive"},
    // Black to move: the score is black's, the glyph white's.
    {200, 0, "$19", "-+", "\\bdecisive"},      {-200, 0, "$18", "+-", "\\wdecisive"},
    {150, 0, "$17", "-/+", "\\bupperhand"},    {31, 0, "$15", "=+", "\\bbetter"},
    {-31, 0, "$14", "+=", "\\wbetter"},        {30, 0, "$10", "=", "\\equal"},
};

// With both flags 0 the PGN code comes back; the third argument asks for HTML and the fourth for
// LaTeX. The rows mirror around zero: up to 30 is equal, 31 to 70 better, 71 to 150 the upper
// hand, 151 and more decisive. A score of 200 with black to move counts as -200 for white and so
// gives $19.
TEST(EvaluationGlyph, EveryRowOfTheTableInEveryForm) {
  for (const GlyphCase& c : glyph_cases) {
    SCOPED_TRACE(::testing::Message() << "score " << c.score << " wtm " << c.wtm);
    EXPECT_STREQ(PickEvaluationGlyph(c.score, c.wtm, 0, 0), c.pgn);
    EXPECT_STREQ(PickEvaluationGlyph(c.score, c.wtm, 1, 0), c.html);
    EXPECT_STREQ(PickEvaluationGlyph(c.score, c.wtm, 0, 1), c.latex);
    // LaTeX wins over HTML when both are asked for.
    EXPECT_STREQ(PickEvaluationGlyph(c.score, c.wtm, 1, 1), c.latex);
  }
}

// Each form changes only what is special to it: HTML leaves backslashes and dollar signs alone,
// LaTeX leaves angle brackets and quotes alone. A backslash becomes \textbackslash{}, and the
// braces of that replacement must stay bare, so the text has to be escaped in one pass and not
// character by character in turn.
TEST(AnnotationEscaping, MarkupAndTexCommandsFromAGameFileAreWrittenAsText) {
  const char* hostile = "<script>&\"x\" \\input{secret} $1_000 ^ ~ # % {}";
  EXPECT_EQ(EscapeForForm(hostile, AnnotationForm::kPgn), hostile);
  EXPECT_EQ(EscapeForForm(hostile, AnnotationForm::kHtml),
            "&lt;script&gt;&amp;&quot;x&quot; \\input{secret} $1_000 ^ ~ # % {}");
  EXPECT_EQ(EscapeForForm(hostile, AnnotationForm::kLatex),
            "<script>\\&\"x\" \\textbackslash{}input\\{secret\\} \\$1\\_000 \\^{} \\~{} \\# \\% \\{\\}");
}

// The file position after writing gives the length to read back. The rewind is needed for more
// than the offset: C requires a positioning call between writing to a stream and reading from it.
std::string Written(void (*writer)(const SmpBlock*, int, std::FILE*), const SmpBlock* block, int wtm) {
  std::FILE* file = std::tmpfile();
  writer(block, wtm, file);
  std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  text.resize(std::fread(text.data(), 1, text.size(), file));
  std::fclose(file);
  return text;
}

// An empty light square prints as a space and an empty dark one as an asterisk, so the sixth rank,
// starting on light a6, begins with a space and the fifth with an asterisk.
TEST(AnnotationBoards, LatexStartPositionRanksAndSideToMove) {
  const SmpBlock* root = testing::SetUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  EXPECT_EQ(Written(EmitLatexDiagram, root, 1),
            "\\begin{diagram}\n\\board\n"
            "   {rnbqkbnr}\n   {pppppppp}\n   { * * * *}\n   {* * * * }\n"
            "   { * * * *}\n   {* * * * }\n   {PPPPPPPP}\n   {RNBQKBNR}\n"
            "\\end{diagram}\n"
            "\\begin{center} \\begin{nochess}\n  {\\small White to move.\n}\n \\end{nochess}\\end{center} \n\n\n");
  // The FEN still says white to move; the caption follows the argument alone.
  EXPECT_NE(Written(EmitLatexDiagram, root, 0).find("{\\small Black to move.\n}"), std::string::npos);
}

// A picture's name is built from the square's colour, the man's colour and the man's letter: wbr
// is a black rook on a light square, bwk a white king on a dark one. Empty squares use wsq and
// bsq. Black men carry an asterisk in the alternative text.
TEST(AnnotationBoards, HtmlSquaresNameTheirPicturesAndAltTexts) {
  const SmpBlock* root = testing::SetUpFen("r3k3/8/8/8/8/8/8/1N2K3 b - -");
  const std::string page = Written(EmitHtmlBoard, root, 0);
  EXPECT_EQ(page.substr(0, 60), "<br>\n<TABLE Border=1 CellSpacing=0 CellPadding=0>\n\n<TR>\n<TD>");
  // a8 is light, e8 light, b1 light, a1 dark.
  EXPECT_NE(page.find("<TR>\n<TD><IMG ALT=\"*R\" SRC=\"bitmaps/wbr.gif\"></TD>\n"
                      "<TD><IMG ALT=\" \" SRC=\"bitmaps/bsq.gif\"></TD>\n"),
            std::string::npos);
  EXPECT_NE(page.find("<TD><IMG ALT=\"*K\" SRC=\"bitmaps/wbk.gif\"></TD>\n"), std::string::npos);
  EXPECT_NE(page.find("</TR>\n\n<TR>\n<TD><IMG ALT=\" \" SRC=\"bitmaps/bsq.gif\"></TD>\n"
                      "<TD><IMG ALT=\"N\" SRC=\"bitmaps/wwn.gif\"></TD>\n"),
            std::string::npos);
  EXPECT_NE(page.find("<TD><IMG ALT=\"K\" SRC=\"bitmaps/bwk.gif\"></TD>\n"), std::string::npos);
  // h1, light and empty, ends the last rank.
  const std::string end =
      "<TD><IMG ALT=\" \" SRC=\"bitmaps/wsq.gif\"></TD>\n</TR>\n\n</TABLE>\n<H2>Black to move.</H2>\n<BR>\n";
  ASSERT_GE(page.size(), end.size());
  EXPECT_EQ(page.substr(page.size() - end.size()), end);
}

TEST(VariationText, NumbersFollowTheDisplayAndThePositionIsLeftAsItWas) {
  SmpBlock* root = testing::SetUpFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
  control_block->game_move_number = 1;
  PvLine line{};
  const char* moves[] = {"e5", "Nf3", "Nc6"};
  int side = 0;
  root->ply_status[1] = root->ply_status[0];
  const BoardState before = root->board_state;
  for (const char* text : moves) {
    const MoveWord move = ParseMoveText(root, 0, text, side, SILENT_ILLEGAL, GENERATED_MOVES);
    ASSERT_NE(move, 0u) << text;
    // The first move goes to index 1, as the length is raised before the store. Each move is then
    // played on the board, since the next text can only be parsed in the position it belongs to.
    line.path_moves[++line.pathl] = move;
    CommitGameMove(root, side, move);
    side = !side;
  }
  // Back to the position of the line's first move.
  testing::SetUpFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
  control_block->display_mask = 0xcff;
  EXPECT_STREQ(RenderVariationText(root, 0, line), " 1. ... e5 2. Nf3 Nc6");
  control_block->display_mask = 0xcff & ~SHOW_MOVENUM;
  EXPECT_STREQ(RenderVariationText(root, 0, line), " e5 Nf3 Nc6");
  // The control block is shared, so the cleared bit must not stay behind for later tests.
  control_block->display_mask = 0xcff;
  EXPECT_EQ(std::memcmp(&root->board_state, &before, sizeof(before)), 0);
}

}  // namespace
}  // namespace tolvex
