// The frames a window shows over a run, timed by the virtual clock: one at
// every key poll that sees a new picture, shown until the next.
//
//   FrameTimeline timeline;
//   if (const TimedFrame* frame = timeline.Observe(elapsed, screen, palette)) Write(*frame);
//   ...
//   if (const TimedFrame* last = timeline.Finish(end)) Write(*last);
//
// A window shows the screen at its key polls, and the virtual clock stands
// still while the program draws, so everything drawn before a poll is what
// the window shows from the clock's reading at that poll on. Polls in the
// same hundredth show one picture, the last (with no draw time, a wallpaper
// comes as one frame); a poll that finds the picture unchanged lengthens the
// frame shown.
//
// Each poll compares the screen with the last one once, and copies only the
// rectangles that changed: most polls see one tile drawn, a small part of the
// screen. What a frame changed goes along with it, so that the exports look
// for the exact changes only there.
#pragma once

#include <cstdint>
#include <memory>

#include "frontends/picture/pixel_rect.h"
#include "platform/frontend/palette.h"
#include "platform/frontend/screen.h"

namespace kaleidoscope {

struct TimedFrame {
  Screen screen;
  Palette palette;
  uint64_t start_hundredths = 0;  // after the run's start
  uint64_t end_hundredths = 0;
  // Outside this the screen is that of the frame before (all of it for the first frame).
  PixelRect may_differ;
};

class FrameTimeline {
 public:
  FrameTimeline();

  // Looks at the picture at a poll `at_hundredths` after the run's start (never earlier
  // than the last look). Returns the frame that this look ended, if it ended one; it
  // stays valid until the next call.
  const TimedFrame* Observe(uint64_t at_hundredths, const Screen& screen, const Palette& palette);

  // Ends the frame shown last at `at_hundredths` and returns it; nothing if there is none.
  const TimedFrame* Finish(uint64_t at_hundredths);

 private:
  std::unique_ptr<TimedFrame> shown_;  // the frame on show, its end not yet known
  std::unique_ptr<TimedFrame> ended_;
  bool showing_ = false;
};

}  // namespace kaleidoscope
