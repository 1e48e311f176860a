#include "frontends/web/browser_clock.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "platform/frontend/time_of_day.h"

namespace kaleidoscope {

namespace {

constexpr double kMillisecondsPerHundredth = 10.0;

// The browser's local time since midnight; Date, unlike performance.now,
// follows the wall clock when the machine sleeps or the clock is set.
EM_JS(double, LocalMillisecondsOfDay, (), {
  const now = new Date();
  return ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 1000 +
         now.getMilliseconds();
});

}  // namespace

double BrowserClock::Milliseconds() {
  if (!start_hundredths_) return LocalMillisecondsOfDay();
  const double now_ms = emscripten_get_now();
  if (!anchor_ms_) anchor_ms_ = now_ms;
  return *start_hundredths_ * kMillisecondsPerHundredth + (now_ms - *anchor_ms_);
}

uint32_t BrowserClock::Hundredths() {
  const double hundredths = std::floor(Milliseconds() / kMillisecondsPerHundredth);
  return static_cast<uint32_t>(std::fmod(hundredths, kHundredthsPerDay));
}

double BrowserClock::MillisecondsUntil(uint32_t hundredths, double limit_ms) {
  // One reading for both parts, so a hundredth that ends in between is not counted twice.
  const double now_ms = Milliseconds();
  const auto now = static_cast<uint32_t>(
      std::fmod(std::floor(now_ms / kMillisecondsPerHundredth), kHundredthsPerDay));
  const uint32_t ahead = HundredthsUntilDue(now, hundredths);
  if (ahead == 0) return 0;
  const double until_ms =
      ahead * kMillisecondsPerHundredth - std::fmod(now_ms, kMillisecondsPerHundredth);
  return std::min(until_ms, limit_ms);
}

}  // namespace kaleidoscope
