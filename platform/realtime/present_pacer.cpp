/*
 * Keeps a copy of the last frame reported as due and answers each new request against that copy
 * and its time.
 */
#include "platform/realtime/present_pacer.h"

#include <algorithm>
#include <cstring>

namespace kaleidoscope {

bool PresentPacer::ShouldPresent(const Screen& screen, const Palette& palette, bool forced,
                                 Clock::time_point now) {
  // Returning before the copy is touched lets a change refused here be found by a later call.
  if (last_present_ && now - *last_present_ < min_interval_) return false;
  const auto attributes = screen.attributes();
  const bool changed =
      !anything_shown_ || !(palette == shown_palette_) ||
      std::memcmp(attributes.data(), shown_attributes_.data(), shown_attributes_.size()) != 0;
  if (!changed && !forced) return false;
  std::copy(attributes.begin(), attributes.end(), shown_attributes_.begin());
  shown_palette_ = palette;
  anything_shown_ = true;
  last_present_ = now;
  return true;
}

}  // namespace kaleidoscope
