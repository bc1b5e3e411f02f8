// Calls from the search and the tools into the opening book, which defines them.
#pragma once

namespace tolvex {

struct SmpBlock;

// 1 when a book move was chosen (its line in pv_lines[1]), else 0.
int ChooseBookMove(SmpBlock* block, int wtm, int root_list_ready);

// Takes the books out of play for a run that must think for itself (bench); the resume puts
// back exactly the streams that were suspended.
void SuspendBooks();
void ResumeBooks();

// True while "book.bin" is open.
bool BookIsOpen();
// Closes every open book file once (the two books handles may share one stream).
void CloseBookFiles();

}  // namespace tolvex
