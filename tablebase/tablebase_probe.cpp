#include "tablebase/tablebase_probe.h"

namespace tolvex {

int tb_max_pieces = 0;
int tb_probe_limit = 0;
int egtb_cache_size = 1048576;

// No tables are read yet: every probe finds nothing.
int LookUpTablebaseScore(SmpBlock*, int, int, int&) { return 0; }

}  // namespace tolvex
