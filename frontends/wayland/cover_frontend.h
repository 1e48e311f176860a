// --saver and --wallpaper on Wayland: the screen on every output, one picture
// of the same wallpaper at each output's size, as a layer surface above every
// window (the screensaver) or below every window (the live wallpaper).
//
//   std::string why;
//   CoverProblem problem = CoverProblem::kNone;
//   auto frontend = CoverFrontend::Create({.mode = CoverMode::kSaver}, why, problem);
//   if (!frontend) { std::cerr << "kaleidoscope: " << why << '\n'; return 2; }
//   return RunProgram(*frontend, settings);   // 0 on input (saver), SIGTERM or SIGINT
//
// The screensaver takes the keyboard (the overlay layer's exclusive focus)
// and ends, quietly and with exit code 0, at any key, click, touch or wheel
// turn, or a move of the pointer further than kPointerSlack_px from where it
// first was; where the compositor has no layer shell it opens a full-screen
// window on each output instead. It keeps no key for itself and locks
// nothing. The wallpaper takes no input and ends only on SIGTERM or SIGINT.
// An output plugged in gets a picture at the next presentation, one unplugged
// is let go, and a change of size or scale is painted anew. Frames go out only
// when the picture changed, at most one per output per display refresh.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontends/picture/fit_mode.h"
#include "frontends/realtime/present_pacer.h"
#include "frontends/realtime/real_clock.h"
#include "frontends/wayland/output_surface.h"
#include "frontends/wayland/seat_input.h"
#include "frontends/wayland/wayland_display.h"
#include "platform/frontend/frontend.h"

namespace kaleidoscope {

enum class CoverMode { kSaver, kWallpaper };

// Why no CoverFrontend could be made.
enum class CoverProblem {
  kNone,
  kNoCompositor,  // none to connect to, or it lacks the basics
  kUnsupported,   // it cannot show this mode: --wallpaper without a layer shell
};

struct CoverSettings {
  CoverMode mode = CoverMode::kSaver;
  std::optional<uint32_t> start_hundredths;  // the clock's first reading; nullopt: local time
  FitMode fit = kDefaultFitMode;
};

// How far the pointer may move, in surface pixels, before the screensaver ends: a
// mouse on an unsteady desk, or a touchpad brushed, stays within it.
inline constexpr double kPointerSlack_px = 8;

class CoverFrontend : public Frontend, OutputListener, InputListener {
 public:
  // Connects to the compositor; null, with why in `error` (one line, no prefix) and
  // `problem`, when there is none, or for the wallpaper when it has no layer shell.
  // Installs the quiet ending on SIGTERM and SIGINT.
  static std::unique_ptr<CoverFrontend> Create(const CoverSettings& settings, std::string& error,
                                               CoverProblem& problem);
  ~CoverFrontend() override;

  // Covers every output; never fails once connected.
  bool OpenGraphics(const Screen& screen, const Palette& palette) override;
  // Nothing to show as text: the outputs stay as they are until the end.
  void OpenText(const TextScreen&) override {}
  void ShowTextLine(std::string_view) override {}
  // Never a key: input ends the screensaver at once (EndProgramWithCode(0)).
  KeyBytes PollKey() override;
  uint32_t ClockHundredths() override { return clock_.Hundredths(); }
  void AwaitUntil(uint32_t hundredths) override;
  // A line break and the message on standard error; never waits.
  void ReportFailure(std::string_view message) override;

 private:
  CoverFrontend(const CoverSettings& settings, std::unique_ptr<WaylandDisplay> display);

  void OutputChanged(WaylandOutput& output) override;
  void OutputRemoved(WaylandOutput& output) override;
  void KeyPressed(const KeyPress& key) override;
  void PointerAt(wl_surface* surface, double x, double y, bool entered) override;
  void Clicked() override;

  void WaitForEvents(int timeout_ms);
  void PresentIfDue();
  void Cover(const WaylandOutput& output);

  CoverSettings settings_;
  RealClock clock_;
  std::unique_ptr<WaylandDisplay> display_;
  CoverRole role_;
  std::vector<std::unique_ptr<OutputSurface>> surfaces_;
  const Screen* screen_ = nullptr;
  const Palette* palette_ = nullptr;
  PresentPacer pacer_;
  uint64_t version_ = 0;  // grows with every frame the pacer lets through
  // Where the pointer first was: its surface and position there.
  wl_surface* pointer_surface_ = nullptr;
  double pointer_x_ = 0;
  double pointer_y_ = 0;
  bool input_seen_ = false;  // the screensaver's end
};

}  // namespace kaleidoscope
