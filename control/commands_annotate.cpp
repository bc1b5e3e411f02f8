// "annotate", "annotateh" and "annotatet": annotated copies of the games of a PGN file.
#include "control/command_handlers.h"
#include "control/interpreter.h"
#include "tools/annotation.h"

namespace tolvex {

int HandleAnnotate(SmpBlock*) {
  AnnotatePgnGames(AnnotationForm::kPgn);
  return CMD_DONE;
}

int HandleAnnotateHtml(SmpBlock*) {
  AnnotatePgnGames(AnnotationForm::kHtml);
  return CMD_DONE;
}

int HandleAnnotateLatex(SmpBlock*) {
  AnnotatePgnGames(AnnotationForm::kLatex);
  return CMD_DONE;
}

}  // namespace tolvex
