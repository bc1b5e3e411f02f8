/*
 * Works on file descriptors directly, so bytes already held in a stdio buffer are neither returned
 * nor counted here.
 */
#include "platform/console_input.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace tolvex {

bool StandardInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

long ReadStreamBytes(std::FILE* stream, char* buffer, std::size_t capacity) {
  const int descriptor = fileno(stream);
  if (descriptor < 0) return -1;
  for (;;) {
    const ssize_t count = read(descriptor, buffer, capacity);
    if (count >= 0) return static_cast<long>(count);
    if (errno != EINTR) return -1;
  }
}

int CountWaitingInputBytes() {
  pollfd probe = {STDIN_FILENO, POLLIN, 0};
  int ready;
  do {
    ready = poll(&probe, 1, 0);
  } while (ready < 0 && errno == EINTR);
  // A failed poll reports one byte, so the caller goes on to read and meets the error there.
  if (ready < 0) return 1;
  if (ready == 0) return 0;
  int waiting = 0;
  // At end of input poll says ready while FIONREAD gives 0; that becomes 1 too.
  if (ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0 || waiting < 1) return 1;
  return waiting;
}

}  // namespace tolvex
