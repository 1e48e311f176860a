#include "frontends/headless/frame_timeline.h"

#include <cstring>
#include <utility>

namespace kaleidoscope {

namespace {

void Copy(const Screen& screen, const Palette& palette, uint64_t at, TimedFrame& frame) {
  std::memcpy(frame.screen.attributes().data(), screen.attributes().data(),
              screen.attributes().size());
  frame.palette = palette;
  frame.start_hundredths = at;
}

}  // namespace

FrameTimeline::FrameTimeline()
    : shown_(std::make_unique<TimedFrame>()), ended_(std::make_unique<TimedFrame>()) {}

const TimedFrame* FrameTimeline::Observe(uint64_t at_hundredths, const Screen& screen,
                                         const Palette& palette) {
  if (!showing_ || at_hundredths == shown_->start_hundredths) {
    Copy(screen, palette, at_hundredths, *shown_);
    showing_ = true;
    return nullptr;
  }
  if (palette == shown_->palette &&
      std::memcmp(screen.attributes().data(), shown_->screen.attributes().data(),
                  screen.attributes().size()) == 0) {
    return nullptr;
  }
  std::swap(shown_, ended_);
  ended_->end_hundredths = at_hundredths;
  Copy(screen, palette, at_hundredths, *shown_);
  return ended_.get();
}

const TimedFrame* FrameTimeline::Finish(uint64_t at_hundredths) {
  if (!showing_) return nullptr;
  showing_ = false;
  shown_->end_hundredths = at_hundredths;
  return shown_.get();
}

}  // namespace kaleidoscope
