#include "search/parallel_split.h"

namespace tolvex {

int ShareNodeWithIdleThreads(SmpBlock*) { return 0; }

}  // namespace tolvex
