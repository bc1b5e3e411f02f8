// Stand-ins so that the search links before the frame is built. They are weak: the frame's
// own definitions replace them without any change here. The input handler has its own
// definition in the frame (control/search_input.cpp).
#include "common/input.h"
#include "common/search_hooks.h"

namespace tolvex {

[[gnu::weak]] void StartFreshGame() {}

[[gnu::weak]] int PollPendingInput() { return 0; }

}  // namespace tolvex
