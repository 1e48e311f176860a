#include "frontends/saver/x_server_wait.h"

#include <poll.h>

namespace kaleidoscope {

void AwaitServerEvent(Display* display, std::chrono::nanoseconds wait) {
  // XPending also sends what is buffered, so the server has every request before the sleep.
  if (XPending(display) > 0) return;
  // Whole milliseconds, rounded up so that the clock reads its target when the wait ends.
  const int wait_ms = static_cast<int>((wait.count() + 999'999) / 1'000'000);
  pollfd server{ConnectionNumber(display), POLLIN, 0};
  poll(&server, 1, wait_ms);
}

}  // namespace kaleidoscope
