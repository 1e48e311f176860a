#include "frontends/headless/frame_timeline.h"

#include <cstring>
#include <utility>

#include "frontends/headless/export_picture.h"

namespace kaleidoscope {

namespace {

constexpr PixelRect kWholeScreen{0, 0, kScreenWidth_px, kScreenHeight_px};

// Copies the rows that `rect` spans from one screen to another.
void CopyRows(const Screen& from, const PixelRect& rect, Screen& to) {
  if (rect.empty()) return;
  const std::size_t offset = static_cast<std::size_t>(rect.top) * kScreenWidth_px;
  std::memcpy(to.attributes().data() + offset, from.attributes().data() + offset,
              static_cast<std::size_t>(rect.height()) * kScreenWidth_px);
}

}  // namespace

FrameTimeline::FrameTimeline()
    : shown_(std::make_unique<TimedFrame>()), ended_(std::make_unique<TimedFrame>()) {}

const TimedFrame* FrameTimeline::Observe(uint64_t at_hundredths, const Screen& screen,
                                         const Palette& palette) {
  if (!showing_) {
    CopyRows(screen, kWholeScreen, shown_->screen);
    shown_->palette = palette;
    shown_->start_hundredths = at_hundredths;
    shown_->may_differ = kWholeScreen;
    showing_ = true;
    return nullptr;
  }
  const PixelRect differing = DifferingRect(shown_->screen, screen);
  if (at_hundredths == shown_->start_hundredths) {
    CopyRows(screen, differing, shown_->screen);
    shown_->palette = palette;
    shown_->may_differ = Bounding(shown_->may_differ, differing);
    return nullptr;
  }
  if (differing.empty() && palette == shown_->palette) return nullptr;
  std::swap(shown_, ended_);
  ended_->end_hundredths = at_hundredths;
  // The frame now on show is drawn over the one before the frame that ended, which
  // differs from the screen only where that frame or this poll changed it.
  CopyRows(screen, Bounding(ended_->may_differ, differing), shown_->screen);
  shown_->palette = palette;
  shown_->start_hundredths = at_hundredths;
  shown_->may_differ = differing;
  return ended_.get();
}

const TimedFrame* FrameTimeline::Finish(uint64_t at_hundredths) {
  if (!showing_) return nullptr;
  showing_ = false;
  shown_->end_hundredths = at_hundredths;
  return shown_.get();
}

}  // namespace kaleidoscope
