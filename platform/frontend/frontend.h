// The boundary between the program and the machine it runs on.
//
// A front end implements this interface and hands it to RunProgram
// (driver/program.h): the headless exports (frontends/headless/), the terminal
// (terminal/), the window (window/), the X11 screensaver and the X11 --saver
// and --wallpaper (saver/), the Wayland window, --saver and --wallpaper
// (wayland/), the browser (web/) and, on Windows, the window, screensaver and
// PNG export (win32/).
// The core draws only into its own Screen and Palette; the front end alone
// turns them into something a person sees, reads the keyboard and tells the
// time.
//
//   class MyFrontend : public Frontend { ... };
//   MyFrontend frontend;
//   return RunProgram(frontend);
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/frontend/palette.h"
#include "platform/frontend/screen.h"
#include "platform/frontend/text_screen.h"
#include "platform/frontend/time_of_day.h"

namespace kaleidoscope {

// One keystroke as the program sees it: 0 bytes (none waiting), 1 (a
// character) or 2 (0, then a scan code).
struct KeyBytes {
  uint8_t size = 0;
  char bytes[2] = {0, 0};
};

// Where a wallpaper comes from: the clock reading its seed picture was reseeded from and
// the bits of the random source that the reseed kept. A run started at that reading with
// those bits (--time, --random-bits) draws the same wallpaper first.
struct WallpaperOrigin {
  uint32_t reseed_hundredths = 0;
  uint8_t kept_random_bits = 0;
};

// Any call may end the program (EndProgramWithCode) when what the front end shows or
// reads has gone away, such as a terminal that hung up.
class Frontend {
 public:
  virtual ~Frontend() = default;

  // Shows `screen` through `palette` from now on; false if no 640 x 480 display is
  // available. Both belong to the program and stay valid until RunProgram returns, which
  // the front end outlives: it must not touch them after that.
  virtual bool OpenGraphics(const Screen& screen, const Palette& palette) = 0;

  // Leaves graphics for `text`, the program's text screen, cleared; lines shown from now
  // on go to the user. It belongs to the program as the screen does (OpenGraphics).
  virtual void OpenText(const TextScreen& text) = 0;

  // Shows one line just written to the text screen, which holds it already (code page
  // 866 bytes, no line break).
  virtual void ShowTextLine(std::string_view cp866) = 0;

  // Removes one waiting keystroke without waiting; ends the program (EndProgramWithCode(0))
  // when redirected input has run out.
  virtual KeyBytes PollKey() = 0;

  // The time of day in hundredths of a second, 0 <= H < kHundredthsPerDay.
  virtual uint32_t ClockHundredths() = 0;

  // Sleeps until the clock reads `hundredths`, or until a key may be waiting, whichever
  // comes first; it may return sooner, for the caller looks at the clock and the keyboard
  // again. Callers read the clock and then call, so the target may have passed by the
  // time the front end looks: one the clock reads or has passed (HundredthsUntilDue) is
  // due, and the call returns without sleeping.
  virtual void AwaitUntil(uint32_t hundredths) = 0;

  // Called as each wallpaper begins, before its seed picture reads the clock.
  virtual void WallpaperStarted() {}

  // Called once each wallpaper's seed picture is drawn, with what it was drawn from.
  virtual void WallpaperSeeded(const WallpaperOrigin& /*origin*/) {}

  // Called after each finished wallpaper, before the wait; a front end may end the run here.
  virtual void WallpaperFinished() {}

  // Reports a run-time failure to the user: a line break and the message. A front end
  // with a person at its keyboard then shows "Press any key to return to system" and waits
  // for a key; one without (headless, redirected input or output) returns at once. The
  // native run has unwound by then: the screen, the palette and the text screen may be
  // gone, and it must not touch them (the browser's program end reports where the run
  // stands, before anything unwinds).
  virtual void ReportFailure(std::string_view message) = 0;
};

}  // namespace kaleidoscope
