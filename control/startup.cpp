#include "control/startup.h"

namespace tolvex {

int Main(int, char**) { return 0; }

}  // namespace tolvex
