// Decides when a front end shows the screen again: never more often than its
// display can follow, and only when the picture has changed since it was last
// shown (or the front end must redraw anyway, after a resize or an expose).
//
//   PresentPacer pacer(std::chrono::milliseconds(16));
//   if (pacer.ShouldPresent(screen, palette, /*forced=*/false)) Show(screen, palette);
//
// A front end may ask at every key poll: most answers take a time comparison
// only. The frame itself is compared with the last one shown at most once per
// interval while it keeps changing, and every kIdleInterval once it stands
// still, so a program that waits for minutes costs almost nothing.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/frontend/palette.h"
#include "platform/frontend/screen.h"

namespace kaleidoscope {

class PresentPacer {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr Clock::duration kIdleInterval = std::chrono::milliseconds(100);

  explicit PresentPacer(Clock::duration min_interval) : min_interval_(min_interval) {}

  void set_min_interval(Clock::duration min_interval) { min_interval_ = min_interval; }

  // True when the caller should show the frame now; it then counts as shown. `forced`
  // shows the frame at the next chance whether it changed or not (the rate limit holds).
  bool ShouldPresent(const Screen& screen, const Palette& palette, bool forced,
                     Clock::time_point now = Clock::now());

  // When the last ShouldPresent declined without looking at the frame, the time from which
  // it will look: a caller about to sleep wakes then, or a frame drawn just before the
  // sleep would stay unseen. Nothing when the last answer came from looking.
  std::optional<Clock::time_point> RetryAt() const { return retry_at_; }

 private:
  Clock::duration min_interval_;
  std::optional<Clock::time_point> last_check_;  // when the frame was last compared
  std::array<uint8_t, kScreenWidth_px * kScreenHeight_px> shown_attributes_{};
  Palette shown_palette_;
  bool anything_shown_ = false;
  bool last_check_showed_ = false;  // that comparison found a frame to show
  std::optional<Clock::time_point> retry_at_;
};

}  // namespace kaleidoscope
