/*
 * Draws the screen into a window that belongs to another program, or into the root window, and
 * ends the program when that window goes. Opening checks that the window exists, takes over its
 * visual, depth and colormap, and subscribes to its size and exposure before reading the size to
 * draw at. From then on key polls and waits drain events and present due frames. A resize replaces
 * the painter, whose layout places both the picture and the black borders around it. Pixel values
 * are worked out again whenever the palette differs from the one they were made for.
 */
#include "frontends/saver/saver_frontend.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "frontends/console/quiet_termination.h"
#include "frontends/picture/fit_painter.h"
#include "frontends/picture/presentable_window.h"
#include "frontends/realtime/present_pacer.h"
#include "frontends/realtime/sleep_before.h"
#include "frontends/saver/image_fill.h"
#include "frontends/saver/true_colour.h"
#include "frontends/saver/virtual_root.h"
#include "frontends/saver/x_errors.h"
#include "frontends/saver/x_picture.h"
#include "frontends/saver/x_server_wait.h"
#include "platform/base/failure.h"

namespace kaleidoscope {

namespace {

constexpr auto kPresentInterval = std::chrono::milliseconds(16);

std::string Hex(unsigned long value) {
  // Room for "0x", the 16 digits of a 64-bit value and the closing zero, 19 characters in all.
  char text[24];
  std::snprintf(text, sizeof text, "0x%lx", value);
  return text;
}

}  // namespace

// Owns the display connection, the graphics context, the image and the allocated colours, but not
// the window, which is left alone at the end.
struct SaverFrontend::Connection {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  Colormap colormap = 0;
  int window_width = 0;
  int window_height = 0;
  FitMode fit = kDefaultFitMode;
  FitPainter painter;  // for the window's size
  XPicture picture;    // the part of the window the screen shows in
  ImageScratch scratch;
  const Screen* screen = nullptr;
  const Palette* palette = nullptr;
  PresentPacer pacer{kPresentInterval};
  bool redraw = true;  // the window was exposed or resized
  bool window_gone = false;
  // The pixel value of each attribute, for the palette they were made from.
  std::array<unsigned long, kAttributeCount> pixels{};
  // A copy to compare the current palette with; empty until the first MakePixels.
  std::optional<Palette> pixels_palette;
  // Colours allocated on a visual without fixed colours, freed when the palette changes.
  std::vector<unsigned long> allocated;

  // Image, colours and graphics context are released while the display is still open, since
  // freeing them needs it.
  ~Connection() {
    picture.Release();
    FreeColours();
    if (gc != nullptr) XFreeGC(display, gc);
    XCloseDisplay(display);
  }

  void FreeColours() {
    if (allocated.empty()) return;
    XFreeColors(display, colormap, allocated.data(), static_cast<int>(allocated.size()), 0);
    allocated.clear();
  }

  // On a TrueColor visual the value follows from the colour; on any other the
  // colormap is asked for the nearest colour it can give.
  void MakePixels() {
    // Gives back the previous palette's colours first, so that their cells are free for the new
    // ones in a small colormap.
    FreeColours();
    const bool true_colour = visual->c_class == TrueColor;
    const TrueColourMasks masks{visual->red_mask, visual->green_mask, visual->blue_mask};
    for (int a = 0; a < kAttributeCount; ++a) {
      const Rgb18& colour = (*palette)[a];
      const uint8_t red = ToEightBit(colour.red);
      const uint8_t green = ToEightBit(colour.green);
      const uint8_t blue = ToEightBit(colour.blue);
      unsigned long& pixel = pixels[static_cast<std::size_t>(a)];
      if (true_colour) {
        pixel = TrueColourPixel(masks, red, green, blue);
        continue;
      }
      XColor wanted{};
      // Stretches 8 bits to the 16 that X uses: 255 x 257 is 65535, full intensity, and 128 gives
      // 32896.
      wanted.red = static_cast<unsigned short>(red * 257);
      wanted.green = static_cast<unsigned short>(green * 257);
      wanted.blue = static_cast<unsigned short>(blue * 257);
      wanted.flags = DoRed | DoGreen | DoBlue;
      if (XAllocColor(display, colormap, &wanted) != 0) {
        pixel = wanted.pixel;
        // Two attributes may receive the same cell. The server counts each allocation, so the
        // value belongs in the list once per successful call.
        allocated.push_back(wanted.pixel);
      } else {
        // Not added to the list, because this pixel was not allocated here and must not be freed.
        pixel = BlackPixel(display, DefaultScreen(display));
      }
    }
    pixels_palette = *palette;
  }

  void Resize(int width, int height) {
    // ConfigureNotify also reports moves, which need no new layout. The remembered size starts at
    // 0 x 0, so the first real size passes.
    if (width == window_width && height == window_height) return;
    window_width = width;
    window_height = height;
    // A copy, as the painter is replaced on the next line. The image depends on the picture's size
    // alone, so a resize that changes just the borders keeps it.
    const PixelRect shown = painter.layout().picture;
    painter = FitPainter(width, height, fit);
    const PixelRect now_shown = painter.layout().picture;
    if (now_shown.width() != shown.width() || now_shown.height() != shown.height()) {
      picture.Release();
    }
    redraw = true;
  }

  void Handle(const XEvent& event) {
    switch (event.type) {
      case ConfigureNotify:
        if (event.xconfigure.window == window) {
          Resize(event.xconfigure.width, event.xconfigure.height);
        }
        break;
      case Expose:
        redraw = true;
        break;
      case DestroyNotify:
        if (event.xdestroywindow.window == window) window_gone = true;
        break;
      default:
        break;
    }
  }

  // Takes every event that has come; ends the program once the window is gone.
  void DrainEvents() {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      Handle(event);
    }
    EndIfWindowGone();
  }

  void EndIfWindowGone() {
    // The end of the window shows up in two ways: as a DestroyNotify event, or as an X error from
    // a request that reached the server too late.
    if (window_gone || XErrorsSoFar().window_gone) EndProgramWithCode(0);
  }

  void FillRectangle(int x, int y, int width, int height) {
    // A side without a border has size 0. A negative size would turn into a huge one in the cast
    // to unsigned: -1 becomes 4294967295.
    if (width <= 0 || height <= 0) return;
    XFillRectangle(display, window, gc, x, y, static_cast<unsigned int>(width),
                   static_cast<unsigned int>(height));
  }

  // The window's visual can differ from the default one, so on TrueColor black is worked out from
  // the window's own masks.
  unsigned long BlackPixelValue() const {
    if (visual->c_class != TrueColor) return BlackPixel(display, DefaultScreen(display));
    return TrueColourPixel({visual->red_mask, visual->green_mask, visual->blue_mask}, 0, 0, 0);
  }

  // The window around the picture, black.
  void FillBorders() {
    // The upper and lower strips span the full width and the side strips just the picture's
    // height, so none overlap. In a 1000x600 window with the picture from x 100 to 900 at full
    // height, the first two are skipped and each side strip is 100 wide.
    XSetForeground(display, gc, BlackPixelValue());
    const PixelRect& shown = painter.layout().picture;
    FillRectangle(0, 0, window_width, shown.top);
    FillRectangle(0, shown.bottom, window_width, window_height - shown.bottom);
    FillRectangle(0, shown.top, shown.left, shown.height());
    FillRectangle(shown.right, shown.top, window_width - shown.right, shown.height());
  }

  bool Presentable() const { return PresentableWindow(window_width, window_height); }

  void PresentIfDue() {
    // Shown again, whole, once the window is back to a size that can be presented.
    if (!Presentable()) {
      redraw = true;
      return;
    }
    if (!pacer.ShouldPresent(*screen, *palette, redraw)) return;
    // Remembered before the flag is cleared: borders are painted after an exposure or a resize,
    // not for ordinary frames, which change the picture alone.
    const bool whole_window = redraw;
    redraw = false;
    // Has to come before the fill, which is handed these pixel values.
    if (!pixels_palette || !(*pixels_palette == *palette)) MakePixels();
    if (whole_window) FillBorders();
    const PixelRect& shown = painter.layout().picture;
    // With no picture to put, the flush in the other branch still sends the border rectangles.
    if (!shown.empty()) {
      if (picture.image() == nullptr &&
          !picture.Create(display, visual, depth, shown.width(), shown.height())) {
        return;  // no memory for the image now; the next frame tries again
      }
      ImageColours colours{.true_colour = visual->c_class == TrueColor,
                           .masks = {visual->red_mask, visual->green_mask, visual->blue_mask},
                           .attribute_pixels = pixels};
      FillFitted(painter, *screen, *palette, colours, scratch, *picture.image());
      picture.Put(window, gc, shown.left, shown.top);
    } else {
      XFlush(display);
    }
    // Drawing itself can be what reveals that the window has gone, so this is checked without
    // waiting for the next drain.
    EndIfWindowGone();
  }
};

SaverFrontend::SaverFrontend(SaverSettings settings)
    : settings_(settings), clock_(settings.start_hundredths) {
  EndQuietlyOnTermination();
}

SaverFrontend::~SaverFrontend() = default;

// The connection is stored in connection_ only once everything has succeeded. An early return
// destroys the local one, which closes the display. Screen and palette are kept as pointers and
// must outlive it.
bool SaverFrontend::OpenGraphics(const Screen& screen, const Palette& palette) {
  connection_.reset();
  // Comes before any request: Xlib's default handler ends the process on an error, and a window id
  // that doesn't exist would raise one.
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
  connection->fit = settings_.fit;
  const Window window =
      settings_.window_id ? static_cast<Window>(*settings_.window_id) : VirtualRootWindow(display);
  // Set before the first request that names the window.
  WatchWindowForErrors(window);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) {
    std::cerr << "kaleidoscope: there is no window " << Hex(window) << " on the display\n"
              << std::flush;
    return false;
  }
  connection->window = window;
  connection->visual = attributes.visual;
  connection->depth = attributes.depth;
  connection->colormap = attributes.colormap;
  // Size and exposure only: input events stay the daemon's, which owns the window.
  XSelectInput(display, window, StructureNotifyMask | ExposureMask);
  connection->gc = XCreateGC(display, window, 0, nullptr);
  // A window resized or destroyed before the request above took effect sent no event.
  XSync(display, False);
  if (XErrorsSoFar().window_gone) EndProgramWithCode(0);
  // Read a second time because the size may have changed since the first call; later changes
  // arrive as ConfigureNotify.
  if (XGetWindowAttributes(display, window, &attributes) == 0) EndProgramWithCode(0);
  // Builds the first painter and layout, so it must precede any presenting.
  connection->Resize(attributes.width, attributes.height);
  connection_ = std::move(connection);
  return true;
}

// Drains first, so the frame uses the window's latest size, and the program ends here if the
// window has gone.
KeyBytes SaverFrontend::PollKey() {
  if (connection_) {
    connection_->DrainEvents();
    connection_->PresentIfDue();
  }
  return {};
}

// Presents what is due, then sleeps until an event or the time limit, whichever is first. Draining
// afterwards handles a resize or the window's end right after waking.
void SaverFrontend::AwaitUntil(uint32_t hundredths) {
  if (!connection_) {
    std::this_thread::sleep_for(clock_.UntilReading(hundredths, kLongestSleep));
    return;
  }
  connection_->PresentIfDue();
  // A window too large to present in has no frame to wake for.
  AwaitServerEvent(connection_->display, connection_->Presentable()
                                             ? SleepBefore(clock_, hundredths, connection_->pacer)
                                             : clock_.UntilReading(hundredths, kLongestSleep));
  connection_->DrainEvents();
}

void SaverFrontend::ReportFailure(std::string_view message) {
  std::cerr << '\n' << message << '\n' << std::flush;
}

}  // namespace kaleidoscope
