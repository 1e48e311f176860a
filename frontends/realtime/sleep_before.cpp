/*
 * Takes the wait until the clock's target and shortens it when the pacer has a retry time pending.
 */
#include "frontends/realtime/sleep_before.h"

#include <algorithm>

namespace kaleidoscope {

std::chrono::nanoseconds SleepBefore(RealClock& clock, uint32_t hundredths,
                                     const PresentPacer& pacer,
                                     PresentPacer::Clock::time_point now) {
  std::chrono::nanoseconds wait = clock.UntilReading(hundredths, kLongestSleep);
  if (const auto retry = pacer.RetryAt()) {
    const auto until_retry = std::chrono::duration_cast<std::chrono::nanoseconds>(*retry - now);
    // A retry time already past gives 0; one beyond the clock's wait leaves that unchanged.
    wait = std::clamp(until_retry, std::chrono::nanoseconds(0), wait);
  }
  return wait;
}

}  // namespace kaleidoscope
