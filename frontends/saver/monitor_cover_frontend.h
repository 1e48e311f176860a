// --saver and --wallpaper on an X display: one picture of the same wallpaper
// on every monitor (XRandR's monitors of each of the display's X screens, or
// the whole screen where the server has none), each at that monitor's size
// (--fit).
//
//   MonitorCoverFrontend frontend({.wallpaper = false});
//   return RunProgram(frontend, settings);   // 0 on input (saver), SIGTERM or SIGINT
//
// The screensaver puts a full-screen override-redirect window on each
// monitor, above every window, hides the cursor, takes the keyboard and the
// pointer, and ends quietly with exit code 0 at any key, click or wheel turn,
// or a move of the pointer further than kPointerSlack_px from where it was at
// the start. It is not a lock screen: it keeps no key for itself. The
// wallpaper draws in the root window (or the desktop's virtual root, as
// --root does) below every window, takes no input, and ends only on SIGTERM
// or SIGINT. Both follow monitors that come, go or change size.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "frontends/picture/fit_mode.h"
#include "frontends/realtime/real_clock.h"
#include "platform/frontend/frontend.h"

namespace kaleidoscope {

struct MonitorCoverSettings {
  std::optional<uint32_t> start_hundredths;  // the clock's first reading; nullopt: local time
  bool wallpaper = false;                    // false: the screensaver
  FitMode fit = kDefaultFitMode;
};

// How far the pointer may move, in pixels, before the screensaver ends.
inline constexpr int kMonitorPointerSlack_px = 8;

class MonitorCoverFrontend : public Frontend {
 public:
  // Installs the quiet ending on SIGTERM and SIGINT (frontends/console/quiet_termination.h).
  explicit MonitorCoverFrontend(MonitorCoverSettings settings);
  ~MonitorCoverFrontend() override;
  MonitorCoverFrontend(const MonitorCoverFrontend&) = delete;
  MonitorCoverFrontend& operator=(const MonitorCoverFrontend&) = delete;

  // False, with one line on standard error saying why, if the display cannot be opened.
  bool OpenGraphics(const Screen& screen, const Palette& palette) override;
  void OpenText(const TextScreen&) override {}
  void ShowTextLine(std::string_view) override {}
  // Never a key: input ends the screensaver at once (EndProgramWithCode(0)).
  KeyBytes PollKey() override;
  uint32_t ClockHundredths() override { return clock_.Hundredths(); }
  void AwaitUntil(uint32_t hundredths) override;
  // A line break and the message on standard error; never waits.
  void ReportFailure(std::string_view message) override;

 private:
  struct Connection;  // the Xlib side, kept out of this header

  MonitorCoverSettings settings_;
  RealClock clock_;
  std::unique_ptr<Connection> connection_;
};

}  // namespace kaleidoscope
