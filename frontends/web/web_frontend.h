// The browser front end: the screen on a <canvas>, the page's keyboard, the
// browser's clock, and the text screen as a block of text in the page.
//
//   WebFrontend frontend{BrowserClock(start_hundredths)};
//   RunProgram(frontend);   // ends through WebFrontend::Current().End(exit_code)
//
// The page (page.js) owns the elements and the key queue; this class calls it
// through Module.page. The program's loop never returns to the browser by
// itself, so the front end yields to it (page_sleep.js, under ASYNCIFY) at
// key polls and in the wait; each yield first shows what has been drawn.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "frontends/web/browser_clock.h"
#include "platform/frontend/frontend.h"
#include "platform/graphics/text_screen.h"

namespace kaleidoscope {

class WebFrontend final : public Frontend {
 public:
  explicit WebFrontend(BrowserClock clock);
  ~WebFrontend() override;
  WebFrontend(const WebFrontend&) = delete;
  WebFrontend& operator=(const WebFrontend&) = delete;

  // The front end the program runs on; the program's end reaches it from anywhere.
  static WebFrontend& Current();

  bool OpenGraphics(const Screen& screen, const Palette& palette) override;
  void OpenText() override;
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
  // Paints the canvas if the screen or the palette changed since it was last painted.
  void Present();
  void ShowTextScreen();

  BrowserClock clock_;
  const Screen* screen_ = nullptr;
  const Palette* palette_ = nullptr;
  bool graphics_shown_ = false;
  std::vector<uint8_t> shown_attributes_;  // what the canvas shows
  Palette shown_palette_;
  std::vector<uint32_t> rgba_;  // the canvas's pixels, RGBA in memory order
  TextScreen text_;
  bool failure_reported_ = false;
  double last_yield_ms_ = 0;
  double cycle_start_ms_ = 0;
  int wallpapers_ = 0;
};

}  // namespace kaleidoscope
