/*
 * Keeps an exported image in step with a screen that changes from frame to frame. Update compares
 * the new screen with a copy of the last one drawn, maps the differing rectangle to image pixels,
 * repaints those and then brings the copy up to date. Attributes are painted in either case,
 * blended colours only under area sampling.
 */
#include "frontends/picture/export_picture.h"

#include <cstring>

namespace kaleidoscope {

namespace {

constexpr PixelRect kWholeScreen{0, 0, kScreenWidth_px, kScreenHeight_px};

}  // namespace

ExportPicture::ExportPicture(int width_px, int height_px, FitMode mode)
    : painter_(width_px, height_px, mode),
      pixels_(static_cast<std::size_t>(width_px) * static_cast<std::size_t>(height_px)),
      drawn_screen_(std::make_unique<Screen>()) {
  if (blends()) colours_.resize(pixels_.size());
}

PixelRect ExportPicture::Update(const Screen& screen, const Palette& palette) {
  return Update(screen, palette, kWholeScreen);
}

PixelRect ExportPicture::Update(const Screen& screen, const Palette& palette,
                                const PixelRect& may_differ) {
  // The reduction counts colours and the bars are attribute 0's colour, so a new palette
  // can change every pixel.
  const bool everything = !drawn_ || palette != drawn_palette_;
  const PixelRect screen_rect =
      everything ? kWholeScreen : DifferingRect(*drawn_screen_, screen, may_differ);
  if (screen_rect.empty()) return {};
  const int width = layout().width_px;
  // A full repaint takes the whole image, because AreaTouchedBy leaves out the bars.
  const PixelRect exported =
      everything ? PixelRect{0, 0, width, layout().height_px} : painter_.AreaTouchedBy(screen_rect);
  painter_.PaintAttributes(screen, palette, pixels_.data(), width, exported);
  if (blends()) {
    painter_.Paint(screen, palette, XrgbBuffer{colours_.data(), std::ptrdiff_t{width} * 4},
                   exported, XrgbOf(palette[0]));
  }
  // The comparison above needs the old copy, so it is overwritten only now. Whole rows are copied,
  // although perhaps only some of their columns differ.
  for (int y = screen_rect.top; y < screen_rect.bottom; ++y) {
    const std::size_t offset = static_cast<std::size_t>(y) * kScreenWidth_px;
    std::memcpy(drawn_screen_->attributes().data() + offset, screen.attributes().data() + offset,
                kScreenWidth_px);
  }
  drawn_palette_ = palette;
  drawn_ = true;
  return exported;
}

}  // namespace kaleidoscope
