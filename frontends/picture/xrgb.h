// A picture in 32-bit XRGB8888 pixels, 0x00RRGGBB each: what SDL's ARGB8888
// textures, 24-bit X11 images, Wayland's shared-memory buffers and Win32's
// 32-bit bitmaps all take.
//
//   XrgbBuffer target{.pixels = data, .stride_bytes = pitch};
//   uint32_t* row = target.Row(10);
//   row[5] = XrgbOf(Rgb18{63, 0, 0});   // 0x00FF0000
#pragma once

#include <cstddef>
#include <cstdint>

#include "frontends/picture/rgb24.h"
#include "platform/frontend/palette.h"

namespace kaleidoscope {

inline constexpr uint32_t kBlackXrgb = 0x000000;

constexpr uint32_t XrgbOf(const Rgb24& colour) {
  return uint32_t{colour.red} << 16 | uint32_t{colour.green} << 8 | uint32_t{colour.blue};
}
constexpr uint32_t XrgbOf(const Rgb18& colour) { return XrgbOf(ToRgb24(colour)); }

constexpr Rgb24 Rgb24Of(uint32_t xrgb) {
  return {static_cast<uint8_t>(xrgb >> 16), static_cast<uint8_t>(xrgb >> 8),
          static_cast<uint8_t>(xrgb)};
}

// Rows of pixels that a caller owns, each stride_bytes after the one before.
struct XrgbBuffer {
  uint32_t* pixels = nullptr;  // the top-left pixel
  std::ptrdiff_t stride_bytes = 0;

  uint32_t* Row(int y) const {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(pixels) + y * stride_bytes);
  }
};

}  // namespace kaleidoscope
