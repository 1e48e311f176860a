#include "frontends/saver/image_fill.h"

#include <X11/Xutil.h>

#include <bit>
#include <cstring>

namespace kaleidoscope {

namespace {

bool HoldsNativeWords(const XImage& image) {
  const int native = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  return image.bits_per_pixel == 32 && image.byte_order == native;
}

uint32_t* WordRow(XImage& image, int y) {
  return reinterpret_cast<uint32_t*>(image.data +
                                     static_cast<std::ptrdiff_t>(y) * image.bytes_per_line);
}

}  // namespace

void FillEnlarged(const Screen& screen, const PixelValues& pixels, int scale, XImage& image) {
  const uint8_t* attributes = screen.attributes().data();
  const bool words = HoldsNativeWords(image);
  std::array<uint32_t, kAttributeCount> word_pixels{};
  for (int a = 0; a < kAttributeCount; ++a) {
    word_pixels[static_cast<std::size_t>(a)] =
        static_cast<uint32_t>(pixels[static_cast<std::size_t>(a)]);
  }
  const int width = kScreenWidth_px * scale;
  for (int y = 0; y < kScreenHeight_px; ++y) {
    const uint8_t* source = attributes + y * kScreenWidth_px;
    const int top = y * scale;
    if (words) {
      uint32_t* out = WordRow(image, top);
      for (int x = 0; x < kScreenWidth_px; ++x) {
        const uint32_t pixel = word_pixels[source[x] & 0x0F];
        for (int k = 0; k < scale; ++k) *out++ = pixel;
      }
      // The other rows of the square repeat the first.
      for (int k = 1; k < scale; ++k) {
        std::memcpy(WordRow(image, top + k), WordRow(image, top),
                    static_cast<std::size_t>(width) * sizeof(uint32_t));
      }
    } else {
      for (int k = 0; k < scale; ++k) {
        for (int x = 0; x < width; ++x) {
          XPutPixel(&image, x, top + k, pixels[source[x / scale] & 0x0F]);
        }
      }
    }
  }
}

void FillFromAttributes(std::span<const uint8_t> attributes, int width_px,
                        const PixelValues& pixels, XImage& image) {
  if (width_px <= 0) return;
  const int height = static_cast<int>(attributes.size()) / width_px;
  const bool words = HoldsNativeWords(image);
  for (int y = 0; y < height; ++y) {
    const uint8_t* source = attributes.data() + static_cast<std::ptrdiff_t>(y) * width_px;
    if (words) {
      uint32_t* out = WordRow(image, y);
      for (int x = 0; x < width_px; ++x) {
        out[x] = static_cast<uint32_t>(pixels[source[x] & 0x0F]);
      }
    } else {
      for (int x = 0; x < width_px; ++x) XPutPixel(&image, x, y, pixels[source[x] & 0x0F]);
    }
  }
}

}  // namespace kaleidoscope
