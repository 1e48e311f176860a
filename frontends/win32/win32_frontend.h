// The Windows front end: the screen in Win32 windows drawn with GDI, the
// system clock's local time of day, and waits that sleep on a waitable timer.
// One front end for three roles:
//
//   Win32Frontend saver({.role = Win32Role::kScreensaver});       // kaleidoscope.scr /s
//   Win32Frontend preview({.role = Win32Role::kPreview, .preview_parent = hwnd_value});
//   Win32Frontend window({.role = Win32Role::kWindow, .scale = 2});  // kaleidoscope.exe
//   return RunProgram(saver, settings);
//
// - kScreensaver: a topmost window over every monitor, each showing the whole
//   picture at its own size, the cursor hidden. A key, a mouse button, the
//   mouse moving more than a few pixels, the session locking or a request to
//   close ends the program at once with exit code 0 and no credits.
// - kPreview: a child window filling the given one (a settings dialog's little
//   monitor), reading no input; it ends with exit code 0 when that window goes.
// - kWindow: a desktop window titled "kaleidoscope", then named after the
//   wallpaper on screen ("kaleidoscope — 12:00:01"), resizable;
//   keys are the program's keys, the close button one too, and the credits go
//   to standard output once the window has closed (UTF-8, or the console's own
//   characters on a console). Alt+Enter toggles full screen, which hides the
//   cursor over the picture.
//
// Each window shows the picture filled to its size as `fit` says. The frame is
// shown at the key polls and in the wait, at most once per 16 ms
// and only when it changed. Between, the program sleeps until the due
// hundredth or a message, on a waitable timer with an absolute due time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "frontends/picture/fit_mode.h"
#include "frontends/win32/win32_clock.h"
#include "platform/frontend/frontend.h"

namespace kaleidoscope {

enum class Win32Role { kWindow, kScreensaver, kPreview };

struct Win32Settings {
  Win32Role role = Win32Role::kWindow;
  std::optional<uint32_t> start_hundredths;  // the clock's first reading; nullopt: local time
  uint64_t preview_parent = 0;               // kPreview: the window to draw inside
  FitMode fit = kDefaultFitMode;             // how the picture fills each window
  std::optional<int> scale;                  // kWindow: window pixels per screen pixel
  bool fullscreen = false;                   // kWindow: start full screen
};

class Win32Frontend : public Frontend {
 public:
  explicit Win32Frontend(Win32Settings settings);
  ~Win32Frontend() override;
  Win32Frontend(const Win32Frontend&) = delete;
  Win32Frontend& operator=(const Win32Frontend&) = delete;

  // False, with one line on standard error saying why, if no window can be made (or
  // the preview's parent does not exist).
  bool OpenGraphics(const Screen& screen, const Palette& palette) override;
  // kWindow closes its window; the others keep theirs as they are.
  void OpenText(const TextScreen&) override;
  // kWindow writes the line to standard output; the others show no text.
  void ShowTextLine(std::string_view cp866) override;
  // Handles every waiting message first; kScreensaver and kPreview end the program
  // here (EndProgramWithCode(0)) once their ending has come, and never return a key.
  KeyBytes PollKey() override;
  uint32_t ClockHundredths() override { return clock_.Hundredths(); }
  void AwaitUntil(uint32_t hundredths) override;
  // kWindow names the wallpaper in its title (frontends/console/window_title.h); the
  // screensaver's windows keep theirs, which nobody sees.
  void WallpaperSeeded(const WallpaperOrigin& origin) override;
  // A line break and the message on standard error, or to the debugger's output when
  // there is none (a screensaver started by the system); never waits.
  void ReportFailure(std::string_view message) override;

 private:
  struct Windows;  // the Win32 side, kept out of this header

  Win32Settings settings_;
  Win32Clock clock_;
  std::unique_ptr<Windows> windows_;
};

}  // namespace kaleidoscope
