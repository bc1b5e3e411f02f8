// "annotate", "annotateh" and "annotatet": annotated copies of the games of a PGN file.
#include "control/command_handlers.h"
#include "control/command_support.h"
#include "control/interpreter.h"
#include "tools/annotation.h"

namespace tolvex {

namespace {

// The last annotation search's line belongs to another position than the game's next one.
int Annotate(AnnotationForm form) {
  AnnotatePgnGames(form);
  ClearPonderState();
  return CMD_DONE;
}

}  // namespace

int HandleAnnotate(SmpBlock*) {
  return Annotate(AnnotationForm::kPgn);
}

int HandleAnnotateHtml(SmpBlock*) {
  return Annotate(AnnotationForm::kHtml);
}

int HandleAnnotateLatex(SmpBlock*) {
  return Annotate(AnnotationForm::kLatex);
}

}  // namespace tolvex
