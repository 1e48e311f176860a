#include "frontends/console/write_waiting.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace kaleidoscope {

bool AwaitRoom(int fd, int limit_ms) {
  for (;;) {
    pollfd output{fd, POLLOUT, 0};
    const int ready = poll(&output, 1, limit_ms);
    if (ready > 0) return true;
    if (ready == 0) {
      errno = ETIMEDOUT;
      return false;
    }
    // A signal that interrupts the wait starts it again in full: it is no sign of a
    // terminal that has stopped reading.
    if (errno != EINTR) return false;
  }
}

bool WriteWaiting(int fd, const void* bytes, std::size_t size, int stall_limit_ms) {
  const char* next = static_cast<const char*>(bytes);
  while (size > 0) {
    if (stall_limit_ms != kNoStallLimit && !AwaitRoom(fd, stall_limit_ms)) return false;
    const ssize_t written = write(fd, next, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
      if (stall_limit_ms == kNoStallLimit && !AwaitRoom(fd, kNoStallLimit)) return false;
      continue;
    }
    next += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace kaleidoscope
