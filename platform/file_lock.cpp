#include "platform/file_lock.h"

#include <sys/file.h>

namespace tolvex {

bool TakeFileLock(std::FILE* file) { return flock(fileno(file), LOCK_EX | LOCK_NB) == 0; }

}  // namespace tolvex
