#include "frontends/realtime/real_clock.h"

#include <ctime>

#include "platform/frontend/time_of_day.h"

namespace kaleidoscope {

namespace {

constexpr int64_t kNanosecondsPerHundredth = 10'000'000;

// The local time of day of one instant of the system clock.
RealClock::Reading LocalReading(const timespec& now) {
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // A leap second (tm_sec 60) reads as second 59 once more, hundredths and all.
  const int seconds = local.tm_sec > 59 ? 59 : local.tm_sec;
  const int64_t hundredth_ns = now.tv_nsec / kNanosecondsPerHundredth;
  const uint32_t hundredths = static_cast<uint32_t>(
      (local.tm_hour * 3600 + local.tm_min * 60 + seconds) * 100 + hundredth_ns);
  return {.hundredths = hundredths % kHundredthsPerDay,
          .into_hundredth_ns = now.tv_nsec % kNanosecondsPerHundredth};
}

}  // namespace

uint32_t LocalTimeOfDayHundredths() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return LocalReading(now).hundredths;
}

RealClock::Reading RealClock::Read() {
  if (!start_) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return LocalReading(now);
  }
  const auto now = steady_now_();
  if (!first_reading_) first_reading_ = now;
  const int64_t elapsed_ns = std::chrono::nanoseconds(now - *first_reading_).count();
  return {.hundredths = AddHundredths(
              *start_,
              static_cast<uint32_t>(elapsed_ns / kNanosecondsPerHundredth % kHundredthsPerDay)),
          .into_hundredth_ns = elapsed_ns % kNanosecondsPerHundredth};
}

uint32_t RealClock::Hundredths() { return Read().hundredths; }

std::chrono::nanoseconds RealClock::UntilNextHundredth() {
  // Before its first reading a clock with a start has not begun to run.
  if (start_ && !first_reading_) return std::chrono::nanoseconds(kNanosecondsPerHundredth);
  return std::chrono::nanoseconds(kNanosecondsPerHundredth - Read().into_hundredth_ns);
}

std::chrono::nanoseconds RealClock::UntilReading(uint32_t hundredths,
                                                 std::chrono::nanoseconds limit) {
  // One reading for both parts, so a hundredth that ends in between is not counted twice.
  const Reading now = Read();
  const uint32_t ahead = HundredthsUntilDue(now.hundredths, hundredths);
  if (ahead == 0) return std::chrono::nanoseconds(0);
  const auto until =
      std::chrono::nanoseconds(int64_t{ahead} * kNanosecondsPerHundredth - now.into_hundredth_ns);
  return until < limit ? until : limit;
}

}  // namespace kaleidoscope
