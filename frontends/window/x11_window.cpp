/*
 * Asks the X server directly whether a window manager there makes windows full screen, and writes
 * a window's title into its X11 properties. Both entry points first ask SDL for the native window;
 * where that fails or the window is not on X11, the full screen question is answered with true and
 * the title stays as SDL set it. The full screen check swaps in an error handler for a moment and
 * learns through a shared flag whether its read failed.
 */
#include "frontends/window/x11_window.h"

#include <SDL_syswm.h>

#include <string>

#if KALEIDOSCOPE_WINDOW_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace kaleidoscope {

#if KALEIDOSCOPE_WINDOW_X11
namespace {

bool window_error = false;

// Xlib's default handler ends the process on an error such as a bad window; this one only records
// it.
int NoteError(Display*, XErrorEvent*) {
  window_error = true;
  return 0;
}

// The window a WINDOW property of `window` names, or 0.
Window WindowProperty(Display* display, Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  Window named = 0;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &left, &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1) {
    // Xlib hands back format 32 data as an array of longs, so the item can be read as a Window
    // directly.
    named = *reinterpret_cast<Window*>(data);
  }
  if (data != nullptr) XFree(data);
  return named;
}

bool X11ManagerMakesFullScreen(Display* display) {
  const Window root = DefaultRootWindow(display);
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const Window manager = WindowProperty(display, root, check);
  if (manager == 0) return false;
  // A manager that has gone leaves its property behind, naming a window that is no more:
  // its own check property, read under an error handler of ours, says it is still there.
  XSync(display, False);
  // The sync above has sent errors of earlier requests to the previous handler, so the flag covers
  // only the read below.
  window_error = false;
  const auto previous = XSetErrorHandler(NoteError);
  const Window confirmed = WindowProperty(display, manager, check);
  // Errors arrive asynchronously: any still under way must come in before the previous handler
  // returns.
  XSync(display, False);
  XSetErrorHandler(previous);
  if (window_error || confirmed != manager) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  bool supported = false;
  const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  if (XGetWindowProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), 0, 4096,
                         False, XA_ATOM, &type, &format, &count, &left, &data) == Success &&
      type == XA_ATOM && format == 32) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !supported; ++i) supported = atoms[i] == fullscreen;
  }
  if (data != nullptr) XFree(data);
  return supported;
}

// Latin-1, as WM_NAME's STRING type holds it: every character beyond it as '-'.
std::string Latin1(const std::string& utf8) {
  std::string latin1;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x80) {
      latin1 += static_cast<char>(byte);
    } else if ((byte == 0xC2 || byte == 0xC3) && i + 1 < utf8.size()) {
      // The lead byte gives the top two bits: C3 A9 becomes 0xC0 | 0x29 = 0xE9.
      latin1 += static_cast<char>((byte & 0x03) << 6 | (utf8[++i] & 0x3F));
    } else if (byte >= 0xC0) {
      latin1 += '-';  // the first byte of a character beyond Latin-1; the rest are skipped
    }
  }
  return latin1;
}

}  // namespace
#endif

bool ManagerMakesFullScreen(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info)) return true;
#if KALEIDOSCOPE_WINDOW_X11
  if (info.subsystem == SDL_SYSWM_X11) return X11ManagerMakesFullScreen(info.info.x11.display);
#endif
  return true;
}

void SetWindowTitle(SDL_Window* window, const std::string& utf8) {
  SDL_SetWindowTitle(window, utf8.c_str());
#if KALEIDOSCOPE_WINDOW_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  const Window x_window = info.info.x11.window;
  // This has to follow SDL's own call, whose value for the property it replaces.
  XChangeProperty(display, x_window, XInternAtom(display, "_NET_WM_NAME", False),
                  XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()),
                  static_cast<int>(utf8.size()));
  XStoreName(display, x_window, Latin1(utf8).c_str());
  // Xlib buffers requests, so without the flush the new title could wait for later traffic.
  XFlush(display);
#endif
}

}  // namespace kaleidoscope
