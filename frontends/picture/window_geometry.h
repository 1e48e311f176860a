// The whole-number scale a new window opens with. Where the screen then goes
// inside the window, at whatever size it is given, is frontends/picture/fit_layout.h.
//
//   int scale = ScaleForDesktop(1920, 1200);     // 2: 1280 x 960 fits 80 % of the desktop
//   ScaleForDesktop(1920, 1080);                 // 1: 960 rows exceed 80 % of 1080
//   if (!PresentableWindow(40000, 40000)) ...     // too large to draw into: show nothing
#pragma once

namespace kaleidoscope {

// The largest side of a window the picture is presented in. A window manager or a
// tool may make a window far larger than any display; presenting in it would ask the
// window system for more than one request or drawable can hold (beyond 32767 pixels,
// or 4 GiB of pixels), which the X client library answers by aborting.
inline constexpr int kLargestPresentedSide_px = 16384;

// False for a window with a side beyond kLargestPresentedSide_px: it is left as it is
// until it is resized to something that can be presented.
bool PresentableWindow(int window_width_px, int window_height_px);

// The largest whole factor at which the screen fits in 80 % of the desktop; at least 1.
int ScaleForDesktop(int desktop_width_px, int desktop_height_px);

}  // namespace kaleidoscope
