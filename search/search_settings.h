// The search's tunable settings (quarter plies) and the flags the root hands to the driver.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

extern int check_extension;
extern int onerep_extension;
extern int mate_extension;
extern int null_depth_min;
extern int null_depth_max;
extern int reduce_mindepth;
extern int reduce_value;

// The null move's depth reduction: the larger one far from the leaves while the side has
// more than a queen's worth of pieces.
int NullMoveReduction(const SmpBlock* block, int wtm, int depth);

// Set by the root move list: a tablebase draw to swindle from, a won root the probe must
// not end the search on.
extern int tb_swindle_root;
extern int tb_root_untrusted;
// The trojan-check decision of the previous search.
extern int trojan_check_previous;

}  // namespace tolvex
