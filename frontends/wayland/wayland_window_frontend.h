// The window front end on a Wayland desktop, drawn by the program itself: an
// xdg-shell window of shared-memory buffers at the output's own pixels, its
// keyboard read through xkbcommon. It behaves as the SDL window does
// (frontends/window/window_frontend.h): titled "kaleidoscope — " and the
// wallpaper on screen, opened at the
// largest whole factor that fits 80 % of the output (--scale sets it),
// resizable, full screen with --fullscreen or Alt+Enter (the pointer hidden
// there, an arrow otherwise), any key or the close button a key, the credits on standard output
// after it closes; a lost compositor ends the program with "lost the connection to the display",
// exit code 1. SDL's own Wayland keyboard reads past a virtual keyboard's keymap (on-screen
// keyboards, remote desktops, wtype) and crashes, which is why a Wayland desktop gets this window.
//
//   std::string why;
//   auto frontend = WaylandWindowFrontend::Create({.scale = 2}, why);
//   if (frontend) return RunProgram(*frontend, settings);
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "frontends/picture/fit_mode.h"
#include "frontends/picture/fit_painter.h"
#include "frontends/realtime/present_pacer.h"
#include "frontends/realtime/real_clock.h"
#include "frontends/text_screen/psf_font.h"
#include "frontends/text_screen/text_screen_picture.h"
#include "frontends/wayland/seat_input.h"
#include "frontends/wayland/shm_buffers.h"
#include "frontends/wayland/wayland_display.h"
#include "platform/frontend/frontend.h"

struct wl_callback;
struct wl_cursor;
struct wl_cursor_theme;
struct wl_surface;
struct xdg_surface;
struct xdg_toplevel;
struct zxdg_toplevel_decoration_v1;

namespace kaleidoscope {

struct WaylandWindowSettings {
  std::optional<uint32_t> start_hundredths;  // the clock's first reading; nullopt: local time
  std::optional<int> scale;  // window pixels per screen pixel; nullopt: fit the output
  bool fullscreen = false;
  FitMode fit = kDefaultFitMode;  // how the screen fills a window of another size
};

class WaylandWindowFrontend : public Frontend, InputListener {
 public:
  // Connects to the compositor; null, with why in `error`, when there is none or it
  // has no xdg-shell.
  static std::unique_ptr<WaylandWindowFrontend> Create(const WaylandWindowSettings& settings,
                                                       std::string& error);
  ~WaylandWindowFrontend() override;

  bool OpenGraphics(const Screen& screen, const Palette& palette) override;
  void OpenText(const TextScreen& text) override;
  void ShowTextLine(std::string_view cp866) override;
  KeyBytes PollKey() override;
  uint32_t ClockHundredths() override { return clock_.Hundredths(); }
  void AwaitUntil(uint32_t hundredths) override;
  void ReportFailure(std::string_view message) override;
  // The title names the wallpaper on screen (frontends/console/window_title.h).
  void WallpaperSeeded(const WallpaperOrigin& origin) override;

  // After the run: the text screen, shown in the window when standard output is no
  // terminal (started from a menu), stays up for kTextScreenHold or until a key or the
  // close button; then the window closes.
  void HoldTextScreen();
  static constexpr std::chrono::milliseconds kTextScreenHold{5000};

 private:
  friend struct WaylandWindowEvents;  // the protocol's callbacks, which reach back here

  WaylandWindowFrontend(const WaylandWindowSettings& settings,
                        std::unique_ptr<WaylandDisplay> display);

  void KeyPressed(const KeyPress& key) override;
  void PointerAt(wl_surface* surface, double x, double y, bool entered) override;
  void Clicked() override {}

  void CloseWindow();
  void ShowCursor();
  // The text screen in the window, letterboxed, when a buffer is free.
  void PresentText();
  void PresentIfDue();
  void WaitForEvents(int timeout_ms);

  WaylandWindowSettings settings_;
  RealClock clock_;
  std::unique_ptr<WaylandDisplay> display_;
  const Screen* screen_ = nullptr;
  const Palette* palette_ = nullptr;
  wl_surface* surface_ = nullptr;
  xdg_surface* xdg_surface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  zxdg_toplevel_decoration_v1* decoration_ = nullptr;
  wl_callback* frame_ = nullptr;
  // The pointer's arrow over the window, from the desktop's cursor theme (or
  // libwayland-cursor's own); none in full screen.
  wl_cursor_theme* cursor_theme_ = nullptr;
  wl_cursor* cursor_ = nullptr;
  wl_surface* cursor_surface_ = nullptr;
  ShmBuffers buffers_;
  FitPainter painter_;
  PresentPacer pacer_;
  std::deque<KeyBytes> keys_;
  const TextScreen* program_text_ = nullptr;  // the program's, during the run
  // What the window shows of it, kept for the hold after the run, when the program's is gone.
  TextScreen text_;
  std::optional<PsfFont> font_;
  bool text_in_window_ = false;
  bool text_pending_ = false;  // the text screen changed while no buffer was free
  // The window's size in surface pixels, as last configured (the size it asked for
  // until the compositor chooses one).
  int width_ = 0;
  int height_ = 0;
  int pending_width_ = 0;  // the toplevel's configure, until its surface's applies it
  int pending_height_ = 0;
  bool pending_fullscreen_ = false;
  bool fullscreen_ = false;
  int scale_ = 1;  // the largest scale of the outputs the window is on
  bool configured_ = false;
  bool redraw_ = true;  // resized or rescaled: a new picture whatever the program drew
  bool closed_by_user_ = false;
};

}  // namespace kaleidoscope
