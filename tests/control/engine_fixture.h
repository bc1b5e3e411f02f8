// The engine started inside the test process, as Main starts it, for tests that drive the
// interpreter directly.
#pragma once

#include <string>

#include "common/smp_block.h"

namespace tolvex::command_tests {

// Allocates the shared record, the root block and the word buffers once, then runs the
// start-up initialisation with its files in log_directory. Returns the root block.
SmpBlock* StartEngineInProcess(const std::string& log_directory);

// Runs one line through the interpreter and returns its result.
int RunLine(const std::string& line);

}  // namespace tolvex::command_tests
