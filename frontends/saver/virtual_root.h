// The window a screensaver means by "the root window". A desktop that covers
// the real root window with a window of its own (a virtual root) names that
// window in the __SWM_VROOT property of one of the root's children; drawing
// into the real root would then show nothing. Where several children carry
// it, the highest in the stacking order wins: the others are under it.
//
//   Window window = VirtualRootWindow(display);   // the root window when no desktop says otherwise
//   Window second = VirtualRootWindow(display, 1);   // that of the display's second X screen
#pragma once

#include <X11/Xlib.h>

namespace kaleidoscope {

// The virtual root window of the default screen, else its root window; never fails.
Window VirtualRootWindow(Display* display);

// The same for the X screen numbered `screen` (0 to ScreenCount - 1).
Window VirtualRootWindow(Display* display, int screen);

}  // namespace kaleidoscope
