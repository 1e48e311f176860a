// The browser front end: the screen on a <canvas>, the page's keyboard, the
// browser's clock, and the text screen as a block of text in the page.
//
//   WebFrontend frontend{BrowserClock(start_hundredths), FitMode::kCover};
//   RunProgram(frontend);   // ends through WebFrontend::Current().End(exit_code)
//
// The page (page.js) owns the elements and the key queue; this class calls it
// through Module.page. The program's loop never returns to the browser by
// itself, so the front end yields to it (page_sleep.js, under ASYNCIFY) at
// key polls and in the wait; each yield first shows what has been drawn.
//
// The page keeps two canvases: the 640 x 480 screen itself (#screen, which
// Save picture saves), and the picture people see (#fitted), as many device
// pixels as the page gives it, the screen fitted in it as `fit` says
// (frontends/picture/fit_layout.h) on black.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "frontends/picture/fit_painter.h"
#include "frontends/web/browser_clock.h"
#include "platform/frontend/frontend.h"
#include "platform/frontend/text_screen.h"

namespace kaleidoscope {

class WebFrontend final : public Frontend {
 public:
  WebFrontend(BrowserClock clock, FitMode fit);
  ~WebFrontend() override;
  WebFrontend(const WebFrontend&) = delete;
  WebFrontend& operator=(const WebFrontend&) = delete;

  // The front end the program runs on; the program's end reaches it from anywhere.
  static WebFrontend& Current();

  bool OpenGraphics(const Screen& screen, const Palette& palette) override;
  void OpenText(const TextScreen& text) override;
  void ShowTextLine(std::string_view cp866) override;
  KeyBytes PollKey() override;
  uint32_t ClockHundredths() override { return clock_.Hundredths(); }
  void AwaitUntil(uint32_t hundredths) override;
  void WallpaperStarted() override;
  void WallpaperSeeded(const WallpaperOrigin& origin) override;
  void WallpaperFinished() override;
  void ReportFailure(std::string_view message) override;

  // Tells the page the program has ended with `exit_code` (after a key, when a
  // failure report asks for one) and stops the runtime; never returns.
  [[noreturn]] void End(int exit_code);

 private:
  // Paints the screen's canvas if the screen or the palette changed since it was last
  // painted; the fitted canvas is left to PresentFitted, which paints only when the
  // page gets a turn, and no more often than its cost allows unless `at_rest`.
  void Present();
  void PresentFitted(bool at_rest);
  void ShowTextScreen(const TextScreen& text);

  BrowserClock clock_;
  const Screen* screen_ = nullptr;
  const Palette* palette_ = nullptr;
  bool graphics_shown_ = false;
  std::unique_ptr<Screen> shown_screen_;  // what the canvases show; null before the first
  Palette shown_palette_;
  std::vector<uint32_t> rgba_;  // the canvas's pixels, RGBA in memory order
  FitMode fit_;
  FitPainter painter_;            // for the fitted canvas's size
  std::vector<uint32_t> fitted_;  // its pixels, painted as XRGB, shown as RGBA
  PixelRect fitted_change_;       // the screen's part it does not show yet
  bool fitted_everything_ = true;
  double fitted_painted_ms_ = 0;  // when it was last painted, and how long that took
  double fitted_cost_ms_ = 0;
  const TextScreen* text_ = nullptr;  // the program's, once it is shown
  bool failure_reported_ = false;
  double last_yield_ms_ = 0;
  double cycle_start_ms_ = 0;
  int wallpapers_ = 0;
};

}  // namespace kaleidoscope
