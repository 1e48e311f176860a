#include "driver/wait_between_cycles.h"

#include "platform/base/numbers.h"

namespace kaleidoscope {

namespace {

constexpr int32_t kCyclePeriod_s = 12;

}  // namespace

// The clock is tested before the keyboard in every pass, so while the mark
// holds no key is read: a key pressed then waits for the next tile's poll.
// Between passes the front end may sleep until the next hundredth, which
// changes nothing the loop can observe but spares the processor.
void WaitBetweenCycles(Runtime& runtime) {
  for (;;) {
    const float t = runtime.services.ClockSeconds();
    const int32_t n = RoundToLong(t);
    if (LongRemainder(n, kCyclePeriod_s) == 0) return;
    AssignText(runtime.services.PollKey().view(), KeyText);
    if (TextLength(KeyText) != 0) return;
    runtime.services.AwaitClockTick();
  }
}

}  // namespace kaleidoscope
