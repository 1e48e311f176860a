#include "frontends/headless/frame_timeline.h"

#include <cstring>
#include <utility>

#include "frontends/picture/export_picture.h"

namespace kaleidoscope {

namespace {

constexpr PixelRect kWholeScreen{0, 0, kScreenWidth_px, kScreenHeight_px};

// Copies `rect` from one screen to another: whole rows at once where it spans them.
void CopyRect(const Screen& from, const PixelRect& rect, Screen& to) {
  if (rect.empty()) return;
  const std::size_t first = static_cast<std::size_t>(rect.top) * kScreenWidth_px;
  if (rect.width() == kScreenWidth_px) {
    std::memcpy(to.attributes().data() + first, from.attributes().data() + first,
                static_cast<std::size_t>(rect.height()) * kScreenWidth_px);
    return;
  }
  for (std::size_t at = first + static_cast<std::size_t>(rect.left);
       at < static_cast<std::size_t>(rect.bottom) * kScreenWidth_px; at += kScreenWidth_px) {
    std::memcpy(to.attributes().data() + at, from.attributes().data() + at,
                static_cast<std::size_t>(rect.width()));
  }
}

}  // namespace

FrameTimeline::FrameTimeline()
    : shown_(std::make_unique<TimedFrame>()), ended_(std::make_unique<TimedFrame>()) {}

const TimedFrame* FrameTimeline::Observe(uint64_t at_hundredths, const Screen& screen,
                                         const Palette& palette) {
  if (!showing_) {
    CopyRect(screen, kWholeScreen, shown_->screen);
    shown_->palette = palette;
    shown_->start_hundredths = at_hundredths;
    shown_->may_differ = kWholeScreen;
    showing_ = true;
    return nullptr;
  }
  const PixelRect differing = DifferingRect(shown_->screen, screen);
  if (at_hundredths == shown_->start_hundredths) {
    CopyRect(screen, differing, shown_->screen);
    shown_->palette = palette;
    shown_->may_differ = Bounding(shown_->may_differ, differing);
    return nullptr;
  }
  if (differing.empty() && palette == shown_->palette) return nullptr;
  std::swap(shown_, ended_);
  ended_->end_hundredths = at_hundredths;
  // The frame now on show is drawn over the one before the frame that ended, which
  // differs from the screen only where that frame or this poll changed it.
  CopyRect(screen, ended_->may_differ, shown_->screen);
  CopyRect(screen, differing, shown_->screen);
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
