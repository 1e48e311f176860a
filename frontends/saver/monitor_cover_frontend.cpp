/*
 * Covers the monitors of an X display with one shared picture, as a screensaver in windows of its
 * own or as a wallpaper drawn into an existing root window. Opening builds a Connection that
 * records the X screens, then one output per monitor, then, for the screensaver, takes keyboard
 * and pointer. After that the program's key polls and waits drive it: they drain X events and
 * present a frame when the pacer says one is due. Events don't draw or quit by themselves but set
 * flags, redraw and input_seen, which the presenting and draining steps act on.
 */
#include "frontends/saver/monitor_cover_frontend.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <thread>
#include <vector>

#include "frontends/console/quiet_termination.h"
#include "frontends/picture/fit_painter.h"
#include "frontends/picture/pixel_rect.h"
#include "frontends/realtime/present_pacer.h"
#include "frontends/realtime/sleep_before.h"
#include "frontends/saver/true_colour.h"
#include "frontends/saver/virtual_root.h"
#include "frontends/saver/x_errors.h"
#include "frontends/saver/x_picture.h"
#include "frontends/saver/x_server_wait.h"
#include "platform/base/failure.h"

namespace kaleidoscope {

namespace {

// 1000 / 16 gives at most about 62 frames a second.
constexpr auto kPresentInterval = std::chrono::milliseconds(16);
// Another program may hold the keyboard or the pointer for a moment (a menu that is
// open): the grabs are tried again for this long.
constexpr int kGrabAttempts = 20;
// With 20 attempts, a grab that stays refused holds up OpenGraphics for about 20 x 50 ms, one
// second.
constexpr auto kGrabRetry = std::chrono::milliseconds(50);

// XRandR's monitors of one X screen, or the whole screen where the server has none.
std::vector<PixelRect> Monitors(Display* display, int screen, Window root) {
  // The result has at least one rectangle, so each X screen gets an output even if XRandR is
  // absent or lists nothing usable.
  std::vector<PixelRect> monitors;
  int event_base = 0;
  int error_base = 0;
  if (XRRQueryExtension(display, &event_base, &error_base)) {
    int count = 0;
    // True asks for active monitors only.
    XRRMonitorInfo* info = XRRGetMonitors(display, root, True, &count);
    for (int i = 0; i < count; ++i) {
      if (info[i].width > 0 && info[i].height > 0) {
        // Right and bottom lie one past the last pixel: a monitor at x 1920 that is 1280 wide gets
        // right 3200.
        monitors.push_back({.left = info[i].x,
                            .top = info[i].y,
                            .right = info[i].x + info[i].width,
                            .bottom = info[i].y + info[i].height});
      }
    }
    if (info != nullptr) XRRFreeMonitors(info);
  }
  if (monitors.empty()) {
    monitors.push_back(
        {.right = DisplayWidth(display, screen), .bottom = DisplayHeight(display, screen)});
  }
  return monitors;
}

}  // namespace

// Owns the display connection and what was made on it. The outputs hold pointers into screens, so
// that vector has to be complete before the first Follow and must not grow afterwards.
struct MonitorCoverFrontend::Connection {
  // One X screen of the display: most have one, a multi-head set-up one per graphics head.
  struct ScreenPart {
    int number = 0;
    Window root = 0;
    Window target = 0;  // the wallpaper's root or virtual root
    GC gc = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    Cursor blank_cursor = 0;
  };

  // One monitor's picture and, for the screensaver, its window.
  struct Output {
    const ScreenPart* screen = nullptr;
    PixelRect rect;
    Window window = 0;  // the screensaver's window, or the root the wallpaper draws in
    int x = 0;          // where the picture goes in that window
    int y = 0;
    FitPainter painter;
    XPicture picture;
  };

  Display* display = nullptr;
  // Filled once by AddScreens; a reallocation later would leave Output::screen dangling.
  std::vector<ScreenPart> screens;
  // Stays -1 without XRandR; AddScreens and Handle then leave monitor changes alone.
  int randr_event_base = -1;
  bool saver = true;
  FitMode fit = kDefaultFitMode;
  std::vector<std::unique_ptr<Output>> outputs;
  std::vector<uint32_t> scratch;  // XRGB pixels for images of another format
  const Screen* screen = nullptr;
  const Palette* palette = nullptr;
  PresentPacer pacer{kPresentInterval};
  // Asks for a frame even if screen and palette are unchanged, after an exposure or a new monitor
  // layout.
  bool redraw = true;
  bool input_seen = false;
  // False until there is a reference position to measure pointer moves from.
  bool pointer_known = false;
  int pointer_x = 0;
  int pointer_y = 0;

  // The outputs go first, while the display their pictures were created on is still open. The
  // screensaver's windows need no call here, as closing the connection makes the server destroy
  // them.
  ~Connection() {
    outputs.clear();
    for (const ScreenPart& part : screens) {
      if (part.blank_cursor != 0) XFreeCursor(display, part.blank_cursor);
      if (part.gc != nullptr) XFreeGC(display, part.gc);
    }
    XCloseDisplay(display);
  }

  // The single bit is 0 and the bitmap serves as shape and mask alike, so the mask lets no pixel
  // through and the cursor is invisible. The server keeps what the cursor needs, which is why the
  // bitmap can be freed at once.
  Cursor BlankCursor(Window root) {
    char nothing = 0;
    const Pixmap bitmap = XCreateBitmapFromData(display, root, &nothing, 1, 1);
    XColor black{};
    const Cursor cursor = XCreatePixmapCursor(display, bitmap, bitmap, &black, &black, 0, 0);
    XFreePixmap(display, bitmap);
    return cursor;
  }

  void AddScreens() {
    for (int number = 0; number < ScreenCount(display); ++number) {
      ScreenPart part;
      part.number = number;
      part.root = RootWindow(display, number);
      part.target = saver ? part.root : VirtualRootWindow(display, number);
      part.visual = DefaultVisual(display, number);
      part.depth = DefaultDepth(display, number);
      part.gc = XCreateGC(display, part.root, 0, nullptr);
      if (randr_event_base >= 0) XRRSelectInput(display, part.root, RRScreenChangeNotifyMask);
      if (saver) {
        part.blank_cursor = BlankCursor(part.root);
      } else {
        // Exposure only: the desktop's windows and input stay the desktop's.
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, part.target, &attributes);
        // XSelectInput replaces this client's whole mask for the window, so the events it had
        // already selected there are added back in.
        XSelectInput(display, part.target, attributes.your_event_mask | ExposureMask);
      }
      screens.push_back(part);
    }
  }

  Window SaverWindow(const ScreenPart& part, const PixelRect& rect) {
    XSetWindowAttributes attributes{};
    // Keeps the window manager from placing, decorating or resizing the window, which must cover
    // the monitor exactly.
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display, part.number);
    attributes.event_mask =
        KeyPressMask | ButtonPressMask | PointerMotionMask | ExposureMask | StructureNotifyMask;
    attributes.cursor = part.blank_cursor;
    // The server reads only the attributes named in the CW flags, so a field set above needs its
    // flag here too.
    const Window window =
        XCreateWindow(display, part.root, rect.left, rect.top, static_cast<unsigned>(rect.width()),
                      static_cast<unsigned>(rect.height()), 0, part.depth, InputOutput, part.visual,
                      CWOverrideRedirect | CWBackPixel | CWEventMask | CWCursor, &attributes);
    XStoreName(display, window, "kaleidoscope");
    XMapRaised(display, window);
    return window;
  }

  // The monitors as they are now; outputs that stayed keep what they have.
  void Follow() {
    // An old output is reused when its X screen and rectangle both match, which keeps its window
    // and picture. A monitor that goes from 1920x1080 to 1280x720 no longer matches: it gets a new
    // output and its old one counts as gone.
    std::vector<std::unique_ptr<Output>> kept;
    for (const ScreenPart& part : screens) {
      for (const PixelRect& rect : Monitors(display, part.number, part.root)) {
        std::unique_ptr<Output> output;
        for (auto& old : outputs) {
          if (old && old->screen == &part && old->rect == rect) output = std::move(old);
        }
        if (!output) {
          output = std::make_unique<Output>();
          output->screen = &part;
          output->rect = rect;
          output->painter = FitPainter(rect.width(), rect.height(), fit);
          if (saver) {
            output->window = SaverWindow(part, rect);
          } else {
            // All wallpaper outputs of one X screen share this window and are told apart by x and
            // y. A screensaver window begins at its monitor's corner, so there both stay 0.
            output->window = part.target;
            output->x = rect.left;
            output->y = rect.top;
          }
        }
        kept.push_back(std::move(output));
      }
    }
    // Reused outputs were moved out and left null, so what remains belongs to monitors that are no
    // longer there. The wallpaper's window is the desktop's root and must not be destroyed.
    for (auto& gone : outputs) {
      if (gone && saver) XDestroyWindow(display, gone->window);
    }
    outputs = std::move(kept);
    redraw = true;
  }

  // The keyboard and the pointer, on the first screen's first window: every key and
  // button comes here, wherever the pointer is.
  void Grab() {
    if (outputs.empty()) return;
    const Output& first = *outputs.front();
    // Makes the server handle the map requests first: it refuses a grab on a window that is not
    // yet viewable.
    XSync(display, False);
    bool keyboard = false;
    bool pointer = false;
    // A grab that succeeded is kept and just the missing one is tried again. If one is still
    // refused at the end, the screensaver runs on with the input its windows receive by their own
    // event masks.
    for (int attempt = 0; attempt < kGrabAttempts && !(keyboard && pointer); ++attempt) {
      if (!keyboard) {
        keyboard = XGrabKeyboard(display, first.window, True, GrabModeAsync, GrabModeAsync,
                                 CurrentTime) == GrabSuccess;
      }
      if (!pointer) {
        pointer = XGrabPointer(display, first.window, True, ButtonPressMask | PointerMotionMask,
                               GrabModeAsync, GrabModeAsync, None, first.screen->blank_cursor,
                               CurrentTime) == GrabSuccess;
      }
      if (!(keyboard && pointer)) std::this_thread::sleep_for(kGrabRetry);
    }
    Window child = 0;
    Window pointer_root = 0;
    int window_x = 0;
    int window_y = 0;
    unsigned int mask = 0;
    // Gives the starting position for PointerAt. The call returns False when the pointer is on
    // another X screen; the first motion event then supplies the position instead.
    pointer_known = XQueryPointer(display, first.screen->root, &pointer_root, &child, &pointer_x,
                                  &pointer_y, &window_x, &window_y, &mask) != 0;
  }

  // Measures from the starting position, not from the previous event, so a slow drift adds up.
  // From (100, 100), a move to (106, 105) is 7.8 pixels and passes; (106, 106) is 8.5, beyond the
  // slack of 8, and counts as input.
  void PointerAt(int x, int y, bool same_screen) {
    if (!pointer_known) {
      pointer_known = true;
      pointer_x = x;
      pointer_y = y;
      return;
    }
    // On another screen, the pointer crossed from one to the other.
    if (!same_screen || std::hypot(x - pointer_x, y - pointer_y) > kMonitorPointerSlack_px) {
      input_seen = true;
    }
  }

  void Handle(XEvent& event) {
    // XRandR's event numbers start at a base the server hands out at run time, so this can't be a
    // case label below.
    if (randr_event_base >= 0 && event.type == randr_event_base + RRScreenChangeNotify) {
      // Updates the screen size Xlib remembers, which Monitors reads when it falls back to the
      // whole screen; hence before Follow.
      XRRUpdateConfiguration(&event);
      Follow();
      return;
    }
    switch (event.type) {
      case KeyPress:
      case ButtonPress:
        if (saver) input_seen = true;
        break;
      case MotionNotify:
        if (saver) {
          PointerAt(event.xmotion.x_root, event.xmotion.y_root, event.xmotion.same_screen);
        }
        break;
      case Expose:
        redraw = true;
        break;
      default:
        break;
    }
  }

  void DrainEvents() {
    // XPending sends buffered requests and reads what has arrived without blocking, whereas
    // XNextEvent would wait on an empty queue.
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      Handle(event);
    }
    if (input_seen) EndProgramWithCode(0);
  }

  // The image's own pixels where it is 0x00RRGGBB words in this machine's order, as
  // every 24-bit screen gives a local program; any other format through XPutPixel.
  void Fill(Output& output) {
    // Needs an existing image; PresentIfDue creates it first.
    XImage& image = *output.picture.image();
    // The first byte of a 32-bit 1 is 1 on a little-endian machine and 0 on a big-endian one; that
    // has to agree with the image's order before its memory can be written as whole words.
    const uint32_t one = 1;
    const bool native_order =
        (image.byte_order == LSBFirst) == (*reinterpret_cast<const uint8_t*>(&one) == 1);
    if (image.bits_per_pixel == 32 && image.red_mask == 0xFF0000 && image.green_mask == 0x00FF00 &&
        image.blue_mask == 0x0000FF && native_order) {
      output.painter.Paint(*screen, *palette,
                           {.pixels = reinterpret_cast<uint32_t*>(image.data),
                            .stride_bytes = image.bytes_per_line});
      return;
    }
    const int width = output.rect.width();
    // One buffer serves all outputs in turn and is resized to the one being filled. Its rows have
    // no padding, so the stride is 4 bytes times the width.
    scratch.resize(static_cast<std::size_t>(width) *
                   static_cast<std::size_t>(output.rect.height()));
    output.painter.Paint(*screen, *palette, {.pixels = scratch.data(), .stride_bytes = width * 4});
    const TrueColourMasks masks{image.red_mask, image.green_mask, image.blue_mask};
    for (int y = 0; y < output.rect.height(); ++y) {
      for (int x = 0; x < width; ++x) {
        const uint32_t xrgb = scratch[static_cast<std::size_t>(y * width + x)];
        // The casts keep the low 8 bits after each shift: 0x123456 gives red 0x12, green 0x34 and
        // blue 0x56.
        XPutPixel(&image, x, y,
                  TrueColourPixel(masks, static_cast<uint8_t>(xrgb >> 16),
                                  static_cast<uint8_t>(xrgb >> 8), static_cast<uint8_t>(xrgb)));
      }
    }
  }

  void PresentIfDue() {
    if (!pacer.ShouldPresent(*screen, *palette, redraw)) return;
    // Cleared before the loop, because an output whose image can't be created sets it again.
    redraw = false;
    for (const auto& output : outputs) {
      // Images are created at the first frame that needs them, so a new output starts without one.
      if (output->picture.image() == nullptr &&
          !output->picture.Create(display, output->screen->visual, output->screen->depth,
                                  output->rect.width(), output->rect.height())) {
        redraw = true;  // no memory for the image now; the next frame tries again
        continue;
      }
      Fill(*output);
      output->picture.Put(output->window, output->screen->gc, output->x, output->y);
    }
    XFlush(display);
  }
};

MonitorCoverFrontend::MonitorCoverFrontend(MonitorCoverSettings settings)
    : settings_(settings), clock_(settings.start_hundredths) {
  EndQuietlyOnTermination();
}

MonitorCoverFrontend::~MonitorCoverFrontend() = default;

// The steps depend on each other: the XRandR base must be known before AddScreens selects its
// events, Follow needs the screens, and Grab needs the first window. Screen and palette are kept
// as pointers and read at each frame, so both must outlive the connection.
bool MonitorCoverFrontend::OpenGraphics(const Screen& screen, const Palette& palette) {
  // Closes an earlier connection, with its windows and grabs, before a new one is opened.
  connection_.reset();
  InstallXErrorHandlers();
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::cerr << "kaleidoscope: cannot open the X display (is DISPLAY set?)\n" << std::flush;
    return false;
  }
  auto connection = std::make_unique<Connection>();
  connection->display = display;
  connection->screen = &screen;
  connection->palette = &palette;
  connection->saver = !settings_.wallpaper;
  connection->fit = settings_.fit;
  int randr_event_base = 0;
  int error_base = 0;
  if (XRRQueryExtension(display, &randr_event_base, &error_base)) {
    connection->randr_event_base = randr_event_base;
  }
  connection->AddScreens();
  connection->Follow();
  if (connection->saver) connection->Grab();
  connection_ = std::move(connection);
  return true;
}

// Events come first, so that an exposure or a monitor change is already in the frame presented
// right after.
KeyBytes MonitorCoverFrontend::PollKey() {
  if (connection_) {
    connection_->DrainEvents();
    connection_->PresentIfDue();
  }
  return {};
}

// Presents before sleeping, so a change made since the last poll isn't held back by the wait. An
// event from the server can end the wait before the clock reaches the given reading.
void MonitorCoverFrontend::AwaitUntil(uint32_t hundredths) {
  if (!connection_) {
    std::this_thread::sleep_for(clock_.UntilReading(hundredths, kLongestSleep));
    return;
  }
  connection_->PresentIfDue();
  AwaitServerEvent(connection_->display, SleepBefore(clock_, hundredths, connection_->pacer));
  connection_->DrainEvents();
}

void MonitorCoverFrontend::ReportFailure(std::string_view message) {
  std::cerr << '\n' << message << '\n' << std::flush;
}

}  // namespace kaleidoscope
