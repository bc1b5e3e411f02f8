// Raw reads and non-blocking checks on the descriptors behind the input streams.
#pragma once

#include <cstddef>
#include <cstdio>

namespace tolvex {

bool StandardInputIsTerminal();
bool StandardOutputIsTerminal();
// Reads up to capacity bytes from the stream's descriptor, repeating reads that a signal
// interrupted: bytes read, 0 at the end of the stream, -1 on a read error.
long ReadStreamBytes(std::FILE* stream, char* buffer, std::size_t capacity);
// Bytes waiting on standard input without blocking: 0 when none, at least 1 when a read
// would not block (also at the end of the stream or on an error, so the reader meets it).
int CountWaitingInputBytes();

}  // namespace tolvex
