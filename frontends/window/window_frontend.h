// The window front end: the screen in a desktop window, the keyboard of that
// window, and the real clock.
//
//   if (WindowFrontend::DisplayAvailable()) {
//     WindowFrontend frontend({.start_hundredths = std::nullopt, .scale = 2});
//     return RunProgram(frontend);
//   }
//
// The window opens at SetScreenMode(12), at a whole factor, and closes at
// SetScreenMode(0); the text screen's lines then go to standard output as
// UTF-8. Resized or full screen, the screen fills the window as `fit` says
// (frontends/picture/fit_layout.h), on black. Full screen hides the mouse
// cursor; where no window manager makes windows full screen (a bare X server)
// the window covers the display itself. The title names the wallpaper on
// screen. The frame is shown at the key polls and in the wait, at most once
// per display refresh and only when it changed, so drawing never waits for
// the display.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "frontends/picture/fit_mode.h"
#include "frontends/realtime/real_clock.h"
#include "platform/frontend/frontend.h"

namespace kaleidoscope {

struct WindowSettings {
  std::optional<uint32_t> start_hundredths;  // the clock's first reading; nullopt: local time
  std::optional<int> scale;  // window pixels per screen pixel; nullopt: fit the desktop
  bool fullscreen = false;
  FitMode fit = kDefaultFitMode;  // how the screen fills a window of another size
};

class WindowFrontend : public Frontend {
 public:
  explicit WindowFrontend(WindowSettings settings);
  ~WindowFrontend() override;
  WindowFrontend(const WindowFrontend&) = delete;
  WindowFrontend& operator=(const WindowFrontend&) = delete;

  // True when SDL_VIDEODRIVER names a video driver that starts (any driver, even one
  // that draws off screen: it was chosen), or when DISPLAY or WAYLAND_DISPLAY is set
  // and reaches a window system; false otherwise, never fails.
  static bool DisplayAvailable();

  // False, with one line on standard error saying why, if no window can be opened.
  bool OpenGraphics(const Screen& screen, const Palette& palette) override;
  void OpenText() override;
  void ShowTextLine(std::string_view cp866) override;
  KeyBytes PollKey() override;
  uint32_t ClockHundredths() override { return clock_.Hundredths(); }
  void AwaitUntil(uint32_t hundredths) override;
  // Names the wallpaper in the window's title (frontends/window/window_title.h).
  void WallpaperSeeded(const WallpaperOrigin& origin) override;
  void ReportFailure(std::string_view message) override;

 private:
  struct Window;  // the SDL side, kept out of this header

  void CloseWindow();

  WindowSettings settings_;
  RealClock clock_;
  std::unique_ptr<Window> window_;
};

}  // namespace kaleidoscope
