// Whether the display a window is on draws OpenGL on a graphics processor,
// or only in software (Mesa's llvmpipe or softpipe: every virtual display,
// many virtual machines and remote desktops).
//
//   const bool hardware = DisplayHasHardwareOpenGL(window);   // else the software renderer
//
// A software OpenGL maps a compiler and its driver, about 90 MB, and spends
// more of a core on each frame than copying the frame into the window's own
// surface does, so the window draws with SDL's software renderer there. Making
// a context to ask OpenGL itself would load the very driver this avoids; the
// display server says enough: on X11, direct rendering on a graphics processor
// comes through DRI3 or DRI2 (or the proprietary NV-GLX), which a virtual X
// server such as Xvfb has none of; on Wayland, a client renders on a device
// only through a render node (/dev/dri/renderD*) it may open. On any other
// window system SDL's own choice stands, as it did before.
#pragma once

#include <SDL.h>

namespace kaleidoscope {

// True where OpenGL on `window` may run on a graphics processor, or where it cannot be
// told; false where the display could only run it in software. Never fails.
bool DisplayHasHardwareOpenGL(SDL_Window* window);

}  // namespace kaleidoscope
