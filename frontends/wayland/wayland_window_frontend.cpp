/*
 * Runs the program's screen in an xdg-shell window, with one thread doing both drawing and event
 * handling. PollKey and AwaitUntil dispatch Wayland events, whose callbacks only record sizes,
 * flags and keys; PresentIfDue then draws from that state. A picture goes out once the window is
 * configured, the previous frame callback has fired and a buffer is free. OpenGraphics builds the
 * window, OpenText either closes it or turns it over to the text screen, and HoldTextScreen keeps
 * that text up after the run. CloseWindow undoes everything and may be called repeatedly.
 */
#include "frontends/wayland/wayland_window_frontend.h"

#include <unistd.h>
#include <wayland-client.h>
#include <wayland-cursor.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <new>
#include <thread>

#include "frontends/console/cp866.h"
#include "frontends/console/failure_report.h"
#include "frontends/console/window_title.h"
#include "frontends/keyboard/pc_keys.h"
#include "frontends/picture/fit_layout.h"
#include "frontends/picture/presentable_window.h"
#include "frontends/picture/window_geometry.h"
#include "frontends/realtime/sleep_before.h"
#include "frontends/text_screen/console_fonts.h"
#include "frontends/wayland/wayland_keys.h"
#include "platform/base/failure.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace kaleidoscope {

namespace {

// Handed to the pacer as the interval between pictures: 16 ms allows about 62 a second.
constexpr auto kPresentInterval = std::chrono::milliseconds(16);
// The close button is a key like any other; its bytes are never looked at.
constexpr KeyBytes kCloseButtonKey = CharacterKey(27);
constexpr int kCursorSize_px = 24;

// Nothing of the connection may be touched any more: one line, and the end.
void LostDisplay() {
  static constexpr char kLine[] = "kaleidoscope: lost the connection to the display\n";
  (void)!write(STDERR_FILENO, kLine, sizeof kLine - 1);
  // Leaves without running destructors, since those would send requests on the dead connection.
  // The line above goes out through write for the same reason: nothing is left to flush.
  _exit(kExitCodeCannotGoOn);
}

}  // namespace

// The listener tables handed to libwayland, whose C callbacks carry the window as `data`. They run
// only while events are dispatched, so they never interrupt a drawing in progress.
struct WaylandWindowEvents {
  static WaylandWindowFrontend& Of(void* data) {
    return *static_cast<WaylandWindowFrontend*>(data);
  }

  static void ToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height,
                                wl_array* states) {
    WaylandWindowFrontend& window = Of(data);
    // Only noted here: the xdg_surface configure that follows closes the sequence, and
    // SurfaceConfigure applies the values together.
    window.pending_width_ = width;
    window.pending_height_ = height;
    // The array lists just the states in force, so full screen has to be cleared first; otherwise
    // leaving it would go unnoticed.
    window.pending_fullscreen_ = false;
    const auto* state = static_cast<const uint32_t*>(states->data);
    for (std::size_t i = 0; i < states->size / sizeof(uint32_t); ++i) {
      if (state[i] == XDG_TOPLEVEL_STATE_FULLSCREEN) window.pending_fullscreen_ = true;
    }
  }
  static void ToplevelClose(void* data, xdg_toplevel*) {
    WaylandWindowFrontend& window = Of(data);
    // Further clicks on the close button add no more keys, so the program sees one keystroke for
    // the closing.
    if (window.closed_by_user_) return;
    window.closed_by_user_ = true;
    window.keys_.push_back(kCloseButtonKey);
  }
  static void ConfigureBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
  static void WmCapabilities(void*, xdg_toplevel*, wl_array*) {}
  static constexpr xdg_toplevel_listener kToplevel{ToplevelConfigure, ToplevelClose,
                                                   ConfigureBounds, WmCapabilities};

  // A size of 0 leaves it to the window: it keeps the one it has.
  static void SurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
    // The acknowledgement has to precede the commit that answers this configure; the drawing
    // happens later, in PresentIfDue or PresentText.
    xdg_surface_ack_configure(surface, serial);
    WaylandWindowFrontend& window = Of(data);
    if (window.pending_width_ > 0 && window.pending_height_ > 0) {
      window.width_ = window.pending_width_;
      window.height_ = window.pending_height_;
    }
    if (window.fullscreen_ != window.pending_fullscreen_) {
      window.fullscreen_ = window.pending_fullscreen_;
      // The pointer may already be over the window, in which case no arrival would come to hide or
      // restore it.
      window.ShowCursor();
    }
    window.configured_ = true;
    window.redraw_ = true;
  }
  static constexpr xdg_surface_listener kXdgSurface{SurfaceConfigure};

  static void Enter(void* data, wl_surface*, wl_output* output) {
    WaylandWindowFrontend& window = Of(data);
    if (const WaylandOutput* known = window.display_->OutputOf(output)) {
      // A new scale changes the buffer size though the surface size stays: 640 surface pixels at
      // scale 2 need 1280 buffer pixels. Hence the redraw.
      if (known->scale > window.scale_) {
        window.scale_ = known->scale;
        window.redraw_ = true;
      }
    }
  }
  static void Leave(void*, wl_surface*, wl_output*) {}
  static constexpr wl_surface_listener kSurface{Enter, Leave};

  static void FrameDone(void* data, wl_callback* callback, uint32_t) {
    wl_callback_destroy(callback);
    // Reopens the gate in PresentIfDue, which draws nothing while a callback is outstanding.
    Of(data).frame_ = nullptr;
  }
  static constexpr wl_callback_listener kFrame{FrameDone};
};

std::unique_ptr<WaylandWindowFrontend> WaylandWindowFrontend::Create(
    const WaylandWindowSettings& settings, std::string& error) {
  auto display = WaylandDisplay::Connect(error);
  if (!display) return nullptr;
  // Each refusal below returns before the front end exists, and the connection closes with
  // `display`.
  if (display->wm_base() == nullptr) {
    error = "the Wayland compositor offers no xdg-shell";
    return nullptr;
  }
  // A compositor that draws no title bars (GNOME's) would show a window without
  // any; with an X display beside it, SDL's window there has them.
  const char* x_display = std::getenv("DISPLAY");
  // Both conditions are needed: without an X display there is no alternative, and the window opens
  // even undecorated. An empty DISPLAY counts as none.
  if (display->decorations() == nullptr && x_display != nullptr && *x_display != '\0') {
    error = "the Wayland compositor draws no title bars";
    return nullptr;
  }
  display->set_lost_connection(LostDisplay);
  return std::unique_ptr<WaylandWindowFrontend>(
      new WaylandWindowFrontend(settings, std::move(display)));
}

WaylandWindowFrontend::WaylandWindowFrontend(const WaylandWindowSettings& settings,
                                             std::unique_ptr<WaylandDisplay> display)
    : settings_(settings),
      clock_(settings.start_hundredths),
      display_(std::move(display)),
      pacer_(kPresentInterval) {}

WaylandWindowFrontend::~WaylandWindowFrontend() { CloseWindow(); }

// Keeps pointers to the screen and palette rather than copies, so both must outlive the window.
// PresentIfDue reads them afresh for each picture.
bool WaylandWindowFrontend::OpenGraphics(const Screen& screen, const Palette& palette) {
  CloseWindow();
  screen_ = &screen;
  palette_ = &palette;
  int scale = settings_.scale.value_or(1);
  if (!settings_.scale) {
    // The largest output, in surface pixels, stands for the desktop.
    for (const auto& output : display_->outputs()) {
      // Modes are in device pixels: 3840 at scale 2 is a desktop 1920 wide. The lower bound of 1
      // prevents a division by zero.
      const int factor = std::max(output->scale, 1);
      scale = std::max(
          scale, ScaleForDesktop(output->mode_width_px / factor, output->mode_height_px / factor));
    }
  }
  // At scale 2 the 640 x 480 screen asks for 1280 x 960. SurfaceConfigure replaces this if the
  // compositor names a size.
  width_ = kScreenWidth_px * scale;
  height_ = kScreenHeight_px * scale;
  surface_ = wl_compositor_create_surface(display_->compositor());
  wl_surface_add_listener(surface_, &WaylandWindowEvents::kSurface, this);
  xdg_surface_ = xdg_wm_base_get_xdg_surface(display_->wm_base(), surface_);
  xdg_surface_add_listener(xdg_surface_, &WaylandWindowEvents::kXdgSurface, this);
  toplevel_ = xdg_surface_get_toplevel(xdg_surface_);
  xdg_toplevel_add_listener(toplevel_, &WaylandWindowEvents::kToplevel, this);
  xdg_toplevel_set_title(toplevel_, kPlainWindowTitle);
  xdg_toplevel_set_app_id(toplevel_, kPlainWindowTitle);
  xdg_toplevel_set_min_size(toplevel_, kScreenWidth_px / 4, kScreenHeight_px / 4);
  if (display_->decorations() != nullptr) {
    // The compositor's own title bar and borders, where it draws them.
    decoration_ =
        zxdg_decoration_manager_v1_get_toplevel_decoration(display_->decorations(), toplevel_);
    zxdg_toplevel_decoration_v1_set_mode(decoration_, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
  }
  if (settings_.fullscreen) xdg_toplevel_set_fullscreen(toplevel_, nullptr);
  // A commit without a buffer asks for the first configure. xdg-shell forbids attaching a buffer
  // before that arrives, which is why drawing waits for configured_.
  wl_surface_commit(surface_);
  // XCURSOR_THEME and XCURSOR_SIZE choose, as every client's cursor does.
  const char* size = std::getenv("XCURSOR_SIZE");
  // Text that is no number reads as 0 and, like a negative size, gives way to the default of 24.
  const int cursor_size = size != nullptr && std::atoi(size) > 0 ? std::atoi(size) : kCursorSize_px;
  cursor_theme_ = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), cursor_size, display_->shm());
  if (cursor_theme_ != nullptr) {
    cursor_ = wl_cursor_theme_get_cursor(cursor_theme_, "left_ptr");
    // Themes differ in the arrow's name. If neither is found cursor_ stays null, and ShowCursor
    // then hides the pointer.
    if (cursor_ == nullptr) cursor_ = wl_cursor_theme_get_cursor(cursor_theme_, "default");
  }
  cursor_surface_ = wl_compositor_create_surface(display_->compositor());
  display_->input().set_listener(this);
  display_->Flush();
  return true;
}

void WaylandWindowFrontend::CloseWindow() {
  // Detached first, so that no key or pointer event reaches a window being taken apart; KeyPressed
  // uses toplevel_ without a check.
  display_->input().set_listener(nullptr);
  if (frame_ != nullptr) wl_callback_destroy(frame_);
  frame_ = nullptr;
  buffers_.Release();
  // Destroyed from the outermost role inwards: decoration, toplevel, xdg_surface, then the
  // wl_surface. The protocols treat a role object outliving what depends on it, or the reverse, as
  // an error.
  if (decoration_ != nullptr) zxdg_toplevel_decoration_v1_destroy(decoration_);
  if (toplevel_ != nullptr) xdg_toplevel_destroy(toplevel_);
  if (xdg_surface_ != nullptr) xdg_surface_destroy(xdg_surface_);
  if (surface_ != nullptr) wl_surface_destroy(surface_);
  if (cursor_surface_ != nullptr) wl_surface_destroy(cursor_surface_);
  // The cursor's images belong to the theme, so cursor_ is merely forgotten below, not freed.
  if (cursor_theme_ != nullptr) wl_cursor_theme_destroy(cursor_theme_);
  cursor_surface_ = nullptr;
  cursor_theme_ = nullptr;
  cursor_ = nullptr;
  decoration_ = nullptr;
  toplevel_ = nullptr;
  xdg_surface_ = nullptr;
  surface_ = nullptr;
  configured_ = false;
  // Only where graphics had been opened: waits until the compositor has handled the destruction,
  // so the window is gone before the caller goes on. The first OpenGraphics skips it.
  if (screen_ != nullptr) display_->Roundtrip();
  screen_ = nullptr;
  palette_ = nullptr;
}

void WaylandWindowFrontend::WallpaperSeeded(const WallpaperOrigin& origin) {
  if (toplevel_ != nullptr) xdg_toplevel_set_title(toplevel_, WindowTitle(origin).c_str());
}

void WaylandWindowFrontend::OpenText(const TextScreen& text) {
  program_text_ = &text;
  text_ = text;
  // The window takes the text only if it is up, the user has not closed it and standard output is
  // no terminal. Otherwise it closes now, and ShowTextLine just prints.
  text_in_window_ = configured_ && !closed_by_user_ && isatty(STDOUT_FILENO) == 0;
  if (!text_in_window_) {
    CloseWindow();
    return;
  }
  PresentText();
}

void WaylandWindowFrontend::ShowTextLine(std::string_view cp866) {
  std::cout << Cp866ToUtf8(cp866) << '\n' << std::flush;
  if (!text_in_window_) return;
  // Copied again for each line, because program_text_ changes during the run and PresentText draws
  // from the copy.
  text_ = *program_text_;
  if (!KeepFontCovering(font_, text_)) {
    // No font here draws the lines: they are on standard output alone.
    text_in_window_ = false;
    CloseWindow();
    return;
  }
  PresentText();
}

// The 640 x 480 text picture at the window's letterbox, each pixel taken from the one
// under it: at a whole factor, squares.
void WaylandWindowFrontend::PresentText() {
  const int device_width = width_ * scale_;
  const int device_height = height_ * scale_;
  if (!PresentableWindow(device_width, device_height)) return;
  // The painter is renewed here too, although text does not use it: PresentIfDue shares these
  // buffers and would see a matching size, leaving its painter stale.
  if (buffers_.width_px() != device_width || buffers_.height_px() != device_height) {
    if (!buffers_.Resize(display_->shm(), device_width, device_height)) throw std::bad_alloc();
    painter_ = FitPainter(device_width, device_height, settings_.fit);
    wl_surface_set_buffer_scale(surface_, scale_);
  }
  ShmBuffer* buffer = buffers_.Free();
  // Both still read: drawn once the compositor releases one.
  text_pending_ = buffer == nullptr;
  if (buffer == nullptr) return;
  std::vector<uint32_t> argb(static_cast<std::size_t>(kScreenWidth_px) * kScreenHeight_px,
                             kBlackXrgb);
  if (font_) PaintTextScreen(text_, *font_, argb);
  // The graphics screen's whole-factor layout, or below that its shrunk picture.
  const PixelRect view = LayoutToFit(device_width, device_height, FitMode::kWhole).picture;
  // Source pixels come from integer division over the view. In a view 1280 wide, columns 0 and 1
  // give 0 * 640 / 1280 and 1 * 640 / 1280, both 0, and column 2 gives 1.
  const int view_width = view.right - view.left;
  const int view_height = view.bottom - view.top;
  for (int y = 0; y < device_height; ++y) {
    uint32_t* row = buffer->pixels.Row(y);
    const bool inside_rows = y >= view.top && y < view.bottom;
    const int source_y = inside_rows ? (y - view.top) * kScreenHeight_px / view_height : 0;
    for (int x = 0; x < device_width; ++x) {
      const bool inside = inside_rows && x >= view.left && x < view.right;
      const int source_x = inside ? (x - view.left) * kScreenWidth_px / view_width : 0;
      row[x] = inside ? argb[static_cast<std::size_t>(source_y * kScreenWidth_px + source_x)] &
                            0x00FF'FFFFu
                      : kBlackXrgb;
    }
  }
  // Marked before the commit, so that this buffer is not drawn into while the compositor may be
  // reading it.
  buffer->busy = true;
  wl_surface_attach(surface_, buffer->buffer, 0, 0);
  wl_surface_damage_buffer(surface_, 0, 0, device_width, device_height);
  wl_surface_commit(surface_);
  display_->Flush();
}

void WaylandWindowFrontend::HoldTextScreen() {
  if (text_in_window_ && surface_ != nullptr) {
    // Keys left over from the run would otherwise end the hold at once.
    keys_.clear();
    const auto until = std::chrono::steady_clock::now() + kTextScreenHold;
    while (keys_.empty() && !closed_by_user_) {
      // Rounded up: with 0.4 ms left the wait is 1 ms, where rounding down would give 0 and end
      // the hold early.
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      display_->WaitForEvents(static_cast<int>(left.count()));
      // Resized or rescaled meanwhile, or not yet drawn for want of a free buffer.
      if (redraw_ || text_pending_) {
        redraw_ = false;
        PresentText();
      }
    }
  }
  text_in_window_ = false;
  CloseWindow();
}

void WaylandWindowFrontend::KeyPressed(const KeyPress& key) {
  const WaylandKeyAction action = ClassifyKeyPress(key);
  switch (action.kind) {
    case WaylandKeyAction::Kind::kKey:
      keys_.push_back(action.key);
      break;
    case WaylandKeyAction::Kind::kToggleFullscreen:
      // Only a request: fullscreen_ changes when the compositor's configure confirms it, so a
      // refused request leaves the state right.
      if (fullscreen_) {
        xdg_toplevel_unset_fullscreen(toplevel_);
      } else {
        xdg_toplevel_set_fullscreen(toplevel_, nullptr);
      }
      break;
    case WaylandKeyAction::Kind::kIgnore:
      break;
  }
}

void WaylandWindowFrontend::PointerAt(wl_surface* surface, double, double, bool entered) {
  // Movements within the window need no new cursor; the compositor keeps the one set at arrival.
  if (entered && surface == surface_) ShowCursor();
}

// For the pointer's last arrival; the compositor ignores it once the pointer has left.
void WaylandWindowFrontend::ShowCursor() {
  wl_pointer* pointer = display_->input().pointer();
  if (pointer == nullptr) return;
  const uint32_t serial = display_->input().pointer_serial();
  if (fullscreen_ || cursor_ == nullptr || cursor_->image_count == 0) {
    // A null surface hides the pointer.
    wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
    return;
  }
  // The first image alone is shown, so an animated cursor stands still. Its buffer belongs to the
  // theme and must not be destroyed here.
  wl_cursor_image* image = cursor_->images[0];
  wl_buffer* buffer = wl_cursor_image_get_buffer(image);
  if (buffer == nullptr) return;
  wl_surface_attach(cursor_surface_, buffer, 0, 0);
  wl_surface_damage_buffer(cursor_surface_, 0, 0, static_cast<int32_t>(image->width),
                           static_cast<int32_t>(image->height));
  wl_surface_commit(cursor_surface_);
  // The hotspot is the point of the image that sits at the pointer's position.
  wl_pointer_set_cursor(pointer, serial, cursor_surface_, static_cast<int32_t>(image->hotspot_x),
                        static_cast<int32_t>(image->hotspot_y));
}

void WaylandWindowFrontend::PresentIfDue() {
  // Waiting for the frame callback keeps drawing to the compositor's pace; a hidden window may get
  // none, and then nothing is drawn.
  if (!configured_ || frame_ != nullptr) return;
  const int device_width = width_ * scale_;
  const int device_height = height_ * scale_;
  // Shown again, whole, once the window is back to a size that can be presented.
  if (!PresentableWindow(device_width, device_height)) {
    redraw_ = true;
    return;
  }
  // redraw_ goes in with the picture, so a resized window is repainted even if the program drew
  // nothing new.
  if (!pacer_.ShouldPresent(*screen_, *palette_, redraw_)) return;
  if (buffers_.width_px() != device_width || buffers_.height_px() != device_height) {
    if (!buffers_.Resize(display_->shm(), device_width, device_height)) throw std::bad_alloc();
    painter_ = FitPainter(device_width, device_height, settings_.fit);
    wl_surface_set_buffer_scale(surface_, scale_);
  }
  ShmBuffer* buffer = buffers_.Free();
  if (buffer == nullptr) {
    // Keeps the picture due for the next call, whatever the pacer then finds changed.
    redraw_ = true;  // both still read; the compositor's release comes soon
    return;
  }
  redraw_ = false;
  painter_.Paint(*screen_, *palette_, buffer->pixels);
  buffer->busy = true;
  wl_surface_attach(surface_, buffer->buffer, 0, 0);
  wl_surface_damage_buffer(surface_, 0, 0, device_width, device_height);
  // Requested before the commit, as a frame callback belongs to the commit that follows it.
  frame_ = wl_surface_frame(surface_);
  wl_callback_add_listener(frame_, &WaylandWindowEvents::kFrame, this);
  wl_surface_commit(surface_);
  display_->Flush();
}

void WaylandWindowFrontend::WaitForEvents(int timeout_ms) { display_->WaitForEvents(timeout_ms); }

KeyBytes WaylandWindowFrontend::PollKey() {
  if (screen_ == nullptr) return {};
  // A timeout of 0 collects what has arrived without blocking. Events come before drawing, so a
  // new size is already used for this picture.
  WaitForEvents(0);
  PresentIfDue();
  if (keys_.empty()) return {};
  const KeyBytes key = keys_.front();
  keys_.pop_front();
  return key;
}

void WaylandWindowFrontend::AwaitUntil(uint32_t hundredths) {
  // Without a window there are no events to wait for, so the thread just sleeps, for kLongestSleep
  // at most.
  if (screen_ == nullptr) {
    std::this_thread::sleep_for(clock_.UntilReading(hundredths, kLongestSleep));
    return;
  }
  PresentIfDue();
  // Returns early so that the caller can fetch the key with PollKey instead of sitting out the
  // wait.
  if (!keys_.empty()) return;
  const auto wait = SleepBefore(clock_, hundredths, pacer_);
  // Whole milliseconds, rounded up so that the clock reads its target when the wait ends.
  const int wait_ms = static_cast<int>((wait.count() + 999'999) / 1'000'000);
  WaitForEvents(wait_ms);
  // The wait may have brought a configure, a frame callback or a buffer release, so a picture held
  // back above can go out now.
  PresentIfDue();
}

void WaylandWindowFrontend::ReportFailure(std::string_view message) {
  // The window goes first, so that it no longer stands on screen while the failure is reported.
  text_in_window_ = false;
  CloseWindow();
  ReportFailureToUser(message);
}

}  // namespace kaleidoscope
