#include "frontends/headless/export_picture.h"

#include <algorithm>
#include <cstring>

#include "frontends/picture/majority_vote.h"

namespace kaleidoscope {

namespace {

constexpr PixelRect kWholeScreen{0, 0, kScreenWidth_px, kScreenHeight_px};

// The first and one past the last pixel of a reduced picture `count` pixels long whose
// cells meet the screen's span [begin, end). Cell i covers [i * extent / count,
// (i + 1) * extent / count), both rounded down, so it meets the span when
// (i + 1) * extent >= (begin + 1) * count and i * extent < end * count: when
// i >= ceil((begin + 1) * count / extent) - 1 and i < ceil(end * count / extent).
int FirstCellMeeting(int begin, int count, int extent) {
  return ((begin + 1) * count + extent - 1) / extent - 1;
}
int EndOfCellsMeeting(int end, int count, int extent) {
  return (end * count + extent - 1) / extent;
}

}  // namespace

PixelRect DifferingRect(const Screen& a, const Screen& b) {
  const uint8_t* pa = a.attributes().data();
  const uint8_t* pb = b.attributes().data();
  PixelRect rect{kScreenWidth_px, kScreenHeight_px, 0, 0};
  for (int y = 0; y < kScreenHeight_px; ++y) {
    const uint8_t* ra = pa + static_cast<std::ptrdiff_t>(y) * kScreenWidth_px;
    const uint8_t* rb = pb + static_cast<std::ptrdiff_t>(y) * kScreenWidth_px;
    if (std::memcmp(ra, rb, kScreenWidth_px) == 0) continue;
    rect.top = std::min(rect.top, y);
    rect.bottom = y + 1;
    // Only columns outside what is already known can widen the rectangle.
    for (int x = 0; x < rect.left; ++x) {
      if (ra[x] != rb[x]) {
        rect.left = x;
        break;
      }
    }
    for (int x = kScreenWidth_px - 1; x >= rect.right; --x) {
      if (ra[x] != rb[x]) {
        rect.right = x + 1;
        break;
      }
    }
  }
  return rect.empty() ? PixelRect{} : rect;
}

ExportPicture::ExportPicture(const ExportLayout& layout)
    : layout_(layout),
      pixels_(static_cast<std::size_t>(layout.width_px) *
              static_cast<std::size_t>(layout.height_px)),
      drawn_screen_(std::make_unique<Screen>()) {}

PixelRect ExportPicture::Update(const Screen& screen, const Palette& palette) {
  // The reduction counts colours, so a new palette can change every reduced pixel.
  const bool everything = !drawn_ || palette != drawn_palette_;
  const PixelRect screen_rect = everything ? kWholeScreen : DifferingRect(*drawn_screen_, screen);
  if (screen_rect.empty()) return {};
  PixelRect exported;
  Draw(screen, palette, screen_rect, exported);
  for (int y = screen_rect.top; y < screen_rect.bottom; ++y) {
    const std::size_t offset = static_cast<std::size_t>(y) * kScreenWidth_px;
    std::memcpy(drawn_screen_->attributes().data() + offset, screen.attributes().data() + offset,
                kScreenWidth_px);
  }
  drawn_palette_ = palette;
  if (!drawn_) exported = {0, 0, layout_.width_px, layout_.height_px};
  drawn_ = true;
  return exported;
}

void ExportPicture::Draw(const Screen& screen, const Palette& palette, const PixelRect& screen_rect,
                         PixelRect& exported) {
  const std::size_t stride = static_cast<std::size_t>(layout_.width_px);
  uint8_t* out = pixels_.data();
  const uint8_t* in = screen.attributes().data();
  if (layout_.scale > 0) {
    // Each screen pixel becomes a scale x scale square: one exported row is built, then
    // copied to the rows below it.
    const int f = layout_.scale;
    exported = {layout_.left_px + screen_rect.left * f, layout_.top_px + screen_rect.top * f,
                layout_.left_px + screen_rect.right * f, layout_.top_px + screen_rect.bottom * f};
    const std::size_t row_bytes = static_cast<std::size_t>(exported.width());
    for (int y = screen_rect.top; y < screen_rect.bottom; ++y) {
      const uint8_t* source = in + static_cast<std::ptrdiff_t>(y) * kScreenWidth_px;
      const int first_row = exported.top + (y - screen_rect.top) * f;
      uint8_t* row = out + static_cast<std::size_t>(first_row) * stride +
                     static_cast<std::size_t>(exported.left);
      if (f == 1) {
        std::memcpy(row, source + screen_rect.left, row_bytes);
        continue;
      }
      uint8_t* pixel = row;
      for (int x = screen_rect.left; x < screen_rect.right; ++x) {
        std::memset(pixel, source[x], static_cast<std::size_t>(f));
        pixel += f;
      }
      for (int copy = 1; copy < f; ++copy) std::memcpy(row + copy * stride, row, row_bytes);
    }
    return;
  }
  const int width = layout_.picture_width_px;
  const int height = layout_.picture_height_px;
  const int i_begin = FirstCellMeeting(screen_rect.left, width, kScreenWidth_px);
  const int i_end = EndOfCellsMeeting(screen_rect.right, width, kScreenWidth_px);
  const int j_begin = FirstCellMeeting(screen_rect.top, height, kScreenHeight_px);
  const int j_end = EndOfCellsMeeting(screen_rect.bottom, height, kScreenHeight_px);
  const MajorityVote vote(palette);
  for (int j = j_begin; j < j_end; ++j) {
    uint8_t* row = out + static_cast<std::size_t>(layout_.top_px + j) * stride +
                   static_cast<std::size_t>(layout_.left_px);
    for (int i = i_begin; i < i_end; ++i) row[i] = vote.WinnerOfCell(screen, i, j, width, height);
  }
  exported = {layout_.left_px + i_begin, layout_.top_px + j_begin, layout_.left_px + i_end,
              layout_.top_px + j_end};
}

}  // namespace kaleidoscope
