// The window front end: the screen in a desktop window, the keyboard of that
// window, and the real clock.
//
//   if (WindowFrontend::DisplayAvailable()) {
//     WindowFrontend frontend({.start_hundredths = std::nullopt, .scale = 2});
//     const int exit_code = RunProgram(frontend);
//     frontend.HoldTextScreen();
//     return exit_code;
//   }
//
// The window opens at SetScreenMode(12), at a whole factor; the text screen's
// lines go to standard output as UTF-8. Where standard output is no terminal
// (the program was started from a menu, and nobody would see them there), the
// window stays at SetScreenMode(0) and shows the text screen too, in a console
// font of the machine's (text_screen/), and HoldTextScreen keeps it up a few
// seconds; otherwise the window closes at SetScreenMode(0). Resized or full
// screen, the screen fills the window as `fit` says
// (frontends/picture/fit_layout.h), on black; the text screen keeps the
// largest whole factor. Full screen hides the mouse cursor; where no window
// manager makes windows full screen (a bare X server) the window covers the
// display itself. The title names the wallpaper on screen. The frame is shown
// at the key polls and in the wait, at most once per display refresh and only
// when it changed, so drawing never waits for the display.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "frontends/picture/fit_mode.h"
#include "frontends/realtime/real_clock.h"
#include "frontends/text_screen/psf_font.h"
#include "frontends/text_screen/text_screen_picture.h"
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
  void OpenText(const TextScreen& text) override;
  void ShowTextLine(std::string_view cp866) override;
  KeyBytes PollKey() override;
  uint32_t ClockHundredths() override { return clock_.Hundredths(); }
  void AwaitUntil(uint32_t hundredths) override;
  // Names the wallpaper in the window's title (frontends/console/window_title.h).
  void WallpaperSeeded(const WallpaperOrigin& origin) override;
  void ReportFailure(std::string_view message) override;

  // After the run: where the window shows the text screen the program ended on,
  // keeps it up for kTextScreenHold, or until a key or the close button; then closes
  // the window. Returns at once when there is no such screen, as after the close
  // button ended the program: whoever closed the window wants it gone.
  void HoldTextScreen();

  static constexpr std::chrono::milliseconds kTextScreenHold{5000};

 private:
  struct Window;  // the SDL side, kept out of this header

  void CloseWindow();

  WindowSettings settings_;
  RealClock clock_;
  std::unique_ptr<Window> window_;
  // The text screen, while the window shows it.
  bool text_in_window_ = false;
  const TextScreen* program_text_ = nullptr;  // the program's, during the run
  // What the window shows of it, kept for the hold after the run, when the program's is gone.
  TextScreen text_;
  std::optional<PsfFont> font_;
};

}  // namespace kaleidoscope
