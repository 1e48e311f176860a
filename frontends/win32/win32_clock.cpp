/*
 * Reads the time of day, either from the system clock or from a given start carried on by the
 * performance counter, and converts a target time of day into a system time to wake at. Read takes
 * both in one go, so that DueTimeOf can add the distance still to go to the very instant it was
 * measured from.
 */
#include "frontends/win32/win32_clock.h"

#include <windows.h>

#include <algorithm>

#include "platform/frontend/time_of_day.h"

namespace kaleidoscope {

namespace {

constexpr int64_t kHundredth_100ns = 100'000;
constexpr int64_t kDay_100ns = int64_t{kHundredthsPerDay} * kHundredth_100ns;

int64_t Ticks(const FILETIME& time) {
  return static_cast<int64_t>(uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime);
}

int64_t SystemTimeNow() {
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  return Ticks(now);
}

// The local time of day of one instant of the system clock, by the time zone's
// bias in force now.
int64_t LocalTimeOfDay_100ns(int64_t system_time) {
  FILETIME utc{};
  utc.dwLowDateTime = static_cast<DWORD>(system_time);
  utc.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(system_time) >> 32);
  FILETIME local{};
  if (!FileTimeToLocalFileTime(&utc, &local)) local = utc;
  // FILETIME counts from a midnight, so the remainder after whole days is the time of day.
  return Ticks(local) % kDay_100ns;
}

int64_t PerformanceCount() {
  LARGE_INTEGER count{};
  QueryPerformanceCounter(&count);
  return count.QuadPart;
}

int64_t PerformanceFrequency() {
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  return frequency.QuadPart;
}

}  // namespace

uint32_t LocalTimeOfDayHundredths() {
  return static_cast<uint32_t>(LocalTimeOfDay_100ns(SystemTimeNow()) / kHundredth_100ns);
}

int64_t Win32Clock::SystemTimeIn(int64_t after_100ns) { return SystemTimeNow() + after_100ns; }

Win32Clock::Reading Win32Clock::Read() {
  const int64_t system_time = SystemTimeNow();
  if (!start_) {
    const int64_t of_day = LocalTimeOfDay_100ns(system_time);
    return {.hundredths = static_cast<uint32_t>(of_day / kHundredth_100ns),
            .into_hundredth_100ns = of_day % kHundredth_100ns,
            .system_time_100ns = system_time};
  }
  const int64_t count = PerformanceCount();
  // The first reading sets the origin, so its elapsed time is 0 and it shows exactly the start.
  if (!first_count_) first_count_ = count;
  // The frequency is fixed while the system runs, so one query serves all clocks.
  static const int64_t frequency = PerformanceFrequency();
  const int64_t elapsed = count - *first_count_;
  // Whole seconds and the rest apart, so that the product cannot overflow.
  const int64_t elapsed_100ns =
      elapsed / frequency * kOneSecond_100ns + elapsed % frequency * kOneSecond_100ns / frequency;
  return {.hundredths = AddHundredths(
              *start_, static_cast<uint32_t>(elapsed_100ns / kHundredth_100ns % kHundredthsPerDay)),
          .into_hundredth_100ns = elapsed_100ns % kHundredth_100ns,
          .system_time_100ns = system_time};
}

int64_t Win32Clock::DueTimeOf(uint32_t hundredths, int64_t limit_100ns) {
  const Reading now = Read();
  const uint32_t ahead = HundredthsAfter(now.hundredths, hundredths);
  if (ahead == 0) return now.system_time_100ns;
  // The part of the current hundredth already gone is taken off: 150 ahead and 30,000 into this
  // one leave 14,970,000 units, which a limit of one second cuts to 10,000,000.
  const int64_t until = int64_t{ahead} * kHundredth_100ns - now.into_hundredth_100ns;
  return now.system_time_100ns + std::min(until, limit_100ns);
}

}  // namespace kaleidoscope
