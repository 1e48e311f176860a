// The whole-number scale a new window opens with. Where the screen then goes
// inside the window, at whatever size it is given, is frontends/picture/fit_layout.h.
//
//   int scale = ScaleForDesktop(1920, 1200);     // 2: 1280 x 960 fits 80 % of the desktop
//   ScaleForDesktop(1920, 1080);                 // 1: 960 rows exceed 80 % of 1080
#pragma once

namespace kaleidoscope {

// The largest whole factor at which the screen fits in 80 % of the desktop; at least 1.
int ScaleForDesktop(int desktop_width_px, int desktop_height_px);

}  // namespace kaleidoscope
