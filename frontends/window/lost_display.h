// The end of the program when the window's X server goes away (it ends, or
// the connection drops). The X client library would print its own lines and
// exit; instead the program writes one line on standard error, "kaleidoscope:
// lost the connection to the display", and ends with exit code 1. A
// connection lost for want of memory is reported as "Out of memory" with exit
// code 255, as every failed allocation is.
//
//   SDL_InitSubSystem(SDL_INIT_VIDEO);
//   EndOnLostDisplay();   // from now on, for as long as the process lives
#pragma once

namespace kaleidoscope {

// Takes effect when the X client library is loaded (SDL's X11 video driver is in use);
// does nothing otherwise. Never fails.
void EndOnLostDisplay();

}  // namespace kaleidoscope
