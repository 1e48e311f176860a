#include "driver/wait_between_cycles.h"

#include "platform/base/numbers.h"
#include "platform/frontend/time_of_day.h"

namespace kaleidoscope {

namespace {

constexpr int32_t kCyclePeriod_s = 12;
constexpr uint32_t kCyclePeriod_hundredths = 1200;
// The window around a mark 12k opens at 12k - 0.50 s: that reading rounds to 12k.
constexpr uint32_t kWindowOpensAt_hundredths = kCyclePeriod_hundredths - 50;

}  // namespace

uint32_t NextMarkWindowOpening(uint32_t hundredths) {
  const uint32_t into_period = hundredths % kCyclePeriod_hundredths;
  const uint32_t ahead =
      (kWindowOpensAt_hundredths + kCyclePeriod_hundredths - into_period) % kCyclePeriod_hundredths;
  // A day is a whole number of periods, so the openings are the same every day.
  return AddHundredths(hundredths, ahead == 0 ? kCyclePeriod_hundredths : ahead);
}

// The clock is tested before the keyboard in every pass, so while the mark
// holds no key is read: a key pressed then waits for the next tile's poll.
// Between passes the front end sleeps until the very hundredth the next
// window opens, or until a key comes: the pass that then follows reseeds from
// that reading, as a pass of a loop that never slept would have done.
void WaitBetweenCycles(Runtime& runtime) {
  for (;;) {
    const float t = runtime.services.ClockSeconds();
    const int32_t n = RoundToLong(t);
    if (LongRemainder(n, kCyclePeriod_s) == 0) return;
    AssignText(runtime.services.PollKey().view(), KeyText);
    if (TextLength(KeyText) != 0) return;
    runtime.services.AwaitUntil(
        NextMarkWindowOpening(runtime.services.last_clock_seconds_hundredths()));
  }
}

}  // namespace kaleidoscope
