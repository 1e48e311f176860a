#include "frontends/realtime/real_clock.h"

#include <ctime>

#include "platform/frontend/frontend.h"

namespace kaleidoscope {

namespace {

constexpr int64_t kNanosecondsPerHundredth = 10'000'000;

}  // namespace

uint32_t LocalTimeOfDayHundredths() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // A leap second (tm_sec 60) reads as the last hundredth of the day's minute.
  const int seconds = local.tm_sec > 59 ? 59 : local.tm_sec;
  const uint32_t hundredths = static_cast<uint32_t>(
      (local.tm_hour * 3600 + local.tm_min * 60 + seconds) * 100 + now.tv_nsec / 10'000'000);
  return hundredths % kHundredthsPerDay;
}

uint32_t RealClock::Hundredths() {
  if (!start_) return LocalTimeOfDayHundredths();
  const auto now = std::chrono::steady_clock::now();
  if (!first_reading_) first_reading_ = now;
  const int64_t elapsed_ns = std::chrono::nanoseconds(now - *first_reading_).count();
  const int64_t elapsed = elapsed_ns / kNanosecondsPerHundredth;
  return static_cast<uint32_t>((*start_ + elapsed) % kHundredthsPerDay);
}

std::chrono::nanoseconds RealClock::UntilNextHundredth() {
  int64_t into_hundredth_ns = 0;
  if (!start_) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    into_hundredth_ns = now.tv_nsec % kNanosecondsPerHundredth;
  } else if (first_reading_) {
    const auto elapsed = std::chrono::steady_clock::now() - *first_reading_;
    into_hundredth_ns = std::chrono::nanoseconds(elapsed).count() % kNanosecondsPerHundredth;
  }
  return std::chrono::nanoseconds(kNanosecondsPerHundredth - into_hundredth_ns);
}

}  // namespace kaleidoscope
