// How long a real-time front end may sleep before it must look again: until
// the clock reads the program's target, but no longer than until a frame the
// pacer declined may be shown, and never more than a second, so that a clock
// set meanwhile is noticed.
//
//   const std::chrono::nanoseconds wait = SleepBefore(clock, target_hundredths, pacer);
//   std::this_thread::sleep_for(wait);   // or wait as long for a key
#pragma once

#include <chrono>
#include <cstdint>

#include "frontends/realtime/present_pacer.h"
#include "frontends/realtime/real_clock.h"

namespace kaleidoscope {

inline constexpr std::chrono::nanoseconds kLongestSleep = std::chrono::seconds(1);

// Never negative; 0 when the clock already reads `hundredths`.
std::chrono::nanoseconds SleepBefore(
    RealClock& clock, uint32_t hundredths, const PresentPacer& pacer,
    PresentPacer::Clock::time_point now = PresentPacer::Clock::now());

}  // namespace kaleidoscope
