#include "frontends/web/browser_clock.h"

#include <emscripten.h>

#include <cmath>

#include "platform/frontend/frontend.h"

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

double BrowserClock::MillisecondsToNextHundredth() {
  return kMillisecondsPerHundredth - std::fmod(Milliseconds(), kMillisecondsPerHundredth);
}

}  // namespace kaleidoscope
