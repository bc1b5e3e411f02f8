// Game annotation: every game of a PGN file replayed, its selected moves searched, and an
// annotated copy written as PGN, HTML or LaTeX.
#pragma once

#include "common/smp_block.h"
#include "tools/annotation_output.h"

namespace tolvex {

// Reads its words from command_line: file, color, moves, margin, time and an optional
// nmoves. The output file is the input name with the form's extension.
void AnnotatePgnGames(AnnotationForm form);

// The move text of line from the position of tree (side wtm to move), with move numbers
// when they are shown; the buffer is valid until the next call.
const char* RenderVariationText(SmpBlock* tree, int wtm, PvLine line);

}  // namespace tolvex
