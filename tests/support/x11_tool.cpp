// Small X11 requests for the scripted window and screensaver tests, on the
// display in DISPLAY.
//
//   x11_tool close WINDOW_ID           ask the window to close, as its close button does
//   x11_tool create WIDTH HEIGHT [X Y] make a magenta top-level window at (X, Y), else at
//                                      (0, 0), print its id, and hold it until it is
//                                      destroyed
//   x11_tool create-vroot WIDTH HEIGHT the same, named as the desktop's virtual root
//   x11_tool ping WINDOW_ID            ask the window's client for _NET_WM_PING's answer, as
//                                      a window manager does, and wait up to 5 s for it:
//                                      once it comes, the client has read every event
//                                      the server sent it before
//   x11_tool resize WINDOW_ID WIDTH HEIGHT
//   x11_tool destroy WINDOW_ID
//   x11_tool cursor                    print "hidden" when the cursor the server shows now
//                                      has no visible pixel, else "shown WIDTHxHEIGHT"
//                                      (XFixes)
//
// Exits 0 when the request was carried out (create: once the window is destroyed), 1
// when the display cannot be opened, the server refused or no answer came, 2 on a bad
// command line.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

constexpr unsigned long kMagenta = 0xFF00FF;  // on a 24-bit screen: shows what was not drawn
bool failed = false;

int NoteError(Display*, XErrorEvent*) {
  failed = true;
  return 0;
}

bool ParseNumber(const char* text, unsigned long& value) {
  char* end = nullptr;
  value = std::strtoul(text, &end, 0);
  return *text != '\0' && *end == '\0' && value != 0;
}

bool ParseCoordinate(const char* text, int& value) {
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  value = static_cast<int>(parsed);
  return *text != '\0' && *end == '\0' && parsed >= 0 && parsed < 32768;
}

int Close(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  return 0;
}

// The client answers by sending the message back to the root window, which every
// client that selects SubstructureNotify there hears of.
int Ping(Display* display, Window window) {
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
  const long stamp = static_cast<long>(getpid());  // tells this ping's answer from others
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(ping);
  event.xclient.data.l[1] = stamp;
  event.xclient.data.l[2] = static_cast<long>(window);
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  if (failed) return 1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    while (XPending(display) > 0) {
      XNextEvent(display, &event);
      if (event.type == ClientMessage && event.xclient.message_type == protocols &&
          event.xclient.data.l[0] == static_cast<long>(ping) && event.xclient.data.l[1] == stamp &&
          event.xclient.data.l[2] == static_cast<long>(window)) {
        return 0;
      }
    }
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, 100);
  }
  std::fprintf(stderr, "x11_tool: no answer to the ping within 5 s\n");
  return 1;
}

int Create(Display* display, unsigned long width, unsigned long height, int x, int y,
           bool virtual_root) {
  XSetWindowAttributes attributes{};
  attributes.background_pixel = kMagenta;
  attributes.override_redirect = True;
  const Window window =
      XCreateWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned int>(width),
                    static_cast<unsigned int>(height), 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
  if (virtual_root) {
    const Atom property = XInternAtom(display, "__SWM_VROOT", False);
    XChangeProperty(display, window, property, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&window), 1);
  }
  XSelectInput(display, window, StructureNotifyMask);
  XMapRaised(display, window);
  XSync(display, False);
  std::printf("0x%lx\n", window);
  std::fflush(stdout);
  // A window ends with the connection that made it, so the tool stays until another
  // program destroys the window.
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == DestroyNotify && event.xdestroywindow.window == window) return 0;
  }
}

int PrintCursor(Display* display) {
  int event_base = 0;
  int error_base = 0;
  if (!XFixesQueryExtension(display, &event_base, &error_base)) {
    std::fprintf(stderr, "x11_tool: the server has no XFixes\n");
    return 1;
  }
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (image == nullptr) return 1;
  bool visible = false;
  for (unsigned long i = 0; i < static_cast<unsigned long>(image->width) * image->height; ++i) {
    visible = visible || (image->pixels[i] >> 24) != 0;  // ARGB: any alpha shows
  }
  if (visible) {
    std::printf("shown %ux%u\n", image->width, image->height);
  } else {
    std::printf("hidden\n");
  }
  XFree(image);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  unsigned long first = 0;
  unsigned long second = 0;
  unsigned long third = 0;
  int x = 0;
  int y = 0;
  const bool usage_ok =
      ((command == "close" || command == "destroy" || command == "ping") && argc == 3 &&
       ParseNumber(argv[2], first)) ||
      ((command == "create" || command == "create-vroot") && (argc == 4 || argc == 6) &&
       ParseNumber(argv[2], first) && ParseNumber(argv[3], second) &&
       (argc == 4 || (ParseCoordinate(argv[4], x) && ParseCoordinate(argv[5], y)))) ||
      (command == "resize" && argc == 5 && ParseNumber(argv[2], first) &&
       ParseNumber(argv[3], second) && ParseNumber(argv[4], third)) ||
      (command == "cursor" && argc == 2);
  if (!usage_ok) {
    std::fprintf(stderr,
                 "usage: x11_tool close|destroy|ping WINDOW_ID |\n"
                 "       create|create-vroot WIDTH HEIGHT [X Y] |\n"
                 "       resize WINDOW_ID WIDTH HEIGHT | cursor\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x11_tool: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(NoteError);
  if (command == "cursor") {
    const int code = PrintCursor(display);
    XCloseDisplay(display);
    return code;
  }
  if (command == "ping") {
    const int code = Ping(display, first);
    XCloseDisplay(display);
    return code;
  }
  if (command == "close") {
    Close(display, first);
  } else if (command == "destroy") {
    XDestroyWindow(display, first);
  } else if (command == "resize") {
    XResizeWindow(display, first, static_cast<unsigned int>(second),
                  static_cast<unsigned int>(third));
  } else {
    Create(display, first, second, x, y, command == "create-vroot");
  }
  XSync(display, False);
  XCloseDisplay(display);
  if (failed) std::fprintf(stderr, "x11_tool: the server refused the request\n");
  return failed ? 1 : 0;
}
