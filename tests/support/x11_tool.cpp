// Small X11 requests for the scripted window tests, on the display in DISPLAY.
//
//   x11_tool close WINDOW_ID   ask the window to close, as its close button does
//
// Exits 0 when the request was sent, 1 when the display cannot be opened,
// 2 on a bad command line.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Close(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "close") != 0) {
    std::fprintf(stderr, "usage: x11_tool close WINDOW_ID\n");
    return 2;
  }
  char* end = nullptr;
  const unsigned long window = std::strtoul(argv[2], &end, 0);
  if (*end != '\0' || window == 0) {
    std::fprintf(stderr, "x11_tool: bad window id '%s'\n", argv[2]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x11_tool: cannot open the display\n");
    return 1;
  }
  const int status = Close(display, window);
  XCloseDisplay(display);
  return status;
}
