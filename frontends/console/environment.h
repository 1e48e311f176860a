// What the environment names: whether a variable is set, and whether any
// window system is named for a window to open on.
//
//   if (IsSet("WAYLAND_DISPLAY")) ...   // set, and not empty
//   if (!WindowSystemNamed()) ...       // no window can open here: the terminal draws
#pragma once

namespace kaleidoscope {

// The variable is set to something other than the empty text.
bool IsSet(const char* variable);

// SDL_VIDEODRIVER, DISPLAY or WAYLAND_DISPLAY is set: a window may open. With none of
// them, no window system can be reached.
bool WindowSystemNamed();

}  // namespace kaleidoscope
