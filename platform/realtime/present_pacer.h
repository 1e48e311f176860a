// Decides when a front end shows the screen again: never more often than its
// display can follow, and only when the picture has changed since it was last
// shown (or the front end must redraw anyway, after a resize or an expose).
//
//   PresentPacer pacer(std::chrono::milliseconds(16));
//   if (pacer.ShouldPresent(screen, palette, /*forced=*/false)) Show(screen, palette);
//
// Checking is cheap (a time comparison, then one pass over the attributes),
// so a front end may ask at every key poll without slowing the drawing.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/graphics/palette.h"
#include "platform/graphics/screen.h"

namespace kaleidoscope {

class PresentPacer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit PresentPacer(Clock::duration min_interval) : min_interval_(min_interval) {}

  void set_min_interval(Clock::duration min_interval) { min_interval_ = min_interval; }

  // True when the caller should show the frame now; it then counts as shown. `forced`
  // skips the comparison with the last frame shown, never the rate limit.
  bool ShouldPresent(const Screen& screen, const Palette& palette, bool forced,
                     Clock::time_point now = Clock::now());

 private:
  Clock::duration min_interval_;
  std::optional<Clock::time_point> last_present_;
  std::array<uint8_t, kScreenWidth_px * kScreenHeight_px> shown_attributes_{};
  Palette shown_palette_;
  bool anything_shown_ = false;
};

}  // namespace kaleidoscope
