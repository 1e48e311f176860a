// The screensaver front end: the screen drawn into a window that belongs to
// someone else (a screensaver daemon's, a screen locker's, a settings
// dialog's preview, or the root window), through Xlib, with no input at all.
//
//   SaverFrontend frontend({.start_hundredths = std::nullopt, .window_id = 0x600008});
//   return RunProgram(frontend, settings);   // 0 when the window goes; SIGTERM ends it with 0
//
// The daemon owns the keyboard and the mouse, so no key is ever read, the
// credits never come and a failure is reported on standard error without
// waiting for a key. The screen fills the window as `fit` says
// (frontends/picture/fit_layout.h), on black; a window with a side beyond
// 16384 pixels gets nothing until it is made smaller
// (frontends/picture/presentable_window.h), and the saver runs on. The saver
// listens to the window's size, exposure and end only, which any number of
// programs may do at once; it shows the frame at the key polls and in the
// wait, at most once per 16 ms and only when it changed, and sleeps between.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "frontends/picture/fit_mode.h"
#include "frontends/realtime/real_clock.h"
#include "platform/frontend/frontend.h"

namespace kaleidoscope {

struct SaverSettings {
  std::optional<uint32_t> start_hundredths;  // the clock's first reading; nullopt: local time
  // The window to draw in; nullopt: the root window of the default screen, or the
  // virtual root window a desktop puts over it.
  std::optional<uint32_t> window_id;
  FitMode fit = kDefaultFitMode;  // how the screen fills the window
};

class SaverFrontend : public Frontend {
 public:
  // Installs the quiet ending on SIGTERM and SIGINT (frontends/console/quiet_termination.h).
  explicit SaverFrontend(SaverSettings settings);
  ~SaverFrontend() override;
  SaverFrontend(const SaverFrontend&) = delete;
  SaverFrontend& operator=(const SaverFrontend&) = delete;

  // False, with one line on standard error saying why, if the display cannot be opened
  // or the window does not exist.
  bool OpenGraphics(const Screen& screen, const Palette& palette) override;
  // A screensaver shows no text: the screen stays as it is.
  void OpenText(const TextScreen&) override {}
  void ShowTextLine(std::string_view) override {}
  // Never a key; ends the program with exit code 0 (EndProgramWithCode) once the
  // window is gone.
  KeyBytes PollKey() override;
  uint32_t ClockHundredths() override { return clock_.Hundredths(); }
  void AwaitUntil(uint32_t hundredths) override;
  // A line break and the message on standard error; never waits.
  void ReportFailure(std::string_view message) override;

 private:
  struct Connection;  // the Xlib side, kept out of this header

  SaverSettings settings_;
  RealClock clock_;
  std::unique_ptr<Connection> connection_;
};

}  // namespace kaleidoscope
