/*
 * Gates frames in two stages: a cheap time test against the last comparison, then a full
 * comparison with a stored copy of the last frame shown.
 */
#include "frontends/realtime/present_pacer.h"

#include <algorithm>
#include <cstring>

namespace kaleidoscope {

bool PresentPacer::ShouldPresent(const Screen& screen, const Palette& palette, bool forced,
                                 Clock::time_point now) {
  if (last_check_) {
    // A forced frame waits only for the rate limit, not for the idle interval.
    const bool idle = !last_check_showed_ && !forced;
    const Clock::duration interval = idle ? kIdleInterval : min_interval_;
    if (now - *last_check_ < interval) {
      retry_at_ = *last_check_ + interval;
      return false;
    }
  }
  retry_at_.reset();
  const auto attributes = screen.attributes();
  // The stored attributes start as zeros, which a first frame could match, so anything_shown_
  // forces that one through.
  const bool changed =
      !anything_shown_ || !(palette == shown_palette_) ||
      std::memcmp(attributes.data(), shown_attributes_.data(), shown_attributes_.size()) != 0;
  const bool show = changed || forced;
  last_check_showed_ = show;
  // Unchanged frames restart the interval too, so the next unforced look comes 100 ms later.
  last_check_ = now;
  if (!show) return false;
  std::copy(attributes.begin(), attributes.end(), shown_attributes_.begin());
  shown_palette_ = palette;
  anything_shown_ = true;
  return true;
}

}  // namespace kaleidoscope
