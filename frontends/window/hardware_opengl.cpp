/*
 * Picks a probe by the window system SDL reports for the window. A failed query or another window
 * system answers true, so false comes only from a probe that found nothing.
 */
#include "frontends/window/hardware_opengl.h"

#include <SDL_syswm.h>
#include <unistd.h>

#include <string>

#if KALEIDOSCOPE_WINDOW_X11
#include <X11/Xlib.h>
#endif

namespace kaleidoscope {

namespace {

// A DRM render node this process may render on.
bool RenderNodeOpenable() {
  // Render nodes take the minors 128 to 191; a gap in the numbering does not end the search.
  for (int minor = 128; minor < 192; ++minor) {
    const std::string node = "/dev/dri/renderD" + std::to_string(minor);
    if (access(node.c_str(), R_OK | W_OK) == 0) return true;
  }
  return false;
}

}  // namespace

bool DisplayHasHardwareOpenGL(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL checks this version before filling the struct, so it must be set first.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info)) return true;
  switch (info.subsystem) {
#if KALEIDOSCOPE_WINDOW_X11
    case SDL_SYSWM_X11: {
      int opcode = 0, event = 0, error = 0;
      for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
        if (XQueryExtension(info.info.x11.display, extension, &opcode, &event, &error)) return true;
      }
      return false;
    }
#endif
    case SDL_SYSWM_WAYLAND:
      return RenderNodeOpenable();
    default:
      return true;
  }
}

}  // namespace kaleidoscope
