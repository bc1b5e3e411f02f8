// The texts game annotation writes: evaluation glyphs, HTML pages and LaTeX documents.
#pragma once

#include <cstdio>
#include <string>

#include "common/smp_block.h"

namespace tolvex {

enum class AnnotationForm { kPgn, kHtml, kLatex };

// The text that ends header and variation lines of the form.
const char* AnnotationLineEnd(AnnotationForm form);
// The file name extension of the form, with its dot.
const char* AnnotationExtension(AnnotationForm form);

// The evaluation symbol of score (for side wtm) seen from white: the LaTeX macro when latex
// is set, else the text symbol when html is set, else the PGN glyph.
const char* PickEvaluationGlyph(int score, int wtm, int html, int latex);

// Text from a game file made safe for the form: markup characters of HTML and the special
// characters of TeX are written as themselves, never as commands; PGN text is unchanged.
std::string EscapeForForm(const char* text, AnnotationForm form);

void EmitHtmlOpening(const char* title, std::FILE* out);
void EmitHtmlBoard(const SmpBlock* tree, int wtm, std::FILE* out);
void EmitHtmlClosing(std::FILE* out);

void EmitLatexPreamble(std::FILE* out);
void EmitLatexDiagram(const SmpBlock* tree, int wtm, std::FILE* out);
void EmitLatexClosing(std::FILE* out);

}  // namespace tolvex
