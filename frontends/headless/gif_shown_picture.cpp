/*
 * Turns each picture into the pixels of one GIF frame by comparing it with a kept copy of the
 * picture before it; Start() must fill that copy first, and Next() both reads it and brings it up
 * to date.
 */
#include "frontends/headless/gif_shown_picture.h"

#include <bit>
#include <cstring>

namespace kaleidoscope {

void GifShownPicture::Start(std::span<const uint8_t> pixels, int width_px) {
  shown_.assign(pixels.begin(), pixels.end());
  width_px_ = width_px;
}

GifFramePixels GifShownPicture::Next(std::span<const uint8_t> pixels, const PixelRect& rect) {
  const auto width = static_cast<std::size_t>(rect.width());
  frame_.resize(width * static_cast<std::size_t>(rect.height()));
  const std::size_t first = static_cast<std::size_t>(rect.top) * width_px_ + rect.left;
  // First the indices the changed pixels use, with no branch per pixel.
  uint32_t used = 0;
  for (int y = 0; y < rect.height(); ++y) {
    const uint8_t* now = pixels.data() + first + y * width_px_;
    const uint8_t* before = shown_.data() + first + y * width_px_;
    for (std::size_t x = 0; x < width; ++x) used |= uint32_t{now[x] != before[x]} << now[x];
  }
  // The lowest index that no changed pixel uses: with 0, 1 and 3 used, the bits are 1011 and the
  // index is 2. With all 16 used it comes to 16, so the frame has none; with no pixel changed it
  // is 0.
  const auto spare = static_cast<int>(std::countr_one(used));
  const int transparent = spare < 16 ? spare : kNoTransparentIndex;
  const auto kept = static_cast<uint8_t>(spare);
  for (int y = 0; y < rect.height(); ++y) {
    const uint8_t* now = pixels.data() + first + y * width_px_;
    uint8_t* before = shown_.data() + first + y * width_px_;
    uint8_t* out = frame_.data() + y * width;
    if (transparent == kNoTransparentIndex) {
      std::memcpy(out, now, width);
    } else {
      for (std::size_t x = 0; x < width; ++x) out[x] = now[x] == before[x] ? kept : now[x];
    }
    // Only after the row has been compared, as this overwrites what it was compared with.
    std::memcpy(before, now, width);
  }
  return {frame_.data(), static_cast<std::ptrdiff_t>(width), transparent};
}

}  // namespace kaleidoscope
