// Evaluation glyphs, escaping, and the page and board texts of HTML and LaTeX annotation.
#include "tools/annotation_output.h"

#include <array>
#include <cstring>

#include "board/fen_writer.h"
#include "common/types.h"

namespace tolvex {

namespace {

// One evaluation class with its sign in the three output forms. The black rows hold the same
// edges, compared with the negated score.
struct GlyphRow {
  int above;  // the row holds white's-view scores s with s > above
  const char* pgn;
  const char* html;
  const char* latex;
};

constexpr int DECISIVE_EDGE = 150;
constexpr int UPPER_HAND_EDGE = 70;
constexpr int BETTER_EDGE = 30;

// Ordered from the highest edge down, because ClassifyScore takes the first row that matches; in
// another order a score of 200 could end as merely better.
constexpr std::array<GlyphRow, 3> white_rows = {{
    {DECISIVE_EDGE, "$18", "+-", "\\wdecisive"},
    {UPPER_HAND_EDGE, "$16", "+/-", "\\wupperhand"},
    {BETTER_EDGE, "$14", "+=", "\\wbetter"},
}};
constexpr std::array<GlyphRow, 3> black_rows = {{
    {DECISIVE_EDGE, "$19", "-+", "\\bdecisive"},
    {UPPER_HAND_EDGE, "$17", "-/+", "\\bupperhand"},
    {BETTER_EDGE, "$15", "=+", "\\bbetter"},
}};
// The fallback for scores from -30 to 30. Its edge is not compared with anything.
constexpr GlyphRow equal_row = {0, "$10", "=", "\\equal"};

// The edges themselves belong to the milder class: 150 gives "$16" and 151 gives "$18". A score of
// -80 passes the white rows, and as 80 it matches the second black row, "$17".
const GlyphRow& ClassifyScore(long long white_view) {
  for (const GlyphRow& row : white_rows)
    if (white_view > row.above) return row;
  for (const GlyphRow& row : black_rows)
    if (-white_view > row.above) return row;
  return equal_row;
}

// Part is the piece's share of the image file name, and alt is the text shown in place of the
// image.
struct PieceImage {
  const char* part;
  const char* alt;
};

// Indexed by piece kind (the codes of common/types.h); kind 4 is never on a board.
constexpr std::array<PieceImage, 8> white_images = {{
    {"sq", " "}, {"wp", "P"}, {"wn", "N"}, {"wk", "K"}, {"sq", " "}, {"wb", "B"}, {"wr", "R"}, {"wq", "Q"},
}};
// The same order as the white table, so one kind indexes both. The asterisk marks black's pieces
// in the text form.
constexpr std::array<PieceImage, 8> black_images = {{
    {"sq", " "}, {"bp", "*P"}, {"bn", "*N"}, {"bk", "*K"}, {"sq", " "}, {"bb", "*B"}, {"br", "*R"}, {"bq", "*Q"},
}};

// With files and ranks counted from 0, a1 has the sum 0 and is dark, and h1 has the sum 7 and is
// light.
bool DarkSquare(int square) { return (FileOf(square) + RankOf(square)) % 2 == 0; }

// The sign of the code gives the color, positive for white, and its magnitude gives the kind.
// Empty squares and codes beyond the queen get the blank image, so the tables are not read outside
// their bounds.
PieceImage ImageOf(int code) {
  const int kind = code < 0 ? -code : code;
  if (kind <= 0 || kind > PIECE_QUEEN) return white_images[PIECE_NONE];
  return code > 0 ? white_images[kind] : black_images[kind];
}

// An empty dark square is marked by an asterisk and an empty light one by a space, so each square
// fills exactly one character of its row.
char LatexSquare(int code, int square) {
  const char letter = PieceLetter(code);
  if (letter != 0) return letter;
  return DarkSquare(square) ? '*' : ' ';
}

const char* HtmlEntity(char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    default: return nullptr;
  }
}

// Gives null for a character that can stand as it is. The empty braces after a command end its
// name or give an accent nothing to sit on, so the text that follows is not drawn into it.
const char* LatexReplacement(char c) {
  switch (c) {
    case '\\': return "\\textbackslash{}";
    case '{': return "\\{";
    case '}': return "\\}";
    case '$': return "\\$";
    case '&': return "\\&";
    case '#': return "\\#";
    case '%': return "\\%";
    case '_': return "\\_";
    case '^': return "\\^{}";
    case '~': return "\\~{}";
    default: return nullptr;
  }
}

}  // namespace

// Goes before the newline of a written line, since HTML and LaTeX do not break a line at a plain
// newline. The LaTeX string is two backslashes.
const char* AnnotationLineEnd(AnnotationForm form) {
  switch (form) {
    case AnnotationForm::kHtml: return "<br>";
    case AnnotationForm::kLatex: return "\\\\";
    default: return "";
  }
}

const char* AnnotationExtension(AnnotationForm form) {
  switch (form) {
    case AnnotationForm::kHtml: return ".html";
    case AnnotationForm::kLatex: return ".tex";
    default: return ".pga";
  }
}

// The score is from the side to move and is turned to white's view first: 80 with black to move
// becomes -80, which gives "$17", "-/+" or "\bupperhand". When both flags are set, latex wins.
const char* PickEvaluationGlyph(int score, int wtm, int html, int latex) {
  // Widened before the negation, because the lowest int has no positive counterpart.
  const long long white_view = wtm ? score : -static_cast<long long>(score);
  const GlyphRow& row = ClassifyScore(white_view);
  if (latex) return row.latex;
  return html ? row.html : row.pgn;
}

// Works through the source one character at a time, so the ampersand of an inserted "&lt;" is not
// escaped again. PGN text comes back unchanged.
std::string EscapeForForm(const char* text, AnnotationForm form) {
  std::string escaped;
  for (const char* c = text; *c; ++c) {
    const char* replacement = form == AnnotationForm::kHtml    ? HtmlEntity(*c)
                              : form == AnnotationForm::kLatex ? LatexReplacement(*c)
                                                               : nullptr;
    if (replacement != nullptr) {
      escaped += replacement;
    } else {
      escaped += *c;
    }
  }
  return escaped;
}

void EmitHtmlOpening(const char* title, std::FILE* out) {
  std::fprintf(out, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\"\n");
  std::fprintf(out, "          \"http://www.w3.org/TR/REC-html40/loose.dtd\">\n");
  std::fprintf(out, "<HTML>\n");
  std::fprintf(out, "<HEAD><TITLE>%s</TITLE>\n", EscapeForForm(title, AnnotationForm::kHtml).c_str());
  std::fprintf(out, "<META NAME=\"generator\" CONTENT=\"Tolvex game annotation\"></HEAD>\n");
  std::fprintf(out, "<BODY BGColor=\"#ffffff\" text=\"#000000\" link=\"#0000ee\" vlink=\"#551a8b\">\n");
}

// Rows run from the eighth rank down, as seen from white's side, so the first square is 56, or a8.
// The image name joins square color and piece: a black rook on a8, a light square, uses
// "bitmaps/wbr.gif", and an empty dark square uses "bitmaps/bsq.gif".
void EmitHtmlBoard(const SmpBlock* tree, int wtm, std::FILE* out) {
  std::fprintf(out, "<br>\n");
  std::fprintf(out, "<TABLE Border=1 CellSpacing=0 CellPadding=0>\n\n");
  for (int rank = 7; rank >= 0; --rank) {
    std::fprintf(out, "<TR>\n");
    for (int file = 0; file < 8; ++file) {
      const int square = rank * 8 + file;
      const PieceImage image = ImageOf(tree->board_state.board[square]);
      std::fprintf(out, "<TD><IMG ALT=\"%s\" SRC=\"bitmaps/%c%s.gif\"></TD>\n", image.alt,
                   DarkSquare(square) ? 'b' : 'w', image.part);
    }
    std::fprintf(out, "</TR>\n\n");
  }
  std::fprintf(out, "</TABLE>\n");
  std::fprintf(out, wtm ? "<H2>White to move.</H2>\n" : "<H2>Black to move.</H2>\n");
  std::fprintf(out, "<BR>\n");
}

void EmitHtmlClosing(std::FILE* out) {
  std::fprintf(out, "</BODY>\n");
  std::fprintf(out, "</HTML>\n");
}

// Defines the environments the other LaTeX texts depend on: mainline with two arguments for a
// game, variation for a searched line and diagram for a board. Renaming one here means changing
// the code that opens and closes it.
void EmitLatexPreamble(std::FILE* out) {
  static constexpr const char* lines[] = {
      "\\documentclass[12pt,twocolumn]{article}\n",
      "% This is a LaTeX file generated by Tolvex \n",
      "% You must have the \"chess12\" package to typeset this file.\n",
      "\n",
      "\\usepackage{times}\n",
      "\\usepackage{a4wide}\n",
      "\\usepackage{chess}\n",
      "\\usepackage{bdfchess}\n",
      "\\usepackage[T1]{fontenc}\n",
      "\n",
      "\\setlength{\\columnsep}{7mm}\n",
      "\\setlength{\\parindent}{0pt}\n",
      "\n",
      "% Macros for variations and diagrams:\n",
      "\\newenvironment{mainline}[2]{\\bf\\newcommand{\\result}{#1}%\n",
      "\\newcommand{\\commentator}{#2}\\begin{chess}}%\n",
      "{\\end{chess}\\finito{\\result}{\\commentator}}\n",
      "\\newenvironment{variation}{[\\begingroup\\rm\\ignorespaces}%\n",
      "{\\endgroup]\\ignorespaces\\newline}\n",
      "\\newcommand{\\finito}[2]{{\\bf\\hfill#1\\hfill[#2]\\par}}\n",
      "\\setlength{\\parindent}{0pt}\n",
      "\\newenvironment{diagram}{\\begin{nochess}}{$$\\showboard$$\\end{nochess}}\n",
      "\n\n\\begin{document}\n\n",
  };
  // Written with fputs because the lines contain percent signs, which fprintf would take for
  // conversions.
  for (const char* line : lines) std::fputs(line, out);
}

void EmitLatexDiagram(const SmpBlock* tree, int wtm, std::FILE* out) {
  std::fprintf(out, "\\begin{diagram}\n\\board\n");
  for (int rank = 7; rank >= 0; --rank) {
    // Eight squares and the terminator that the %s below needs.
    char squares[9];
    for (int file = 0; file < 8; ++file) {
      const int square = rank * 8 + file;
      // An empty fourth rank, for example, becomes " * * * *", starting with the light square a4.
      squares[file] = LatexSquare(tree->board_state.board[square], square);
    }
    squares[8] = 0;
    std::fprintf(out, "   {%s}\n", squares);
  }
  std::fprintf(out, "\\end{diagram}\n");
  std::fprintf(out, "\\begin{center} \\begin{nochess}\n  {\\small ");
  std::fprintf(out, wtm ? "White to move.\n" : "Black to move.\n");
  std::fprintf(out, "}\n \\end{nochess}\\end{center} \n\n");
  std::fprintf(out, "\n");
}

// Ends the document environment begun by the last line of the preamble, so it has to come after
// the last game.
void EmitLatexClosing(std::FILE* out) { std::fprintf(out, "\n\n\\end{document}\n"); }

}  // namespace tolvex
