// Where the footprint's canvas lies: a screen of the screen's size with the
// tile's centre in its middle, so that a canvas pixel (x, y) of a tile centred
// at (cx, cy) goes to the screen at (x + cx - 320, y + cy - 240).
//
//   canvas.Set(kHomeX, kHomeY, 0);                  // the centre's erase
//   if (pixels[Offset(x, y)] == kUnwritten) ...     // nothing drawn there
#pragma once

#include <cstdint>

#include "pattern/footprint/pixel_box.h"
#include "platform/frontend/screen.h"

namespace kaleidoscope::footprint {

// The canvas pixel of the centre.
inline constexpr int kHomeX = kScreenWidth_px / 2;
inline constexpr int kHomeY = kScreenHeight_px / 2;
inline constexpr int kRightmost = kScreenWidth_px - 1;
inline constexpr int kBottommost = kScreenHeight_px - 1;
inline constexpr PixelBox kScreenBox{0, kRightmost, 0, kBottommost};

// Attributes are 0 to 15, so a byte with its top bit set was never drawn.
inline constexpr uint8_t kUnwritten = 0xFF;

// A pixel's place in a screen's or the canvas's bytes.
inline int Offset(int x, int y) { return y * kScreenWidth_px + x; }

}  // namespace kaleidoscope::footprint
