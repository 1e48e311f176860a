// The largest window the picture is presented in, for the window and the
// screensaver alike.
//
//   if (!PresentableWindow(40000, 40000)) ...   // too large to draw into: show nothing
//
// A window manager, a tool or a daemon may make a window far larger than any
// display. Presenting in it would ask the window system for more than one
// request or drawable can hold (beyond 32767 pixels, or 4 GiB of pixels),
// which the X client library answers by aborting, and the screensaver would
// make an image of the window's size in memory (over a gigabyte for 20000 x
// 15000). Such a window is left as it is, and the program keeps running,
// until it is resized to something that can be presented.
#pragma once

namespace kaleidoscope {

// The largest side of a window the picture is presented in.
inline constexpr int kLargestPresentedSide_px = 16384;

// False for a window with a side beyond kLargestPresentedSide_px.
bool PresentableWindow(int window_width_px, int window_height_px);

}  // namespace kaleidoscope
