// The headless front end: an in-memory screen, no keyboard and a virtual
// clock, for rendering wallpapers to files and for tests.
//
//   HeadlessFrontend frontend({.start_hundredths = 4'320'000, .cycles = 2,
//                              .png_path = "out.png"});
//   int exit_code = RunProgram(frontend);   // 0, or 1 if the PNG could not be written
//
// The clock stands still while the program draws; it moves on only when the
// program sleeps, straight to the reading it sleeps until (a paced key poll's
// due time, the opening of the next mark's window). So a run depends on
// nothing but its settings, and shows after N wallpapers what a window started
// at the same time shows after its N-th.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/frontend/frontend.h"

namespace kaleidoscope {

struct HeadlessSettings {
  uint32_t start_hundredths = 0;
  int cycles = 1;                       // wallpapers drawn before the run stops
  std::optional<std::string> png_path;  // where the screen goes after the last one
};

class HeadlessFrontend : public Frontend {
 public:
  explicit HeadlessFrontend(HeadlessSettings settings) : settings_(std::move(settings)) {}

  bool OpenGraphics(const Screen& screen, const Palette& palette) override;
  void OpenText() override {}
  void ShowTextLine(std::string_view cp866) override;
  KeyBytes PollKey() override { return {}; }
  uint32_t ClockHundredths() override { return hundredths_; }
  void AwaitUntil(uint32_t hundredths) override { hundredths_ = hundredths; }
  void WallpaperFinished() override;
  void ReportFailure(std::string_view message) override;

 private:
  HeadlessSettings settings_;
  uint32_t hundredths_ = settings_.start_hundredths;
  int wallpapers_ = 0;
  const Screen* screen_ = nullptr;
  const Palette* palette_ = nullptr;
};

}  // namespace kaleidoscope
